// The catalogue download of a store switch: the full sync of products and then customers, pages
// of 100, through the program's own object graph (HTTP client with its interceptors, answer
// readers, repositories, local database) against a back end that answers at once: the fake back
// end's pages, each built and compressed once before the clock and then served as kept
// (bench::PreparedBackend; unprepared_answers counts requests that were not, and should be 0).
//
// The back end runs in a child process forked before anything else starts, so the CPU time
// measured here (getrusage of this process: every thread of it, the UI thread and Qt's network
// thread alike, for the client and for every floor) is the client's alone. Floors, measured in
// the same run: simdjson parsing the same answer bodies, and Qt's HTTP client fetching the same
// pages with nothing done with them (the part of the client's time that is Qt's transfer, reading
// the answer and decoding its compression); transfer_ratio is the client's CPU against the
// second. least_client_ms is the same transfer with each page parsed by simdjson and appended
// whole to a file as it comes (nothing read of its records, no index, no trace), least_ratio that
// against the transfer alone. keep_ms is the floor of a client that keeps the records as the
// database keeps them: the same transfer, each page parsed and each record made into its line
// (its value's compact text under a key), the page's lines appended to a file and held in memory,
// each found by key (keep_transfer_ratio: that against the transfer alone); keep_ratio is the
// client's CPU against it, keep_faults the pages of memory the floor touched for the first time
// (it builds its lines and its map anew in each run; the heap keeps what a run frees for the next,
// as the client keeps the regions its texts and tables lie in, so neither touches pages afresh
// that a program running all day would have reused).
// A store switch clears the local copy of the store it leaves (the catalogue's drop, the
// compaction that follows) before it downloads the next store's: each download here starts from
// a cleared copy in the same way, and the clearing's own CPU is printed beside it (clear_cpu_ms;
// switch_keep_ratio: clearing and download together against the keep floor). The product and
// customer lists' sync buttons download over the kept copy of the same store instead: the
// re-sync, measured right after each switch's download (resync_cpu_ms, resync_keep_ratio).
// BM_FirstDownloadAfterStart downloads in a process of its own, as the first store switch of a
// started program does, against the later switches of the same process and against the keep
// floor measured first thing in another fresh process.
// Sizes are 1x, 4x and 16x of 1,250 products and 1,250 customers; 16x is the big shop of
// 20,000 each. load is the machine's load average over the last minute during the run.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include <httplib.h>
#include <simdjson.h>

#include "child_process.h"
#include "core/di/dependency_options.h"
#include "core/di/service_locator.h"
#include "core/http/query_string.h"
#include "core/local_db/local_database_client.h"
#include "data/di/data_layer_injection.h"
#include "data/preferences/shared_preference_helper.h"
#include "domain/params/list_params.h"
#include "domain/repositories/customer_repository.h"
#include "domain/repositories/product_repository.h"
#include "domain/repositories/store_repository.h"
#include "fixtures.h"
#include "modules/network/buffered_direct_proxies.h"
#include "platform/secret_store.h"
#include "prepared_backend.h"
#include "quiet_console.h"
#include "support/fake_backend/fake_backend.h"
#include "support/fake_device/fake_connectivity.h"

