// Cold start of the program to its first painted window, against a bare Qt Widgets window
// started the same way in the same run (bench_bare_window). The program started is
// pos_startup_probe: the program a shop runs (the same start over the same application library)
// with the start-up probe built in, which the program a shop runs does not hold. Each iteration
// starts the bare window and then the program, so both see the same load on a shared machine;
// the figures are medians. Every process starts offscreen with its own home folder, which holds
// the documents folder (with the local database) and the preferences.
//
// first_paint_ms: from starting the process to the end of its first paint with the first
// screen in place, paint_added_ms what that adds to the bare window's in the same iteration
// (cpu_added_ms: the same of the whole child's CPU time); paint_rss_MB: peak memory by then.
// ready_ms, peak_rss_MB: until the records of products, customers and orders are also in memory;
// ready_after_paint_ms: how much of that came after the first paint; records_ms: the part of it
// the local database spent reading its file and holding every record of it, against parse_ms,
// simdjson parsing the same file in the same iteration (records_ratio). cpu_ms: the whole child
// process, those records included. network_at_paint: how many starts had Qt Network loaded by
// their first paint. load: the machine's load average over the last minute during the run;
// cores: the processors the benchmark and its children could run on (`taskset -c 0,1` gives 2).
//
// Both children start on the same offscreen screen of 1920 x 1080, a shop's counter screen:
// the window keeps the 1280 x 720 it asks for (on a smaller screen the program fits its window
// to the screen, and below 1100 pixels the sale screen takes its narrow form, without the
// product grid).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <simdjson.h>

#include "child_process.h"
#include "core/local_db/local_database.h"
#include "data/preferences/preference_store.h"
#include "data/repositories/local_search.h"
#include "domain/entities/store.h"
#include "fixtures.h"
#include "support/permission_names.h"

namespace {

struct ProbeResult {
    bench::ChildCost cost;
    double firstPaintMs = 0;
    double readyMs = 0;
    double recordsMs = 0;
    double routeMs = 0;
    double routeRssMb = 0;
    double peakRssMb = 0;
    double paintRssMb = 0;
    bool networkLoaded = false;
};

// The offscreen platform on a counter screen described in `home`. Qt's own offscreen screen
// is 800 x 600.
std::string offscreenPlatform(const QString& home)
{
    const QString config = QDir(home).filePath(QStringLiteral("screens.json"));
    if (!QFile::exists(config)) {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(R"({"screens": [{"name": "counter", "x": 0, "y": 0, "width": 1920,
                "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                < 0)
            qFatal("cannot write the benchmark's screen");
    }
    return "offscreen:configfile=" + config.toStdString();
}

ProbeResult probe(const std::string& program, const QString& home, const QString& route = {})
{
    const QString out = QDir(home).filePath(QStringLiteral("probe.txt"));
    QFile::remove(out);
    ProbeResult result;
    // No session bus: the token goes to the program's memory, never to a keychain of this machine.
    result.cost = bench::runChild({program},
        {{"HOME", home.toStdString()}, {"QT_QPA_PLATFORM", offscreenPlatform(home)},
            {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}, {"XDG_CACHE_HOME", ""},
            {"POS_STARTUP_PROBE", out.toStdString()}, {"POS_STARTUP_ROUTE", route.toStdString()},
            {"DBUS_SESSION_BUS_ADDRESS", ""},
            {"POS_SPAWN_NS", std::to_string(bench::monotonicNs())}});
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        if (parts[0] == "first_paint_ms")
            result.firstPaintMs = parts[1].toDouble();
        else if (parts[0] == "ready_ms")
            result.readyMs = parts[1].toDouble();
        else if (parts[0] == "records_ms")
            result.recordsMs = parts[1].toDouble();
        else if (parts[0] == "route_ms")
            result.routeMs = parts[1].toDouble();
        else if (parts[0] == "route_rss_mb")
            result.routeRssMb = parts[1].toDouble();
        else if (parts[0] == "paint_rss_mb")
            result.paintRssMb = parts[1].toDouble();
        else if (parts[0] == "peak_rss_mb")
            result.peakRssMb = parts[1].toDouble();
        else if (parts[0] == "network_loaded")
            result.networkLoaded = parts[1].toDouble() != 0;
    }
    return result;
}

// A home folder for the program: empty, or with a local database of the given size and the
// preferences of a user who signed in, chose a store and checked in. Without a token the program
// drops the sign-in and starts at the sign-in screen; with one (signIn) the first screen is the
// home grid.
struct Home {
    QTemporaryDir dir;
    qint64 databaseBytes = 0;
    QString databasePath;

