// Opening the local database against two references measured on the same lines in the same run:
// nlohmann's own parser and simdjson alone. Also the cost of one update on the open database,
// reported as the bytes it appends to the file.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <simdjson.h>

#include "core/local_db/local_database.h"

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
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ParseLinesNlohmann)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ParseLinesJsonHelper)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ParseLinesSimdjson)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UpdateOneProduct)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_SaveOneOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(500);

BENCHMARK_MAIN();