namespace {

constexpr int baseCount = 1250;
const std::vector<int> scales = {1, 4, 16};

struct Backend {
    int port = 0;
    std::string token;
    std::map<int, qint64> storeOfScale;
};

Backend& backend()
{
    static Backend instance;
    return instance;
}

// A page of a list as the program's sync asks for it.
template <class Params> std::string pagePath(const char* list, int page)
{
    Params params;
    params.page = page;
    params.perPage = 100;
    return std::string("/api/") + list + "?" + encodeQuery(params.toQuery()).toStdString();
}

// The paths of every page of both lists at a scale, as the program's sync asks for them.
std::vector<std::string> pagePaths(int scale)
{
    std::vector<std::string> paths;
    const int pages = (baseCount * scale + 99) / 100;
    for (int page = 1; page <= pages; ++page)
        paths.push_back(pagePath<GetProductsParams>("products", page));
    for (int page = 1; page <= pages; ++page)
        paths.push_back(pagePath<GetCustomersParams>("customers", page));
    return paths;
}

// Runs in the child: seeds one store per scale, prepares every page of each in front of the fake
// back end, reports the port that answers at once, the token and the stores on `out`, and serves
// until the parent goes away.
[[noreturn]] void serveBackend(int out)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    test::FakeBackend server;
    const qint64 owner
        = server.addUser(Json {{"name", "Owner"}, {"email", "owner@big.test"}}, "pw");
    const std::string token = server.issueToken(owner);
    bench::PreparedBackend prepared(server.port());
    std::string report = std::to_string(prepared.port()) + " " + token;
    for (int scale : scales) {
        std::string name = "Big Mart ";
        name += std::to_string(scale);
        const qint64 store = server.addStore(Json {{"name", name}}, owner);
        for (int i = 1; i <= baseCount * scale; ++i) {
            server.add(store, "products", bench::productAnswer(i));
            server.add(store, "customers", bench::customerAnswer(i));
        }
        prepared.prepare(pagePaths(scale),
            {{"Authorization", "Bearer " + token}, {"X-Store-ID", std::to_string(store)},
                {"Accept", "application/json"}});
        report += ' ';
        report += std::to_string(scale);
        report += ':';
        report += std::to_string(store);
    }
    report += "\n";
    if (write(out, report.data(), report.size()) != ssize_t(report.size()))
        _exit(1);
    close(out);
    for (;;)
        pause();
}

void startBackend()
{
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    if (fork() == 0) {
        close(fds[0]);
        serveBackend(fds[1]);
    }
    close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(fds[0]);
    std::vector<std::string> parts;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find_first_of(" \n", at);
        parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    Backend& b = backend();
    b.port = std::stoi(parts.at(0));
    b.token = parts.at(1);
    for (size_t i = 2; i < parts.size(); ++i) {
        const size_t colon = parts[i].find(':');
        b.storeOfScale[std::stoi(parts[i].substr(0, colon))]
            = std::stoll(parts[i].substr(colon + 1));
    }
}

QString baseUrl()
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(backend().port);
}

// The program's data layer in a temporary folder, signed in to the back end.
struct Graph {
    QTemporaryDir dir;

    Graph()
    {
        DependencyOptions& options = dependencyOptions();
        options.baseUrl = baseUrl();
        options.preferencesFile = dir.filePath(QStringLiteral("preferences.json"));
        options.databaseFolder = dir.filePath(QStringLiteral("documents"));
        options.secretStore = [] { return std::make_unique<MemorySecretStore>(); };
        options.connectivity = [] { return std::make_unique<FakeConnectivity>(); };
        auto build = DataLayerInjection::configureDataLayerInjection();
        QCoro::waitFor(build);
        auto token = locator.get<SharedPreferenceHelper>().saveAuthToken(
            QString::fromStdString(backend().token));
        QCoro::waitFor(token);
    }
    ~Graph() { locator.reset(); }

    void selectStore(qint64 id)
    {
        auto save = locator.get<SharedPreferenceHelper>().saveStore(
            StoreModel::fromJson(Json {{"id", id}, {"name", "Big Mart"}}));
        QCoro::waitFor(save);
    }
};

double processCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Pages of memory this process has touched for the first time so far (minor faults): on a
// virtual machine each costs far more than the copying it precedes.
double processFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