    explicit Home(const std::optional<bench::ShopSize>& shop)
    {
        if (!shop)
            return;
        const QString documents = QDir(dir.path()).filePath(QStringLiteral("Documents"));
        databaseBytes = bench::writeDatabase(documents, *shop);
        databasePath = QDir(documents).filePath(QString::fromLatin1(LocalDatabase::fileName));
        writePreferences(false);
    }

    // Written before each start: the program takes the token out of the preferences.
    void writePreferences(bool withToken) const
    {
        PreferenceStore preferences(
            QDir(dir.path())
                .filePath(
                    QStringLiteral(".local/share/sarvelinto/sarvelinto_pos/preferences.json")));
        if (withToken)
            preferences.setString(QStringLiteral("authToken"), QStringLiteral("bench-token"));
        // As the back end describes the store to its owner: the role with every permission.
        Json permissions = Json::array();
        for (size_t i = 0; i < test::permissionNames.size(); ++i)
            permissions.push_back(Json {{"id", i + 1}, {"name", test::permissionNames[i]}});
        const Json role {
            {"id", 1}, {"name", "owner"}, {"display_name", "Owner"}, {"permissions", permissions}};
        StoreModel store = StoreModel::fromJson(Json {{"id", 7}, {"name", "Big Mart"},
            {"store_type", "mart"}, {"role", role}, {"permissions", permissions}});
        preferences.setBool(QStringLiteral("isLoggedIn"), true);
        preferences.setString(QStringLiteral("current_language"), QStringLiteral("en"));
        preferences.setString(QStringLiteral("user"),
            QString::fromStdString(Json {{"id", 3}, {"name", "Owner"}}.dump()));
        preferences.setString(
            QStringLiteral("store"), QString::fromStdString(store.toJson().dump()));
        preferences.setBool(QStringLiteral("check_in"), true);
    }

