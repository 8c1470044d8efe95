// The program started as the start-up benchmark starts it. On an empty documents folder its
// first screen is painted without Qt Network, although the network module is beside it. Signed
// in, with a store chosen and products kept, the sale screen opened right after the first paint
// shows them, and a scan of the first one's code puts it into the cart (what the benchmark
// times as the sale screen being usable).
#ifdef POS_PROGRAM

#include <gtest/gtest.h>

#include <map>

#include <QDir>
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

// What the start-up probe wrote, by name.
std::map<QByteArray, double> startOnce(const QString& home,
    const QString& platform = QStringLiteral("offscreen"), const QString& route = {})
{
    const QString out = QDir(home).filePath(QStringLiteral("probe.txt"));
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
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(POS_PROGRAM), {});
    EXPECT_TRUE(program.waitForFinished(120'000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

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

} // namespace

#endif