// The answer bodies of every page of both lists, fetched once per scale for the floor.
std::vector<std::string> fetchPages(int scale)
{
    httplib::Client client("127.0.0.1", backend().port);
    const httplib::Headers headers = {{"Authorization", "Bearer " + backend().token},
        {"X-Store-ID", std::to_string(backend().storeOfScale.at(scale))},
        {"Accept", "application/json"}};
    std::vector<std::string> bodies;
    for (const std::string& path : pagePaths(scale)) {
        auto answer = client.Get(path, headers);
        if (!answer || answer->status != 200)
            std::abort();
        bodies.push_back(answer->body);
    }
    return bodies;
}

// What a floor does with each answer besides fetching it.
enum class Floor {
    // Nothing: the answer is read whole and dropped.
    transfer,
    // Parsed, and appended whole to a file before the next page is asked for.
    least,
    // Kept as the database keeps records: parsed, each record's value made into its line
    // (compact text, under a key of its own), the lines of the page appended to a file and held
    // in memory in one block, and each record's text found by key from then on.
    keep,
};

// The lines of the records the keep floor received.
struct KeptLines {
    std::deque<std::string> blocks;
    std::map<qint64, std::string_view> records;
    qint64 lastKey = 0;

    void keepPage(const simdjson::dom::element& page, const char* store, QFile& file)
    {
        simdjson::dom::array data;
        if (page["data"].get(data))
            std::abort();
        std::string block;
        std::vector<std::pair<qint64, std::pair<size_t, size_t>>> placed;
        for (simdjson::dom::element record : data) {
            const qint64 key = ++lastKey;
            block += "{\"key\":";
            block += std::to_string(key);
            block += ",\"store\":\"";
            block += store;
            block += "\",\"value\":";
            const size_t at = block.size();
            block += simdjson::minify(record);
            placed.push_back({key, {at, block.size() - at}});
            block += "}\n";
        }
        if (file.write(block.data(), qint64(block.size())) != qint64(block.size()))
            std::abort();
        const std::string& held = blocks.emplace_back(std::move(block));
        for (const auto& [key, where] : placed)
            records.emplace_hint(
                records.end(), key, std::string_view(held).substr(where.first, where.second));
    }
};

// Qt's HTTP client fetching every page as the program's transport does (the same headers and
// proxy look-up, the compression Qt asks for and decodes), each answer read whole and then
// handled as `floor` says, in the file `pages` when it writes one. Gives its CPU time, and the
// pages of memory it touched for the first time in `faults` when asked.
double qtTransferFloorMs(int scale, Floor floor = Floor::transfer,
    const QTemporaryDir* folder = nullptr, double* faults = nullptr)
{
    const bool keepPages = floor != Floor::transfer;
    KeptLines kept;
    QNetworkAccessManager manager;
    manager.setProxyFactory(new BufferedDirectProxies);
    const QByteArray base = QStringLiteral("http://127.0.0.1:%1").arg(backend().port).toLatin1();
    const QByteArray token = QByteArray::fromStdString("Bearer " + backend().token);
    const QByteArray store = QByteArray::number(backend().storeOfScale.at(scale));
    const std::vector<std::string> paths = pagePaths(scale);
    QFile pages;
    simdjson::dom::parser parser;
    if (keepPages) {
        pages.setFileName(folder->filePath(QStringLiteral("pages.txt")));
        if (!pages.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            std::abort();
    }
    const double faultsStart = processFaults();
    const double start = processCpuMs();
    for (const std::string& path : paths) {
        QNetworkRequest request(QUrl::fromEncoded(base + QByteArray::fromStdString(path)));
        request.setRawHeader("Authorization", token);
        request.setRawHeader("X-Store-ID", store);
        request.setRawHeader("Accept", "application/json");
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError || body.isEmpty())
            std::abort();
        if (keepPages) {
            simdjson::dom::element element;
            if (parser.parse(body.constData(), size_t(body.size())).get(element))
                std::abort();
            if (floor == Floor::keep)
                kept.keepPage(
                    element, path.find("/api/products") == 0 ? "products" : "customers", pages);
            else if (pages.write(body) != body.size())
                std::abort();
        }
        delete reply;
    }
    const double spent = processCpuMs() - start;
    if (faults)
        *faults = processFaults() - faultsStart;
    benchmark::DoNotOptimize(kept.records.size());
    return spent;
}

