// Every tap on a product and every discount change recomputes the sale on the till's only
// thread, so a long order (a party's table, a wholesale basket) must stay far below what a
// cashier notices.

#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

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
#include "presentation/order/store/order_store.h"

namespace {

constexpr int lineCount = 300;

// The store over real repositories that are never reached: the cart work is local.
class Till {
public:
    Till()
        : m_client(ApiClientConfig {QStringLiteral("http://127.0.0.1:9/api")}),
          m_database(QCoro::waitFor(LocalDatabaseClient::provideDatabase(m_folder.path()))),
          m_orderSource(*m_database), m_productSource(*m_database), m_customerSource(*m_database),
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
              std::make_unique<ErrorStore>())
    {
        auto shop = std::make_shared<StoreModel>();
        shop->taxType = QStringLiteral("added");
        shop->taxRate = 10.0;
        auto cashier = std::make_shared<User>();
        cashier->id = 1;
        store.createNewForm(cashier, shop);
        for (int i = 0; i < lineCount; ++i)
            store.addToCart(product(i), i % 2 ? variant(i) : nullptr, 1,
                i % 5 ? std::nullopt : std::optional<QString>(QStringLiteral("less sugar")));
    }

    static std::shared_ptr<Product> product(int i)
    {
        auto p = std::make_shared<Product>();
        p->id = 1000 + i;
        p->uuid = QStringLiteral("7d3c2a10-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        p->name = QStringLiteral("Product %1").arg(i);
        p->price = 1.25 + i;
        p->barcode = QStringLiteral("885%1").arg(i, 9, 10, QLatin1Char('0'));
        return p;
    }

    static std::shared_ptr<Variant> variant(int i)
    {
        auto v = std::make_shared<Variant>();
        v->id = 5000 + i;
        v->uuid = QStringLiteral("9a1b0c20-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        v->name = QStringLiteral("Large");
        v->price = 2.5 + i;
        return v;
    }

private:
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
};

// A tap on a product already in a 300-line cart: every line is compared, one raised.
void addToCartExistingLine(benchmark::State& state)
{
    Till till;
    const auto again = Till::product(lineCount / 2);
    for (auto _ : state)
        till.store.addToCart(again);
    benchmark::DoNotOptimize(till.store.newOrder()->total);
}
BENCHMARK(addToCartExistingLine)->Unit(benchmark::kMicrosecond);

// A tap on a product not yet in the cart: the 301st line is made; it is taken out again
// outside the measurement.
void addToCartNewLine(benchmark::State& state)
{
    Till till;
    const auto extra = Till::product(lineCount);
    for (auto _ : state) {
        till.store.addToCart(extra);
        state.PauseTiming();
        till.store.removeFromCart(till.store.items().back());
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(till.store.newOrder()->total);
}
BENCHMARK(addToCartNewLine)->Unit(benchmark::kMicrosecond);

// A discount typed on a 300-line order.
void calculateDiscount(benchmark::State& state)
{
    Till till;
    for (auto _ : state)
        till.store.calculate(QStringLiteral("percentage"), QStringLiteral("10"));
    benchmark::DoNotOptimize(till.store.newOrder()->total);
}
BENCHMARK(calculateDiscount)->Unit(benchmark::kMicrosecond);

// A quantity changed in the line dialog: the order is copied through its JSON form.
void changeQuantity(benchmark::State& state)
{
    Till till;
    const auto line = till.store.items()[lineCount / 2];
    double quantity = 1;
    for (auto _ : state)
        till.store.changeQty(line, QString(), ++quantity);
    benchmark::DoNotOptimize(till.store.newOrder()->total);
}
BENCHMARK(changeQuantity)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
