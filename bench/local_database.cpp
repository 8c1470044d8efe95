// Opening the local database against two references measured on the same lines in the same run:
// nlohmann's own parser and simdjson alone. Also the cost of one update on the open database,
// reported as the bytes it appends to the file, and of look-ups and updates by uuid.
//
// BM_OpenShop opens a shop database at 1x, 4x and 16x (about 12, 50 and 200 MB) in a child
// process, so that its peak resident memory is the database's own, beside the same child opening
// an empty database (the floor of memory) and simdjson parsing the same file (the floor of time);
// program_rss_MB opens it as the program starts, with what the first scans and searches read
// (their indexes and search texts) built by the opening.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <simdjson.h>

#include "child_process.h"
#include "core/local_db/local_database.h"
#include "core/local_db/local_database_client.h"
#include "data/local/customer_data_source.h"
#include "data/local/product_data_source.h"
#include "data/repositories/local_search.h"
#include "fixtures.h"

namespace {

Json product(int i)
{
    Json variants = Json::array();
    for (int v = 0; v < 2; ++v)
        variants.push_back(Json {{"id", i * 10 + v},
            {"uuid", "5f0c6f1e-0000-4000-8000-" + std::to_string(i * 10 + v)},
            {"name", "Size " + std::to_string(v)}, {"price", 1.5 + v}, {"cost", 0.75},
            {"barcode", "88500" + std::to_string(i * 10 + v)}});
    return Json {{"id", i}, {"uuid", "9b1d2c3e-0000-4000-8000-" + std::to_string(i)},
        {"name", "Product " + std::to_string(i)}, {"barcode", "885000" + std::to_string(i)},
        {"price", 2.5 + (i % 100) / 10.0}, {"cost", 1.25}, {"category_id", i % 20}, {"store_id", 7},
        {"user_id", 3}, {"status", 1}, {"type", 1}, {"stock_qty", 100.0}, {"image", nullptr},
        {"sync_type", nullptr}, {"created_at", "2024-05-01 10:00:00"},
        {"updated_at", "2024-05-02 11:30:00"}, {"variants", variants}};
}

Json order(int i)
{
    Json items = Json::array();
    for (int n = 0; n < 2; ++n)
        items.push_back(Json {{"id", nullptr}, {"product_id", n + 1},
            {"product_uuid", "9b1d2c3e-0000-4000-8000-" + std::to_string(n)},
            {"variant_uuid", nullptr}, {"name", "Product " + std::to_string(n)}, {"qty", 2.0},
            {"price", 3.5}, {"cost", 1.25}, {"discount", 0.0}, {"discount_type", "percentage"},
            {"note", "less sugar"}, {"total", 7.0}});
    Json payments = Json::array();
    payments.push_back(
        Json {{"id", nullptr}, {"uuid", "a1b2c3d4-0000-4000-8000-" + std::to_string(i)},
            {"amount", 14.0}, {"payment_method_id", 1}, {"created_at", "01/05/2024 10:00:00"}});
    return Json {{"id", nullptr}, {"uuid", "c0ffee00-0000-4000-8000-" + std::to_string(i)},
        {"order_number", "ORD-" + std::to_string(100000 + i)}, {"status", "A"},
        {"customer_id", nullptr}, {"user_id", 3}, {"store_id", 7}, {"discount", 0.0},
        {"discount_type", "percentage"}, {"tax", 10.0}, {"tax_amount", 1.4}, {"total", 14.0},
        {"allow_offline_usage", true}, {"created_at", "2024-05-01 10:00:00"}, {"items", items},
        {"payments", payments}};
}

// A database file of 20,000 products and 10,000 orders, written once per run.
struct Fixture {
    QTemporaryDir dir;
    std::vector<std::string> lines;

    Fixture()
    {
        QByteArray text = "{\"version\":1,\"svl_db\":1}\n";
        for (int i = 1; i <= 20000; ++i)
            text += "{\"key\":" + QByteArray::number(i) + ",\"store\":\"products\",\"value\":"
                + QByteArray::fromStdString(product(i).dump()) + "}\n";
        for (int i = 1; i <= 10000; ++i)
            text += "{\"key\":" + QByteArray::number(i) + ",\"store\":\"orders\",\"value\":"
                + QByteArray::fromStdString(order(i).dump()) + "}\n";
        QFile file(dir.filePath(QString::fromLatin1(LocalDatabase::fileName)));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write the benchmark database");
        for (const QByteArray& line : text.split('\n'))
            if (!line.isEmpty())
                lines.push_back(line.toStdString());
    }

