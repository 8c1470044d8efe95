// A keystroke in the sale screen's search field reads a page of the local catalogue and puts it
// in the product grid before the next frame: with a mart's 20,000 products the whole handler
// must stay under one frame (16 ms) so typing never stutters. A scan looks its code up in the
// same catalogue; the first scan and the first search after the start cost what later ones do.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include "child_process.h"
#include "core/async/detach.h"
#include "core/http/api_client.h"
#include "core/local_db/local_database_client.h"
#include "data/local/product_data_source.h"
#include "data/network/api/product_api.h"
#include "data/repositories/local_search.h"
#include "data/repositories/product_repository_impl.h"
#include "fixtures.h"
#include "order_store_graph.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/product/store/product_store.h"
#include "presentation/widgets/product_grid.h"

namespace {

constexpr int productCount = 20000;

// The sale screen's store over real repositories and a database file of a mart's catalogue;
// the back end is never reached (its port is closed). The grid and its model are the screen's
// own, fed as the screen feeds them on every change of the store's products.
class Till {
public:
    Till()
        : m_database(openDatabase(m_folder.path())), m_graph(*m_database), store(m_graph.store),
          products(m_graph.products), grid(&model, false)
    {
        auto mart = std::make_shared<StoreModel>();
        mart->storeType = QStringLiteral("mart");
        auto cashier = std::make_shared<User>();
        cashier->id = 1;
        m_graph.context.setUser(cashier);
        m_graph.context.setStore(mart);
        store.createNewForm();
        QObject::connect(&products, &ProductStore::saleProductsChanged, &model, [this] {
            const auto& response = products.saleProducts();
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
    void type(const QString& text) { detach(products.getSaleProducts(text, 1)); }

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
    SaleStore& store;
    ProductStore& products;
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

// The first scan and the first search after the program opened its database, against the
// later ones (the floor). The database is opened as the program opens it: in the background,
// with what the look-ups read built behind the reading of the file, which ends before the first
// scan (a cashier scans seconds after the start, not within its first milliseconds). Each
// iteration opens the database afresh; the figures are medians.
//
// first_ms: the first look-up; later_ms: the look-ups after it; ratio: first_ms / later_ms
// (the aim: 1, and at most 5 ms); first_call_ms: the call before them, the program's first after
// the opening, which waits for the opening thread to end.
class Opened {
public:
    explicit Opened(const QString& folder)
        : m_database(LocalDatabaseClient::openInBackground(folder, local_search::preparedReads())),
          m_source(*m_database), m_api(m_client), m_products(m_source, m_api)
    {
        QCoro::waitFor(m_database->opened());
        // A cashier scans and searches seconds after the start, not within its first
        // milliseconds: the event loop has come to what the program reads once it is open.
        QCoro::waitFor(qCoro(m_database->readWhenOpened()).waitForFinished());
    }

    // The program's first call after the opening, whatever it asks for (the program reads its
    // printers then): it waits for the opening thread to end. Measured apart.
    void firstCall() { m_database->database().recordCount(); }

    // The sale screen's scan.
    bool scan(const QString& code)
    {
        try {
            const Product found = QCoro::waitFor(m_products.findProductByBarcode(code));
            return found.uuid && !found.uuid->isEmpty();
        } catch (const std::exception&) {
            return false;
        }
    }

    // A keystroke in the sale screen's search: its first page.
    bool search(const QString& text)
    {
        GetProductsParams params;
        params.search = text;
        params.status = 1;
        const ProductsResponse page
            = QCoro::waitFor(m_source.filterWithPaginate(local_search::productFilters(params), 1));
        return page.data && !page.data->empty();
    }

private:
    std::unique_ptr<LocalDatabaseClient> m_database;
    ProductDataSource m_source;
    ApiClient m_client {ApiClientConfig {QStringLiteral("http://127.0.0.1:9/api")}};
    ProductApi m_api;
    ProductRepositoryImpl m_products;
};

double msSince(qint64 startNs)
{
    return double(bench::monotonicNs() - startNs) / 1e6;
}

// The CPU time of this thread so far: steadier than wall time on a shared machine.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Pages of memory this process has touched for the first time so far.
double processFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

// The searches typed after the opening, in turn: each a new search of the whole catalogue (every
// product holds a "p", so the first picks its page from all of them).
const QStringList& typedSearches()
{
    static const QStringList texts {QStringLiteral("p"), QStringLiteral("pr"), QStringLiteral("d"),
        QStringLiteral("1"), QStringLiteral("o"), QStringLiteral("r")};
    return texts;
}

// `lookUp(database, i)` makes the i-th look-up after the opening and tells whether it found.
template <class LookUp> void firstAndLater(benchmark::State& state, LookUp lookUp)
{
    const int products = int(state.range(0));
    QTemporaryDir folder;
    bench::writeDatabase(folder.path(), {.products = products});
    std::vector<double> joins, first, later;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<Opened>(folder.path());
        state.ResumeTiming();
        qint64 start = bench::monotonicNs();
        database->firstCall();
        joins.push_back(msSince(start));
        start = bench::monotonicNs();
        bool found = lookUp(*database, 0);
        first.push_back(msSince(start));
        state.SetIterationTime(first.back() / 1e3);
        for (int i = 1; i <= 5 && found; ++i) {
            start = bench::monotonicNs();
            found = lookUp(*database, i);
            later.push_back(msSince(start));
        }
        state.PauseTiming();
        if (!found) {
            state.SkipWithError("a look-up found nothing");
            return;
        }
        database.reset();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = bench::median(first);
    state.counters["later_ms"] = bench::median(later);
    state.counters["ratio"] = bench::median(first) / bench::median(later);
    state.counters["first_call_ms"] = bench::median(joins);
}

// Codes of products spread over the catalogue, each a variant's (the look-up reads the variants
// too) except the first.
void BM_ScanAfterOpening(benchmark::State& state)
{
    const int products = int(state.range(0));
    firstAndLater(state, [products](Opened& database, int i) {
        const int product = products / 7 * (i + 1);
        return database.scan(i == 0 ? QStringLiteral("885000%1").arg(product)
                                    : QStringLiteral("88500%1").arg(product * 10 + 1));
    });
}
BENCHMARK(BM_ScanAfterOpening)
    ->Arg(20000)
    ->Arg(80000)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first letters typed after the opening, each a new search of the whole catalogue: every
// product holds a "p", so the first picks its page from all of them.
void BM_SearchAfterOpening(benchmark::State& state)
{
    firstAndLater(
        state, [](Opened& database, int i) { return database.search(typedSearches()[i]); });
}
BENCHMARK(BM_SearchAfterOpening)
    ->Arg(20000)
    ->Arg(80000)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

std::string selfPath;

// The pause after which a cashier searches again: long enough for the processor's caches to hold
// other work's memory.
constexpr int pauseMs = 1500;

struct SearchFigures {
    double ms = 0;
    double cpuMs = 0;
    double faults = 0;
};

std::optional<SearchFigures> measuredSearch(Opened& database, const QString& text)
{
    const double faultsBefore = processFaults();
    const double cpuBefore = threadCpuMs();
    const qint64 start = bench::monotonicNs();
    if (!database.search(text))
        return std::nullopt;
    return SearchFigures {
        msSince(start), threadCpuMs() - cpuBefore, processFaults() - faultsBefore};
}

// In a child started for it: opens the database in `folder` as the program does, makes the
// program's first call and then the searches of BM_SearchAfterOpening, then idles in the event
// loop for the pause and searches once more. Writes the time, CPU time and fresh pages of the
// first search, the median of the later ones and those of the search after the pause to
// `report`.
int searchOnce(const char* folder, const char* report)
{
    // The program has logged its start long before its first search, which logs a line too.
    qDebug() << "Started";
    Opened database(QString::fromLocal8Bit(folder));
    database.firstCall();
    std::vector<double> times, cpu, faults;
    for (int i = 0; i < typedSearches().size(); ++i) {
        const std::optional<SearchFigures> figures = measuredSearch(database, typedSearches()[i]);
        if (!figures)
            return 1;
        times.push_back(figures->ms);
        cpu.push_back(figures->cpuMs);
        faults.push_back(figures->faults);
    }
    QEventLoop idle;
    QTimer::singleShot(pauseMs, &idle, &QEventLoop::quit);
    idle.exec();
    const std::optional<SearchFigures> paused = measuredSearch(database, typedSearches()[0]);
    if (!paused)
        return 1;
    const auto later = [](const std::vector<double>& figures) {
        return bench::median(std::vector<double>(figures.begin() + 1, figures.end()));
    };
    QFile out(QString::fromLocal8Bit(report));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                  .arg(times[0])
                  .arg(later(times))
                  .arg(cpu[0])
                  .arg(later(cpu))
                  .arg(faults[0])
                  .arg(later(faults))
                  .arg(paused->ms)
                  .arg(paused->cpuMs)
                  .arg(paused->faults)
                  .toLatin1());
    return 0;
}

// The floor of a search: a plain loop over the same rows, held as plainly as they can be (each
// product's name and description in lower case in one string, its status, whether it is
// deleted and its two dates as numbers), testing each as the search does and picking the page of
// 50 in the search's order (latest change first) from the matches.
class PlainRows {
public:
    explicit PlainRows(int products)
    {
        for (int i = 1; i <= products; ++i) {
            const Json product = bench::productAnswer(i);
            const QString text = QString::fromStdString(product["name"].get<std::string>() + '\n'
                + product["description"].get<std::string>());
            m_rows.push_back({text.toLower().toStdString(), product["status"].get<int>(), false,
                20240502113000, 20240501100000});
        }
        m_matches.reserve(m_rows.size());
    }

    // The CPU milliseconds a search for `needle` takes on this thread.
    double searchCpuMs(const QString& needle)
    {
        const std::string lowered = needle.toLower().toStdString();
        const double start = threadCpuMs();
        m_matches.clear();
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            if (!row.deleted && row.status == 1 && row.text.find(lowered) != std::string::npos)
                m_matches.push_back(uint32_t(i));
        }
        const auto page = m_matches.begin() + qsizetype(std::min<size_t>(50, m_matches.size()));
        std::partial_sort(m_matches.begin(), page, m_matches.end(), [this](uint32_t a, uint32_t b) {
            const Row& x = m_rows[a];
            const Row& y = m_rows[b];
            return std::tie(y.updated, y.created, b) < std::tie(x.updated, x.created, a);
        });
        benchmark::DoNotOptimize(m_matches.data());
        return threadCpuMs() - start;
    }

private:
    struct Row {
        std::string text;
        int status = 0;
        bool deleted = false;
        qint64 updated = 0;
        qint64 created = 0;
    };
    std::vector<Row> m_rows;
    std::vector<uint32_t> m_matches;
};

// The first search of a started program: BM_SearchAfterOpening, each iteration in a process of
// its own, as a cashier meets it (a process that searched before has memory the first search
// of a new one must first touch). first_ms against later_ms (the searches after it in the same
// process), the same in CPU time of the searching thread (first_cpu_ms, later_cpu_ms, cpu_ratio:
// steadier on a busy machine), and the pages each touched for the first time (first_faults,
// later_faults); paused_ms (with paused_cpu_ms and paused_faults): a search after the program sat
// idle for 1.5 s. The aims: every one of them at most 3 ms at 80,000 products and 6 ms at
// 160,000. loop_cpu_ms: the plain loop over the same rows, its CPU time measured in this process
// in the same iteration (the median of the same searches), against the later searches' CPU time
// (later_loop_ratio).
void BM_SearchAfterStart(benchmark::State& state)
{
    const int products = int(state.range(0));
    QTemporaryDir folder;
    bench::writeDatabase(folder.path(), {.products = products});
    PlainRows rows(products);
    const std::string report = folder.filePath(QStringLiteral("search.txt")).toStdString();
    std::vector<double> first, later, firstCpu, laterCpu, firstFaults, laterFaults, paused,
        pausedCpu, pausedFaults, loop, load;
    for (auto _ : state) {
        load.push_back(bench::loadAverage());
        const std::optional<std::vector<double>> figures = bench::childFigures(
            {selfPath, "--search-once", folder.path().toStdString(), report}, report, 9);
        if (!figures) {
            state.SkipWithError("the child could not search");
            return;
        }
        first.push_back((*figures)[0]);
        later.push_back((*figures)[1]);
        firstCpu.push_back((*figures)[2]);
        laterCpu.push_back((*figures)[3]);
        firstFaults.push_back((*figures)[4]);
        laterFaults.push_back((*figures)[5]);
        paused.push_back((*figures)[6]);
        pausedCpu.push_back((*figures)[7]);
        pausedFaults.push_back((*figures)[8]);
        std::vector<double> loops;
        for (const QString& text : typedSearches())
            loops.push_back(rows.searchCpuMs(text));
        loop.push_back(bench::median(loops));
        state.SetIterationTime(first.back() / 1e3);
    }
    state.counters["first_ms"] = bench::median(first);
    state.counters["later_ms"] = bench::median(later);
    state.counters["ratio"] = bench::median(first) / bench::median(later);
    state.counters["first_cpu_ms"] = bench::median(firstCpu);
    state.counters["later_cpu_ms"] = bench::median(laterCpu);
    state.counters["cpu_ratio"] = bench::median(firstCpu) / bench::median(laterCpu);
    state.counters["first_faults"] = bench::median(firstFaults);
    state.counters["later_faults"] = bench::median(laterFaults);
    state.counters["paused_ms"] = bench::median(paused);
    state.counters["paused_cpu_ms"] = bench::median(pausedCpu);
    state.counters["paused_faults"] = bench::median(pausedFaults);
    state.counters["loop_cpu_ms"] = bench::median(loop);
    state.counters["later_loop_ratio"] = bench::median(laterCpu) / bench::median(loop);
    state.counters["load"] = bench::median(load);
    state.counters["cores"] = bench::usableCores();
}
BENCHMARK(BM_SearchAfterStart)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(160000)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // For profiling the child: writes the database it reads.
    if (argc == 4 && std::string(argv[1]) == "--write-database") {
        QCoreApplication application(argc, argv);
        bench::writeDatabase(QString::fromLocal8Bit(argv[2]), {.products = std::atoi(argv[3])});
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--search-once") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QCoreApplication application(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return searchOnce(argv[2], argv[3]);
    }
    selfPath = std::filesystem::read_symlink("/proc/self/exe").string();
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