double simdjsonFloorMs(const std::vector<std::string>& bodies, size_t* bytes)
{
    simdjson::dom::parser parser;
    *bytes = 0;
    const double start = processCpuMs();
    for (const std::string& body : bodies) {
        simdjson::dom::element element;
        if (parser.parse(body).get(element))
            std::abort();
        benchmark::DoNotOptimize(element);
        *bytes += body.size();
    }
    return processCpuMs() - start;
}

struct Download {
    double cpuMs = 0;
    double wallMs = 0;
    double faults = 0;
};

// What a store switch does before its download: the local copy of the store it leaves goes.
// Gives its CPU time.
double clearLocalCopy()
{
    const double start = processCpuMs();
    auto clear = locator.get<StoreRepository>().clearLocalData();
    QCoro::waitFor(clear);
    return processCpuMs() - start;
}

// The catalogue download of a store switch, through the program's graph.
Download downloadCatalogue()
{
    Download download;
    const double faultsStart = processFaults();
    const double cpuStart = processCpuMs();
    const qint64 wallStart = bench::monotonicNs();
    {
        bench::QuietConsole quiet;
        auto syncProducts = locator.get<ProductRepository>().syncProducts();
        QCoro::waitFor(syncProducts);
        auto syncCustomers = locator.get<CustomerRepository>().syncCustomers();
        QCoro::waitFor(syncCustomers);
    }
    download.cpuMs = processCpuMs() - cpuStart;
    download.wallMs = double(bench::monotonicNs() - wallStart) / 1e6;
    download.faults = processFaults() - faultsStart;
    return download;
}

// How many requests since the pages were prepared the back end could not answer at once.
double unpreparedAnswers()
{
    httplib::Client client("127.0.0.1", backend().port);
    const httplib::Result answer = client.Get("/bench/unprepared");
    return answer && answer->status == 200 ? std::stod(answer->body) : -1;
}

