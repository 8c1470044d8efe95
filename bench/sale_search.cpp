// A keystroke in the sale screen's search field reads a page of the local catalogue and puts it
// in the product grid before the next frame: with a mart's 20,000 products the whole handler
// must stay under one frame (16 ms) so typing never stutters.

#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "core/async/detach.h"
#include "core/local_db/local_database_client.h"
#include "data/local/product_data_source.h"
#include "data/repositories/local_search.h"
#include "fixtures.h"
#include "order_store_graph.h"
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
        : m_database(openDatabase(m_folder.path())), m_graph(*m_database), store(m_graph.store),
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
    std::unique_ptr<LocalDatabaseClient> m_database;
    bench::OrderStoreGraph m_graph;

public:
    OrderStore& store;
    ProductGridModel model;
    ProductGrid grid;
};

// Made at the first search benchmark and gone before the application is: the grid is a widget.
std::unique_ptr<Till> theTill;

Till& till()
{
    if (!theTill)
        theTill = std::make_unique<Till>();
    return *theTill;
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

// The first search after the program opened its database: the search's texts and the members
// its filter and order read are kept from then on, so this one keystroke also builds them for
// every product. The catalogue is read before (the screen's first load).
void BM_SaleSearchFirstSearchAfterOpening(benchmark::State& state)
{
    QTemporaryDir folder;
    bench::writeDatabase(folder.path(), {.products = productCount});
    GetProductsParams params;
    params.search = QStringLiteral("p");
    params.status = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = QCoro::waitFor(LocalDatabaseClient::provideDatabase(folder.path()));
        ProductDataSource source(*database);
        QCoro::waitFor(source.filterWithPaginate(local_search::productFilters({}), 1));
        state.ResumeTiming();
        const ProductsResponse page
            = QCoro::waitFor(source.filterWithPaginate(local_search::productFilters(params), 1));
        state.PauseTiming();
        if (!page.data || page.data->size() != 50) {
            state.SkipWithError("the search does not give a page");
            break;
        }
        database.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaleSearchFirstSearchAfterOpening)->Unit(benchmark::kMillisecond)->Iterations(10);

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
    theTill.reset();
    benchmark::Shutdown();
    return 0;
}