    // A parse of the file's lines, one document each (the file loaded before the clock starts).
    double simdjsonParseMs() const
    {
        const simdjson::padded_string text
            = simdjson::padded_string::load(databasePath.toStdString());
        const qint64 start = bench::monotonicNs();
        simdjson::dom::parser parser;
        simdjson::dom::document_stream lines;
        if (parser.parse_many(text).get(lines))
            qFatal("simdjson cannot parse the benchmark database");
        size_t count = 0;
        for (auto line : lines) {
            if (line.error())
                qFatal("simdjson cannot parse a line of the benchmark database");
            ++count;
        }
        benchmark::DoNotOptimize(count);
        return double(bench::monotonicNs() - start) / 1e6;
    }
};

void runStartup(benchmark::State& state, const std::optional<bench::ShopSize>& shop)
{
    const Home home(shop);
    std::vector<double> barePaint, bareCpu, bareRss, paint, ready, cpu, rss, paintRss, records,
        afterPaint, parse, added, cpuAdded, load;
    int networkLoaded = 0;
    for (auto _ : state) {
        load.push_back(bench::loadAverage());
        const ProbeResult bare = probe(POS_BARE_WINDOW, home.dir.path());
        if (shop)
            parse.push_back(home.simdjsonParseMs());
        const ProbeResult app = probe(POS_PROGRAM, home.dir.path());
        if (bare.cost.exitCode != 0 || app.cost.exitCode != 0 || app.firstPaintMs <= 0) {
            state.SkipWithError("a child process failed");
            return;
        }
        state.SetIterationTime(app.firstPaintMs / 1e3);
        barePaint.push_back(bare.firstPaintMs);
        bareCpu.push_back(bare.cost.cpuMs);
        bareRss.push_back(bare.peakRssMb);
        paint.push_back(app.firstPaintMs);
        added.push_back(app.firstPaintMs - bare.firstPaintMs);
        cpuAdded.push_back(app.cost.cpuMs - bare.cost.cpuMs);
        ready.push_back(app.readyMs);
        records.push_back(app.recordsMs);
        afterPaint.push_back(app.readyMs - app.firstPaintMs);
        cpu.push_back(app.cost.cpuMs);
        rss.push_back(app.peakRssMb);
        paintRss.push_back(app.paintRssMb);
        networkLoaded += app.networkLoaded ? 1 : 0;
    }
    state.counters["first_paint_ms"] = bench::median(paint);
    state.counters["bare_paint_ms"] = bench::median(barePaint);
    state.counters["paint_ratio"] = bench::median(paint) / bench::median(barePaint);
    state.counters["paint_added_ms"] = bench::median(added);
    state.counters["ready_ms"] = bench::median(ready);
    state.counters["cpu_ms"] = bench::median(cpu);
    state.counters["bare_cpu_ms"] = bench::median(bareCpu);
    state.counters["cpu_ratio"] = bench::median(cpu) / bench::median(bareCpu);
    state.counters["cpu_added_ms"] = bench::median(cpuAdded);
    state.counters["paint_rss_MB"] = bench::median(paintRss);
    state.counters["peak_rss_MB"] = bench::median(rss);
    state.counters["bare_rss_MB"] = bench::median(bareRss);
    state.counters["db_MB"] = double(home.databaseBytes) / 1e6;
    if (!parse.empty()) {
        // ready_ms counts from the start of the process, so it is never below the first paint;
        // records_ms is the database's own part: reading the file and holding every record.
        const double parseMs = bench::median(parse);
        state.counters["parse_ms"] = parseMs;
        state.counters["ready_ratio"] = bench::median(ready) / parseMs;
        state.counters["ready_after_paint_ms"] = bench::median(afterPaint);
        state.counters["records_ms"] = bench::median(records);
        state.counters["records_ratio"] = bench::median(records) / parseMs;
    }
    // Starts that had Qt Network loaded by their first paint: none is expected.
    state.counters["network_at_paint"] = networkLoaded;
    state.counters["load"] = bench::median(load);
    state.counters["cores"] = bench::usableCores();
}

void BM_StartEmptyFolder(benchmark::State& state)
{
    runStartup(state, std::nullopt);
}

// 30,000 records: 10,000 each of products, customers and orders.
void BM_StartDatabase30k(benchmark::State& state)
{
    runStartup(state, bench::ShopSize {10'000, 10'000, 10'000});
}

void BM_StartBigShop(benchmark::State& state)
{
    runStartup(state, bench::ShopSize {20'000, 20'000, 5'000});
}

std::string selfPath;

// In a child started for it: a fresh process's simdjson parse of the database file, one document
// per line, on this one thread (a second thread's hand-offs would make it a measure of the
// machine's scheduling under load). Writes the parse alone (the file read before its clock) and
// the file's reading and parse together, in milliseconds, to `report`.
int parseInFreshProcess(const char* path, const char* report)
{
    const qint64 start = bench::monotonicNs();
    const simdjson::padded_string text = simdjson::padded_string::load(path);
    const qint64 loaded = bench::monotonicNs();
    simdjson::dom::parser parser;
    parser.threaded = false;
    simdjson::dom::document_stream lines;
    if (parser.parse_many(text).get(lines))
        return 1;
    size_t count = 0;
    for (auto line : lines) {
        if (line.error())
            return 1;
        ++count;
    }
    const qint64 end = bench::monotonicNs();
    benchmark::DoNotOptimize(count);
    QFile out(QString::fromLocal8Bit(report));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QByteArray::number(double(end - loaded) / 1e6) + ' '
        + QByteArray::number(double(end - start) / 1e6));
    return 0;
}

// In a child started for it: the database in `folder` opened as the program opens it, in the
// background with the reads the program prepares. Writes to `report`, in milliseconds from the
// call: the reading alone (the file read and every record held, the figure the program's
// records_ms gives), the opening (the reading, the indexes built and the reads prepared for the
// opening: until a read no longer waits), and the whole opening (also the reads prepared after
// it, and the reads the program makes as soon as it is open).
int openInFreshProcess(const char* folder, const char* report)
{
    const qint64 start = bench::monotonicNs();
    const std::unique_ptr<LocalDatabase> database = LocalDatabase::openInBackground(
        QString::fromLocal8Bit(folder), local_search::preparedReads());
    database->opening().waitForFinished();
    const qint64 opened = bench::monotonicNs();
    database->waitUntilOpen();
    for (const DbPreparedRead& read : local_search::preparedReads()) {
        if (read.readWhenOpened)
            benchmark::DoNotOptimize(database->findPage(read.collection, read.finder));
    }
    const qint64 end = bench::monotonicNs();
    QFile out(QString::fromLocal8Bit(report));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QByteArray::number(double(database->readingNs()) / 1e6) + ' '
        + QByteArray::number(double(opened - start) / 1e6) + ' '
        + QByteArray::number(double(end - start) / 1e6));
    return 0;
}

// Signed in, a store chosen and checked in: the home grid's first paint against the bare window,
// and the time it adds to it (paint_added_ms), then the sale screen opened at once.
// sale_usable_ms: from starting the process until the sale screen can be used (its grid shows
// products and a scan of the first one's code reaches the cart or asks for its variant), also
// against the bare window's paint; sale_rss_MB: the program's own peak memory by then, against
// the file (sale_rss_per_file; floor_rss_per_file: the bare window's peak with the whole file
// beside it, as a program that mapped the file and drew a window would hold).
// Then the program once more on the same file without the token (its sign-in screen), for the
// database's opening alone (records_ms: reading the file and holding every record of it) against
// a fresh process's simdjson parse of the file (fresh_parse_ms; fresh_load_parse_ms with the
// file's reading) in the same iteration (records_ratio). The reading is only part of the opening:
// a fresh process opens the file as the program does (openInFreshProcess), and prints its reading
// (opening_reading_ms), its opening until a read no longer waits (opened_ms: with the indexes
// built and the reads prepared for the opening) and its whole opening (opening_ms: with the reads
// prepared after it and those the program makes at once), the whole against the same parse
// (opening_ratio).
// cores: how many processors the benchmark and its children could run on (`taskset`); the
// opening reads on as many threads as it may, beside the interface's thread.
void BM_StartSignedIn(benchmark::State& state, const bench::ShopSize& shop)
{
    const Home home(shop);
    const std::string report = home.dir.filePath(QStringLiteral("parse.txt")).toStdString();
    const std::string documents = QFileInfo(home.databasePath).absolutePath().toStdString();
    std::vector<double> barePaint, bareRss, paint, added, usable, usableRss, records, parse,
        loadParse, load, openingReading, opened, wholeOpening;
    int networkLoaded = 0;
    for (auto _ : state) {
        load.push_back(bench::loadAverage());
        home.writePreferences(true);
        const ProbeResult bare = probe(POS_BARE_WINDOW, home.dir.path());
        const ProbeResult app = probe(POS_PROGRAM, home.dir.path(), QStringLiteral("/pos"));
        home.writePreferences(false);
        const ProbeResult opening = probe(POS_PROGRAM, home.dir.path());
        const std::optional<std::vector<double>> fresh = bench::childFigures(
            {selfPath, "--parse-in-fresh-process", home.databasePath.toStdString(), report}, report,
            2);
        const std::optional<std::vector<double>> freshOpening = bench::childFigures(
            {selfPath, "--open-in-fresh-process", documents, report}, report, 3);
        if (bare.cost.exitCode != 0 || app.cost.exitCode != 0 || app.routeMs <= 0
            || opening.cost.exitCode != 0 || !fresh || !freshOpening) {
            // The probe ends the program with 2 when the sale screen was not usable within 30 s.
            const std::string why = "a child process failed, or the sale screen showed no "
                                    "products (exit codes: bare window "
                + std::to_string(bare.cost.exitCode) + ", program "
                + std::to_string(app.cost.exitCode) + ", opening "
                + std::to_string(opening.cost.exitCode) + ", fresh parse "
                + (fresh ? "0" : "failed") + ", fresh opening " + (freshOpening ? "0" : "failed")
                + ")";
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(app.firstPaintMs / 1e3);
        barePaint.push_back(bare.firstPaintMs);
        bareRss.push_back(bare.peakRssMb);
        paint.push_back(app.firstPaintMs);
        added.push_back(app.firstPaintMs - bare.firstPaintMs);
        usable.push_back(app.routeMs);
        usableRss.push_back(app.routeRssMb);
        records.push_back(opening.recordsMs);
        parse.push_back((*fresh)[0]);
        loadParse.push_back((*fresh)[1]);
        openingReading.push_back((*freshOpening)[0]);
        opened.push_back((*freshOpening)[1]);
        wholeOpening.push_back((*freshOpening)[2]);
        networkLoaded += app.networkLoaded ? 1 : 0;
    }
    const double fileMib = double(home.databaseBytes) / (1024.0 * 1024.0);
    state.counters["db_MB"] = double(home.databaseBytes) / 1e6;
    state.counters["first_paint_ms"] = bench::median(paint);
    state.counters["bare_paint_ms"] = bench::median(barePaint);
    state.counters["paint_ratio"] = bench::median(paint) / bench::median(barePaint);
    state.counters["paint_added_ms"] = bench::median(added);
    state.counters["sale_usable_ms"] = bench::median(usable);
    state.counters["sale_usable_ratio"] = bench::median(usable) / bench::median(barePaint);
    state.counters["sale_rss_MB"] = bench::median(usableRss);
    state.counters["bare_rss_MB"] = bench::median(bareRss);
    state.counters["sale_rss_per_file"] = bench::median(usableRss) / fileMib;
    state.counters["floor_rss_per_file"] = (bench::median(bareRss) + fileMib) / fileMib;
    state.counters["records_ms"] = bench::median(records);
    state.counters["fresh_parse_ms"] = bench::median(parse);
    state.counters["fresh_load_parse_ms"] = bench::median(loadParse);
    state.counters["records_ratio"] = bench::median(records) / bench::median(parse);
    state.counters["opening_reading_ms"] = bench::median(openingReading);
    state.counters["opened_ms"] = bench::median(opened);
    state.counters["opening_ms"] = bench::median(wholeOpening);
    state.counters["opening_ratio"] = bench::median(wholeOpening) / bench::median(parse);
    state.counters["network_at_paint"] = networkLoaded;
    state.counters["load"] = bench::median(load);
    state.counters["cores"] = bench::usableCores();
}

} // namespace

BENCHMARK(BM_StartEmptyFolder)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartDatabase30k)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartBigShop)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
// 30,000 records: 10,000 each of products, customers and orders.
BENCHMARK_CAPTURE(BM_StartSignedIn, 30k, bench::ShopSize {10'000, 10'000, 10'000})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// A catalogue of 80,000 and of 160,000 products.
BENCHMARK_CAPTURE(BM_StartSignedIn, 80k_products, bench::ShopSize {80'000, 0, 0})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartSignedIn, 160k_products, bench::ShopSize {160'000, 0, 0})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// About 200 MB: 105,600 products, 105,600 customers and 35,200 orders.
BENCHMARK_CAPTURE(BM_StartSignedIn, 200MB, bench::ShopSize {105'600, 105'600, 35'200})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--parse-in-fresh-process")
        return parseInFreshProcess(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--open-in-fresh-process")
        return openInFreshProcess(argv[2], argv[3]);
    selfPath = std::filesystem::read_symlink("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
