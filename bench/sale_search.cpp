// A keystroke in the sale screen's search field reads a page of the local catalogue and puts it
// in the product grid before the next frame: with a mart's 20,000 products the whole handler
// must stay under one frame (16 ms) so typing never stutters.

#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "core/async/detach.h"
#include "core/http/api_client.h"
#include "core/local_db/local_database_client.h"
#include "data/local/category_data_source.h"
#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/local/product_data_source.h"
#include "data/local/table_data_source.h"
#include "data/network/api/category_api.h"
#include "data/network/api/customer_api.h"
#include "data/network/api/order_api.h"
#include "data/network/api/product_api.h"
#include "data/network/api/table_api.h"
#include "data/repositories/category_repository_impl.h"
#include "data/repositories/customer_repository_impl.h"
#include "data/repositories/order_repository_impl.h"
#include "data/repositories/product_repository_impl.h"
#include "data/repositories/table_repository_impl.h"
#include "fixtures.h"
#include "presentation/order/store/order_store.h"
#include "presentation/order/widgets/product_grid.h"

namespace {

constexpr int productCount = 20000;

// The sale screen's store over real repositories and a database file of a mart's catalogue;
// the back end is never reached (its port is closed). The grid and its model are the screen's
// own, fed as the screen feeds them on every change of the store's products.
class Till {
public:
    Till()
        : m_client(ApiClientConfig {QStringLiteral("http://127.0.0.1:9/api")}),
          m_database(openDatabase(m_folder.path())), m_orderSource(*m_database),
          m_productSource(*m_database), m_customerSource(*m_database),
          m_categorySource(*m_database), m_tableSource(*m_database), m_orderApi(m_client),
          m_productApi(m_client), m_customerApi(m_client), m_categoryApi(m_client),
          m_tableApi(m_client), m_orders(m_orderSource, m_orderApi),
          m_products(m_productSource, m_productApi), m_customers(m_customerSource, m_customerApi),
          m_categories(m_categorySource, m_categoryApi), m_tables(m_tableSource, m_tableApi),
          m_getOrders(m_orders), m_getProducts(m_products), m_getProductsLocal(m_products),
          m_insertOrder(m_orders), m_deleteOrder(m_orders), m_getTempOrders(m_orders),
          m_sendTempOrders(m_orders), m_getCustomers(m_customers), m_getCustomersLocal(m_customers),
          m_getCategories(m_categories), m_getCategoriesLocal(m_categories), m_addPayment(m_orders),
          m_getTablesLocal(m_tables), m_getTables(m_tables),
          store(
              OrderUseCases {
                  .getOrders = m_getOrders,
                  .getProducts = m_getProducts,
                  .getProductsLocal = m_getProductsLocal,
                  .insertOrder = m_insertOrder,
                  .deleteOrder = m_deleteOrder,
                  .getTempOrders = m_getTempOrders,
                  .sendTempOrders = m_sendTempOrders,
                  .getCustomers = m_getCustomers,
                  .getCustomersLocal = m_getCustomersLocal,
                  .getCategories = m_getCategories,
                  .getCategoriesLocal = m_getCategoriesLocal,
                  .addPayment = m_addPayment,
                  .getTablesLocal = m_getTablesLocal,
                  .getTables = m_getTables,
              },
              std::make_unique<ErrorStore>()),
          grid(&model, false)
    {
        auto mart = std::make_shared<StoreModel>();
        mart->storeType = QStringLiteral("mart");
        auto cashier = std::make_shared<User>();
        cashier->id = 1;
        store.createNewForm(cashier, mart);
        QObject::connect(&store, &OrderStore::productsResponseChanged, &model, [this] {
            const auto& response = store.productsResponse();
            std::vector<std::shared_ptr<Product>> products;
            if (response && response->data)
                products = *response->data;
            model.setProducts(std::move(products));
            model.setCart(store.items());
        });
        grid.resize(1000, 700);
        grid.show();
        // The screen's first load: the catalogue is read before anyone types.
        type(QString());
    }

    // What the search field's edit handler runs; returns once the grid's model holds the page.
    void type(const QString& text) { detach(store.getProducts(text, 1)); }

    // The page's fetch from the back end fails (closed port) outside the measurement.
    static void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

private:
    static std::unique_ptr<LocalDatabaseClient> openDatabase(const QString& folder)
    {
        bench::writeDatabase(folder, {.products = productCount});
        return QCoro::waitFor(LocalDatabaseClient::provideDatabase(folder));
    }

    QTemporaryDir m_folder;
    ApiClient m_client;
    std::unique_ptr<LocalDatabaseClient> m_database;
    OrderDataSource m_orderSource;
    ProductDataSource m_productSource;
    CustomerDataSource m_customerSource;
    CategoryDataSource m_categorySource;
    TableDataSource m_tableSource;
    OrderApi m_orderApi;
    ProductApi m_productApi;
    CustomerApi m_customerApi;
    CategoryApi m_categoryApi;
    TableApi m_tableApi;
    OrderRepositoryImpl m_orders;
    ProductRepositoryImpl m_products;
    CustomerRepositoryImpl m_customers;
    CategoryRepositoryImpl m_categories;
    TableRepositoryImpl m_tables;
    GetOrdersUseCase m_getOrders;
    GetProductsUseCase m_getProducts;
    GetProductsLocalUseCase m_getProductsLocal;
    InsertOrderUseCase m_insertOrder;
    DeleteOrderUseCase m_deleteOrder;
    GetTempOrdersUseCase m_getTempOrders;
    SendTempOrdersUseCase m_sendTempOrders;
    GetCustomersUseCase m_getCustomers;
    GetCustomersLocalUseCase m_getCustomersLocal;
    GetCategoriesUseCase m_getCategories;
    GetCategoriesLocalUseCase m_getCategoriesLocal;
    AddPaymentUseCase m_addPayment;
    GetTablesLocalUseCase m_getTablesLocal;
    GetTablesUseCase m_getTables;

public:
    OrderStore store;
    ProductGridModel model;
    ProductGrid grid;
};

Till& till()
{
    static Till instance;
    return instance;
}

// One keystroke: the field goes from `before` to `after`; the grid must then show `rows`.
void typeOneCharacter(
    benchmark::State& state, const QString& before, const QString& after, int rows)
{
    Till& t = till();
    for (auto _ : state) {
        state.PauseTiming();
        t.type(before);
        Till::settle();
        state.ResumeTiming();
        t.type(after);
        state.PauseTiming();
        if (t.model.rowCount() != rows) {
            state.SkipWithError("the grid does not show the page");
            break;
        }
        Till::settle();
        state.ResumeTiming();
    }
}

// The first character: every product holds a "p", so the whole catalogue is the result and its
// first page is picked from 20,000 records.
void BM_SaleSearchFirstCharacter(benchmark::State& state)
{
    typeOneCharacter(state, QString(), QStringLiteral("p"), 50);
}
BENCHMARK(BM_SaleSearchFirstCharacter)->Unit(benchmark::kMillisecond);

// A character that narrows a long search to a few products.
void BM_SaleSearchNarrowing(benchmark::State& state)
{
    typeOneCharacter(state, QStringLiteral("product 1234"), QStringLiteral("product 12345"), 1);
}
BENCHMARK(BM_SaleSearchNarrowing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg)
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