    qint64 fileSize() const
    {
        return QFileInfo(dir.filePath(QString::fromLatin1(LocalDatabase::fileName))).size();
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * fixture().fileSize());
    state.counters["file_MB"] = double(fixture().fileSize()) / 1e6;
}

void BM_OpenDatabase(benchmark::State& state)
{
    for (auto _ : state) {
        auto database = LocalDatabase::open(fixture().dir.path());
        benchmark::DoNotOptimize(database->count("products", std::nullopt));
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    setBytes(state);
}

void BM_ParseLinesNlohmann(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& line : fixture().lines) {
            Json value = Json::parse(line);
            benchmark::DoNotOptimize(value);
        }
    }
    setBytes(state);
}

void BM_ParseLinesJsonHelper(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& line : fixture().lines) {
            Json value = json::parse(line);
            benchmark::DoNotOptimize(value);
        }
    }
    setBytes(state);
}

void BM_ParseLinesSimdjson(benchmark::State& state)
{
    simdjson::dom::parser parser;
    for (auto _ : state) {
        for (const std::string& line : fixture().lines) {
            simdjson::dom::element element;
            if (parser.parse(line).get(element))
                state.SkipWithError("simdjson failed");
            benchmark::DoNotOptimize(element);
        }
    }
    setBytes(state);
}

// One merging update of one product on the open database: one appended line, no rewrite.
void BM_UpdateOneProduct(benchmark::State& state)
{
    QTemporaryDir copy;
    const QString path = copy.filePath(QString::fromLatin1(LocalDatabase::fileName));
    QFile::copy(fixture().dir.filePath(QString::fromLatin1(LocalDatabase::fileName)), path);
    auto database = LocalDatabase::open(copy.path());
    const qint64 sizeBefore = QFileInfo(path).size();
    int n = 0;
    for (auto _ : state) {
        ++n;
        database->update("products", Json {{"updated_at", "2024-06-01 " + std::to_string(n)}},
            DbFilter::equals("uuid", "9b1d2c3e-0000-4000-8000-" + std::to_string(n)));
    }
    state.counters["appended_bytes_per_update"] = double(QFileInfo(path).size() - sizeBefore) / n;
    state.counters["file_MB"] = double(sizeBefore) / 1e6;
}

// 1x: 6,600 products, 6,600 customers and 2,200 orders, about 12.5 MB.
bench::ShopSize shopOfScale(int scale)
{
    return {6600 * scale, 6600 * scale, 2200 * scale};
}

std::string selfPath;

// In the child: opens the database in `folder` and writes its peak memory to `report`. With
// "all", also builds the value of every record (a filter no index can narrow); with "program",
// opens it as the program does, with what its first scans and searches read built by the
// opening.
int openOnly(const char* folder, const char* report, const std::string& mode)
{
    const bool all = mode == "all";
    std::unique_ptr<LocalDatabase> database;
    if (mode == "program") {
        database = LocalDatabase::openInBackground(
            QString::fromLocal8Bit(folder), local_search::preparedReads());
        database->waitUntilOpen();
    } else {
        database = LocalDatabase::open(QString::fromLocal8Bit(folder));
    }
    if (all) {
        const DbFilter any = DbFilter::custom([](const Json&) { return true; });
        for (const char* collection : {"products", "customers", "orders"})
            database->count(collection, any);
    }
    QFile out(QString::fromLocal8Bit(report));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QByteArray::number(bench::peakRssMb()));
    return 0;
}

double reportedMb(const QString& report)
{
    QFile in(report);
    return in.open(QIODevice::ReadOnly) ? in.readAll().toDouble() : 0;
}

double simdjsonFileMs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    simdjson::dom::parser parser;
    const qint64 start = bench::monotonicNs();
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        simdjson::dom::element element;
        if (parser.parse(bytes.constData() + at, size_t(end - at)).get(element))
            std::abort();
        benchmark::DoNotOptimize(element);
        at = end + 1;
    }
    return double(bench::monotonicNs() - start) / 1e6;
}

