// The start-up benchmark's program (the program with the start-up probe) started as the
// benchmark starts it. On an empty documents folder its first screen is painted without Qt
// Network, although the network module is beside it. Signed in, with a store chosen and products
// kept, the sale screen opened right after the first paint shows them, and a scan of the first
// one's code puts it into the cart (what the benchmark times as the sale screen being usable).
// The program a shop runs, started the same way, obeys none of it.
#if defined(POS_PROGRAM) && defined(POS_PROBE_PROGRAM)

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <time.h>

#include "core/json/json.h"
#include "core/local_db/local_database.h"
#include "data/preferences/preference_store.h"
#include "domain/entities/product.h"
#include "domain/entities/store.h"
#include "support/permission_names.h"

namespace {

// The environment the start-up benchmark starts a program in, writing what the probe measures to
// `out`.
QProcessEnvironment probeEnvironment(
    const QString& home, const QString& platform, const QString& route, const QString& out)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // No session bus: the token stays in the program's memory, never in this machine's keychain.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());
    if (!route.isEmpty())
        environment.insert(QStringLiteral("POS_STARTUP_ROUTE"), route);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("POS_STARTUP_PROBE"), out);
    environment.insert(QStringLiteral("POS_SPAWN_NS"),
        QString::number(qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec));
    return environment;
}

// What the start-up probe wrote to `out`, by name.
std::map<QByteArray, double> probeFigures(const QString& out)
{
    std::map<QByteArray, double> values;
    QFile file(out);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                values[parts[0]] = parts[1].toDouble();
        }
    }
    return values;
}

// Starts the program with the probe and gives what the probe wrote, by name.
std::map<QByteArray, double> startOnce(const QString& home,
    const QString& platform = QStringLiteral("offscreen"), const QString& route = {})
{
    const QString out = QDir(home).filePath(QStringLiteral("probe.txt"));
    QProcess program;
    program.setProcessEnvironment(probeEnvironment(home, platform, route, out));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(POS_PROBE_PROGRAM), {});
    EXPECT_TRUE(program.waitForFinished(120'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    return probeFigures(out);
}

TEST(FirstPaint, EmptyFolderPaintsWithoutQtNetwork)
{
    const QString programFolder = QFileInfo(QStringLiteral(POS_PROGRAM)).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("pos_network.so"))))
        << "the network module is not beside the program";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    const std::map<QByteArray, double> probe = startOnce(home.path());
    ASSERT_TRUE(probe.contains("first_paint_ms")) << "the program did not paint";
    ASSERT_TRUE(probe.contains("network_loaded"));
    EXPECT_EQ(probe.at("network_loaded"), 0) << "Qt Network was loaded before the first paint";
}

// A home folder of an owner who signed in, chose "Big Mart" and checked in, with three products
// kept in the local database, and a screen of 1920 x 1080 for the offscreen platform; gives the
// platform's name with that screen.
QString writeSignedInHome(const QString& home)
{
    QString lines = QStringLiteral("{\"version\":1,\"svl_db\":1}\n");
    for (int i = 1; i <= 3; ++i) {
        const Json answer {{"id", i},
            {"uuid", "7d1c0a52-0000-4000-8000-00000000000" + std::to_string(i)},
            {"name", "Tea " + std::to_string(i)}, {"barcode", "885000" + std::to_string(i)},
            {"price", 2.5}, {"cost", 1.0}, {"quantity", 50.0}, {"status", 1}, {"type", 1},
            {"store_id", 7}, {"user_id", 3}, {"variants", Json::array()}};
        lines += QStringLiteral("{\"key\":%1,\"store\":\"products\",\"value\":%2}\n")
                     .arg(i)
                     .arg(QString::fromStdString(Product::fromJson(answer).toJson().dump()));
    }
    const QString documents = QDir(home).filePath(QStringLiteral("Documents"));
    QDir().mkpath(documents);
    QFile database(QDir(documents).filePath(QString::fromLatin1(LocalDatabase::fileName)));
    EXPECT_TRUE(database.open(QIODevice::WriteOnly));
    database.write(lines.toUtf8());
    database.close();

    PreferenceStore preferences(QDir(home).filePath(
        QStringLiteral(".local/share/sarvelinto/sarvelinto_pos/preferences.json")));
    Json permissions = Json::array();
    for (size_t i = 0; i < test::permissionNames.size(); ++i)
        permissions.push_back(Json {{"id", i + 1}, {"name", test::permissionNames[i]}});
    const Json store {{"id", 7}, {"name", "Big Mart"}, {"store_type", "mart"},
        {"role", {{"id", 1}, {"name", "owner"}, {"permissions", permissions}}},
        {"permissions", permissions}};
    preferences.setString(QStringLiteral("authToken"), QStringLiteral("test-token"));
    preferences.setBool(QStringLiteral("isLoggedIn"), true);
    preferences.setString(QStringLiteral("current_language"), QStringLiteral("en"));
    preferences.setString(
        QStringLiteral("user"), QString::fromStdString(Json {{"id", 3}, {"name", "Owner"}}.dump()));
    preferences.setString(QStringLiteral("store"),
        QString::fromStdString(StoreModel::fromJson(store).toJson().dump()));
    preferences.setBool(QStringLiteral("check_in"), true);

    const QString screens = QDir(home).filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens": [{"name": "counter", "x": 0, "y": 0, "width": 1920,
        "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    return QStringLiteral("offscreen:configfile=") + screens;
}