// The heap keeps the memory freed at its top and its large blocks for later use: by default it
// hands them back to the kernel as soon as they are freed, or not, as the last few blocks freed
// happen to lie, and the floor measured after it touched 25 to 450 pages afresh.
void keepFreedHeapMemory()
{
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

void BM_StoreSwitchDownload(benchmark::State& state)
{
    keepFreedHeapMemory();
    const int scale = int(state.range(0));
    Graph graph;
    graph.selectStore(backend().storeOfScale.at(scale));
    std::vector<double> cpu, wall, floor, transfer, least, keep, keepFaults, faults, clear, resync,
        load;
    const QTemporaryDir pagesFolder;
    size_t bytes = 0;
    const std::vector<std::string> bodies = fetchPages(scale);
    const double unpreparedBefore = unpreparedAnswers();
    const auto stored = [] {
        auto& database = locator.get<LocalDatabaseClient>().database();
        return std::pair(
            database.count("products", std::nullopt), database.count("customers", std::nullopt));
    };
    const std::pair<qint64, qint64> expected(baseCount * scale, baseCount * scale);
    // The keep floor is measured before any download: a download's database gives the memory
    // it lets go of back to the kernel, and a floor measured after it would touch that afresh.
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
        double keepFaultsNow = 0;
        keep.push_back(qtTransferFloorMs(scale, Floor::keep, &pagesFolder, &keepFaultsNow));
        keepFaults.push_back(keepFaultsNow);
    }
    bool complete = true;
    for (auto _ : state) {
        load.push_back(bench::loadAverage());
        floor.push_back(simdjsonFloorMs(bodies, &bytes));
        transfer.push_back(qtTransferFloorMs(scale));
        least.push_back(qtTransferFloorMs(scale, Floor::least, &pagesFolder));
        clear.push_back(clearLocalCopy());
        const Download download = downloadCatalogue();
        complete = complete && stored() == expected;
        wall.push_back(download.wallMs);
        cpu.push_back(download.cpuMs);
        faults.push_back(download.faults);
        state.SetIterationTime(download.cpuMs / 1e3);
        resync.push_back(downloadCatalogue().cpuMs);
        complete = complete && stored() == expected;
    }
    if (!complete)
        state.SkipWithError("a download did not store every record");
    const double keepMs = bench::median(keep);
    state.counters["records"] = double(2 * baseCount * scale);
    state.counters["client_cpu_ms"] = bench::median(cpu);
    state.counters["wall_ms"] = bench::median(wall);
    state.counters["simdjson_ms"] = bench::median(floor);
    state.counters["ratio"] = bench::median(cpu) / bench::median(floor);
    state.counters["qt_transfer_ms"] = bench::median(transfer);
    state.counters["beyond_transfer_ms"] = bench::median(cpu) - bench::median(transfer);
    state.counters["transfer_ratio"] = bench::median(cpu) / bench::median(transfer);
    state.counters["least_client_ms"] = bench::median(least);
    state.counters["least_ratio"] = bench::median(least) / bench::median(transfer);
    state.counters["keep_ms"] = keepMs;
    state.counters["keep_transfer_ratio"] = keepMs / bench::median(transfer);
    state.counters["keep_ratio"] = bench::median(cpu) / keepMs;
    state.counters["clear_cpu_ms"] = bench::median(clear);
    state.counters["switch_keep_ratio"] = (bench::median(clear) + bench::median(cpu)) / keepMs;
    state.counters["resync_cpu_ms"] = bench::median(resync);
    state.counters["resync_keep_ratio"] = bench::median(resync) / keepMs;
    state.counters["cpu_us_per_record"] = bench::median(cpu) * 1e3 / (2.0 * baseCount * scale);
    state.counters["client_faults"] = bench::median(faults);
    state.counters["keep_faults"] = bench::median(keepFaults);
    state.counters["pages_MB"] = double(bytes) / 1e6;
    state.counters["unprepared_answers"] = unpreparedAnswers() - unpreparedBefore;
    state.counters["load"] = bench::median(load);
    state.counters["cores"] = bench::usableCores();
}

} // namespace

BENCHMARK(BM_StoreSwitchDownload)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