// Opening only, and opening and building every record's value ("all"), each in a child process
// beside the same child on an empty database.
void BM_OpenShop(benchmark::State& state)
{
    const int scale = int(state.range(0));
    QTemporaryDir dir, empty;
    const qint64 bytes = bench::writeDatabase(dir.path(), shopOfScale(scale));
    const std::string report = dir.filePath(QStringLiteral("rss.txt")).toStdString();
    const auto child = [&](const QString& folder, const char* mode, double* rss) {
        const bench::ChildCost cost
            = bench::runChild({selfPath, "--open-only", folder.toStdString(), report, mode}, {});
        *rss = reportedMb(QString::fromStdString(report));
        return cost;
    };
    std::vector<double> wall, cpu, allCpu, rss, allRss, emptyRss, floor, programCpu, programRss;
    for (auto _ : state) {
        double baseRss = 0, openRss = 0, everyRss = 0, asProgramRss = 0;
        const bench::ChildCost base = child(empty.path(), "open", &baseRss);
        const bench::ChildCost open = child(dir.path(), "open", &openRss);
        const bench::ChildCost every = child(dir.path(), "all", &everyRss);
        const bench::ChildCost asProgram = child(dir.path(), "program", &asProgramRss);
        if (base.exitCode != 0 || open.exitCode != 0 || every.exitCode != 0
            || asProgram.exitCode != 0) {
            state.SkipWithError("the child could not open the database");
            return;
        }
        floor.push_back(simdjsonFileMs(dir.filePath(QString::fromLatin1(LocalDatabase::fileName))));
        state.SetIterationTime(open.wallMs / 1e3);
        wall.push_back(open.wallMs - base.wallMs);
        cpu.push_back(open.cpuMs - base.cpuMs);
        allCpu.push_back(every.cpuMs - base.cpuMs);
        rss.push_back(openRss);
        allRss.push_back(everyRss);
        emptyRss.push_back(baseRss);
        programCpu.push_back(asProgram.cpuMs - base.cpuMs);
        programRss.push_back(asProgramRss);
    }
    const double fileMb = double(bytes) / 1e6;
    state.counters["file_MB"] = fileMb;
    state.counters["open_ms"] = bench::median(wall);
    state.counters["open_cpu_ms"] = bench::median(cpu);
    state.counters["cpu_ms_per_MB"] = bench::median(cpu) / fileMb;
    state.counters["all_cpu_ms"] = bench::median(allCpu);
    state.counters["simdjson_ms"] = bench::median(floor);
    state.counters["cpu_ratio"] = bench::median(cpu) / bench::median(floor);
    state.counters["peak_rss_MB"] = bench::median(rss);
    state.counters["all_rss_MB"] = bench::median(allRss);
    state.counters["empty_rss_MB"] = bench::median(emptyRss);
    state.counters["rss_per_file"] = bench::median(rss) * 1.048576 / fileMb;
    state.counters["all_rss_per_file"] = bench::median(allRss) * 1.048576 / fileMb;
    state.counters["program_cpu_ms"] = bench::median(programCpu);
    state.counters["program_rss_MB"] = bench::median(programRss);
    state.counters["program_rss_per_file"] = bench::median(programRss) * 1.048576 / fileMb;
    // The opening reads on as many threads as the process may use.
    state.counters["cores"] = bench::usableCores();
    state.counters["load"] = bench::loadAverage();
}

// Look-up and merge of records by uuid at 20,000 products, as a page merge of the catalogue
// does for every record it receives.
void BM_UpdateByUuid(benchmark::State& state)
{
    QTemporaryDir copy;
    const int products = int(state.range(0));
    bench::writeDatabase(copy.path(), {products, 0, 0});
    auto database = LocalDatabase::open(copy.path());
    int n = 0;
    for (auto _ : state) {
        n = n % products + 1;
        const DbFilter match = DbFilter::equals("uuid", bench::uuidOf(1, n));
        benchmark::DoNotOptimize(database->findFirst("products", match));
        database->update(
            "products", Json {{"updated_at", "2024-06-01 " + std::to_string(n)}}, match);
    }
}

// The first page of a listing of 20,000 products without a search: every product's member is
// tested and its name sorted by, as the sale screen's grid asks before anything is typed.
void BM_ProductListFirstPage(benchmark::State& state)
{
    QTemporaryDir copy;
    bench::writeDatabase(copy.path(), {20000, 0, 0});
    auto database = LocalDatabase::open(copy.path());
    const DbFinder finder(DbFilter::notEquals("sync_type", "delete"), {{"name", true}}, 0, 50);
    database->count("products", DbFilter::notNull("uuid")); // builds the collection
    for (auto _ : state)
        benchmark::DoNotOptimize(database->findPage("products", finder));
}