TEST(FirstPaint, SignedInStartOpensASaleScreenThatTakesAScan)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString platform = writeSignedInHome(home.path());

    // The probe ends the program with 2 when the sale screen is not usable within 30 s.
    const std::map<QByteArray, double> probe
        = startOnce(home.path(), platform, QStringLiteral("/pos"));
    ASSERT_TRUE(probe.contains("first_paint_ms")) << "the program did not paint";
    ASSERT_TRUE(probe.contains("route_ms"))
        << "the sale screen showed no products, or a scan of one did not reach the cart";
    EXPECT_GE(probe.at("route_ms"), probe.at("first_paint_ms"));
}

// The files of this build (the program, its libraries, its modules) mapped into a running
// process.
QStringList mappedBuildFiles(qint64 pid, const QString& buildFolder)
{
    QStringList files;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString file = QString::fromLocal8Bit(line.mid(slash));
        if (file.startsWith(buildFolder + u'/') && !files.contains(file))
            files << file;
    }
    return files;
}

// The program a shop runs, given the start-up probe's variables, writes nothing where the probe
// would, does not end on its own once painted (the probe ends its program) and holds no code that
// reads them. The program with the probe, started the same way just before, shows what the
// variables would do and how long that takes: the shop's program is watched for twice as long.
TEST(ShopProgram, IgnoresTheStartupProbesVariables)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString platform = writeSignedInHome(home.path());
    const QString route = QStringLiteral("/pos");

    QElapsedTimer probed;
    probed.start();
    const std::map<QByteArray, double> control = startOnce(home.path(), platform, route);
    const qint64 probedMs = probed.elapsed();
    ASSERT_TRUE(control.contains("route_ms"))
        << "the program with the probe did not open the route";

    // The same home again: the start above took the token out of the preferences.
    writeSignedInHome(home.path());
    const QString out = QDir(home.path()).filePath(QStringLiteral("shop_probe.txt"));
    QProcess shop;
    shop.setProcessEnvironment(probeEnvironment(home.path(), platform, route, out));
    shop.setProcessChannelMode(QProcess::ForwardedChannels);
    shop.start(QStringLiteral(POS_PROGRAM), {});
    ASSERT_TRUE(shop.waitForStarted(30'000));
    const bool ended = shop.waitForFinished(int(std::max<qint64>(2 * probedMs, 3'000)));
    const QString buildFolder
        = QFileInfo(QFileInfo(QStringLiteral(POS_PROGRAM)).absolutePath()).absolutePath();
    const QStringList mapped
        = ended ? QStringList() : mappedBuildFiles(shop.processId(), buildFolder);
    if (!ended) {
        shop.kill();
        shop.waitForFinished(30'000);
    }

    EXPECT_FALSE(ended) << "the program ended on its own, as the probe ends it";
    EXPECT_FALSE(QFileInfo::exists(out)) << "the program wrote the probe's figures";
    const QString program = QFileInfo(QStringLiteral(POS_PROGRAM)).canonicalFilePath();
    EXPECT_TRUE(std::any_of(mapped.begin(), mapped.end(), [&](const QString& file) {
        return QFileInfo(file).canonicalFilePath() == program;
    })) << "the program's own file was not found among its mappings";
    for (const QString& file : mapped) {
        QFile binary(file);
        ASSERT_TRUE(binary.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray bytes = binary.readAll();
        for (const char* name : {"POS_STARTUP_PROBE", "POS_STARTUP_ROUTE", "POS_SPAWN_NS"})
            EXPECT_FALSE(bytes.contains(name)) << file.toStdString() << " reads " << name;
    }
}

} // namespace

#endif