namespace {

std::string selfPath;
constexpr int laterDownloads = 3;

// The parent's back end and the store of the scale, as a child is told them: port, token, scale
// and store in argv[2] to argv[5]. Gives the scale.
int takeBackend(char** argv)
{
    Backend& b = backend();
    b.port = std::stoi(argv[2]);
    b.token = argv[3];
    const int scale = std::stoi(argv[4]);
    b.storeOfScale[scale] = std::stoll(argv[5]);
    return scale;
}

bool writeFigures(const char* report, const std::vector<double>& figures)
{
    QFile out(QString::fromLocal8Bit(report));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    for (double figure : figures)
        text += QByteArray::number(figure, 'f', 3) + ' ';
    return out.write(text) == text.size();
}

// In a child started for it, against the parent's back end: the program's graph made afresh,
// then the catalogue downloaded as the first store switch of a started program does, and again
// as later ones do (each after clearing the copy of the store it leaves). Writes the CPU time and
// fresh pages of the first download and the median of the later ones to `report`.
int downloadInFreshProcess(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int scale = takeBackend(argv);
    Graph graph;
    graph.selectStore(backend().storeOfScale.at(scale));
    const Download first = downloadCatalogue();
    std::vector<double> cpu, faults;
    for (int i = 0; i < laterDownloads; ++i) {
        clearLocalCopy();
        const Download later = downloadCatalogue();
        cpu.push_back(later.cpuMs);
        faults.push_back(later.faults);
    }
    auto& database = locator.get<LocalDatabaseClient>().database();
    if (database.count("products", std::nullopt) != baseCount * scale
        || database.count("customers", std::nullopt) != baseCount * scale)
        return 1;
    return writeFigures(
               argv[6], {first.cpuMs, bench::median(cpu), first.faults, bench::median(faults)})
        ? 0
        : 1;
}

// In a child started for it: the keep floor as the first thing a process does, with the pages it
// touches for the first time. Writes its CPU time and those pages to `report`.
int keepFloorInFreshProcess(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int scale = takeBackend(argv);
    const QTemporaryDir folder;
    double faults = 0;
    const double cpuMs = qtTransferFloorMs(scale, Floor::keep, &folder, &faults);
    return writeFigures(argv[6], {cpuMs, faults}) ? 0 : 1;
}

// The figures a child started with `mode` writes, or nothing when it failed.
std::optional<std::vector<double>> freshProcessFigures(
    const char* mode, int scale, const std::string& report, size_t count)
{
    return bench::childFigures(
        {selfPath, mode, std::to_string(backend().port), backend().token, std::to_string(scale),
            std::to_string(backend().storeOfScale.at(scale)), report},
        report, count);
}

// The first store switch of a started program against the later ones: each iteration a process
// of its own that downloads the catalogue once as its first exchange with the back end and then
// again (first_cpu_ms against later_cpu_ms; the aim: ratio at most 1.25 at any load), with the
// pages each touched for the first time (first_faults, later_faults); and beside it the keep
// floor as the first work of another fresh process (fresh_keep_ms, with its fresh pages
// fresh_keep_faults; first_keep_ratio, the aim: at most 1.2).
void BM_FirstDownloadAfterStart(benchmark::State& state)
{
    const int scale = int(state.range(0));
    const QTemporaryDir folder;
    const std::string report = folder.filePath(QStringLiteral("download.txt")).toStdString();
    std::vector<double> first, later, firstFaults, laterFaults, keep, keepFaults, load;
    for (auto _ : state) {
        load.push_back(bench::loadAverage());
        const std::optional<std::vector<double>> floor
            = freshProcessFigures("--keep-floor-in-fresh-process", scale, report, 2);
        const std::optional<std::vector<double>> figures
            = freshProcessFigures("--download-in-fresh-process", scale, report, 4);
        if (!figures || !floor) {
            state.SkipWithError("the child could not download the catalogue");
            return;
        }
        first.push_back((*figures)[0]);
        later.push_back((*figures)[1]);
        firstFaults.push_back((*figures)[2]);
        laterFaults.push_back((*figures)[3]);
        keep.push_back((*floor)[0]);
        keepFaults.push_back((*floor)[1]);
        state.SetIterationTime(first.back() / 1e3);
    }
    state.counters["first_cpu_ms"] = bench::median(first);
    state.counters["later_cpu_ms"] = bench::median(later);
    state.counters["ratio"] = bench::median(first) / bench::median(later);
    state.counters["first_faults"] = bench::median(firstFaults);
    state.counters["later_faults"] = bench::median(laterFaults);
    state.counters["fresh_keep_ms"] = bench::median(keep);
    state.counters["fresh_keep_faults"] = bench::median(keepFaults);
    state.counters["first_keep_ratio"] = bench::median(first) / bench::median(keep);
    state.counters["load"] = bench::median(load);
    state.counters["cores"] = bench::usableCores();
}

} // namespace

BENCHMARK(BM_FirstDownloadAfterStart)
    ->Arg(16)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 7 && std::string(argv[1]) == "--download-in-fresh-process")
        return downloadInFreshProcess(argc, argv);
    if (argc == 7 && std::string(argv[1]) == "--keep-floor-in-fresh-process")
        return keepFloorInFreshProcess(argc, argv);
    selfPath = std::filesystem::read_symlink("/proc/self/exe").string();
    // Before any thread exists: the back end's process must not inherit one.
    startBackend();
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