// The orders not sent yet, or with a payment not sent yet, among 5,000, newest first: asked when
// a store opens and by the order lists.
void BM_UnsentOrders(benchmark::State& state)
{
    QTemporaryDir copy;
    bench::writeDatabase(copy.path(), {0, 0, 5000});
    auto database = LocalDatabase::open(copy.path());
    const DbFinder finder(
        DbFilter::anyOf({DbFilter::isNull("id"), DbFilter::anyElementIsNull("payments", "id")}),
        {DbSortOrder::descending("created_at")}, 0, 50);
    database->count("orders", DbFilter::notNull("uuid")); // builds the collection
    for (auto _ : state)
        benchmark::DoNotOptimize(database->find("orders", finder));
}

// Saving one sale: appending its line and, with `synced` (argument 1), waiting for the disk
// as the orders collection does, so a power cut cannot undo a sale reported saved. The
// difference between the two runs is the price of that guarantee per sale.
void BM_SaveOneOrder(benchmark::State& state)
{
    const bool synced = state.range(0) != 0;
    QTemporaryDir folder;
    auto database = LocalDatabase::open(folder.path());
    if (synced)
        database->syncWritesOf("orders");
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(database->add("orders", order(++n)));
    state.counters["synced"] = synced ? 1 : 0;
}

} // namespace

// Opening parses large files on a few threads: wall time is what counts.
// The writing half of a catalogue download: a full sync drops the products and stores every
// page of 100 records in one write, then the same for the customers, through their data sources.
// 1x, 4x and 16x of 1,250 products and 1,250 customers, the records already read (the download's
// reading half is bench_catalogue_download's).
void BM_StoreDownloadedPages(benchmark::State& state)
{
    const int count = 1250 * int(state.range(0));
    std::vector<std::shared_ptr<Product>> products;
    std::vector<std::shared_ptr<Customer>> customers;
    for (int i = 1; i <= count; ++i) {
        products.push_back(std::make_shared<Product>(Product::fromJson(bench::productAnswer(i))));
        customers.push_back(
            std::make_shared<Customer>(Customer::fromJson(bench::customerAnswer(i))));
    }
    QTemporaryDir dir;
    LocalDatabaseClient client(LocalDatabase::open(dir.path()));
    ProductDataSource productSource(client);
    CustomerDataSource customerSource(client);
    // The data sources' tasks never suspend: each write is done when its call returns.
    const auto storeAll = [](auto& source, const auto& records) {
        auto drop = source.deleteAll();
        for (size_t first = 0; first < records.size(); first += 100) {
            const auto end = records.begin() + qsizetype(std::min(records.size(), first + 100));
            const std::decay_t<decltype(records)> page(records.begin() + qsizetype(first), end);
            auto insert = source.insertAll(page);
        }
    };
    std::vector<double> cpu;
    for (auto _ : state) {
        const double start = bench::processCpuMs();
        storeAll(productSource, products);
        storeAll(customerSource, customers);
        cpu.push_back(bench::processCpuMs() - start);
        state.SetIterationTime(cpu.back() / 1e3);
    }
    LocalDatabase& database = client.database();
    if (database.count("products", std::nullopt) != count
        || database.count("customers", std::nullopt) != count)
        state.SkipWithError("the pages were not all stored");
    state.counters["cpu_ms"] = bench::median(cpu);
    state.counters["cpu_us_per_record"] = bench::median(cpu) * 1e3 / (2.0 * count);
    state.counters["file_MB"] = double(QFileInfo(database.filePath()).size()) / 1e6;
}

BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ParseLinesNlohmann)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ParseLinesJsonHelper)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ParseLinesSimdjson)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UpdateOneProduct)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_SaveOneOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(500);

BENCHMARK(BM_OpenShop)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductListFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsentOrders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreDownloadedPages)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateByUuid)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--open-only")
        return openOnly(argv[2], argv[3], argv[4]);
    // A shop of so many products, customers and orders written into a folder that stays, for
    // profiling the opening with --open-only (heaptrack, perf).
    if (argc == 6 && std::string(argv[1]) == "--write-shop") {
        bench::writeDatabase(QString::fromLocal8Bit(argv[2]),
            {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])});
        return 0;
    }
    selfPath = std::filesystem::read_symlink("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
