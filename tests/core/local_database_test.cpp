#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include "core/local_db/local_database_client.h"
#include "core/local_db/local_database_error.h"
#include "support/await.h"

namespace {

const QByteArray metaLine = "{\"version\":1,\"svl_db\":1}\n";

// The records in the order a stable sort by `orders` of their stored values gives: what a find
// with those sort orders must answer.
std::vector<DbRecord> sortedAsStored(
    std::vector<DbRecord> records, const std::vector<DbSortOrder>& orders)
{
    std::stable_sort(records.begin(), records.end(), [&](const DbRecord& a, const DbRecord& b) {
        for (const DbSortOrder& order : orders) {
            const int c
                = compareDbValues(dbMember(a.value, order.member), dbMember(b.value, order.member));
            if (c != 0)
                return order.ascending ? c < 0 : c > 0;
        }
        return false;
    });
    return records;
}

class LocalDatabaseTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("svl_pos.db")); }
    QString tempPath() const { return m_dir.filePath(QStringLiteral("~svl_pos.db")); }

    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void writeFile(const QString& filePath, const QByteArray& bytes)
    {
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    LocalDatabaseClient& open()
    {
        m_client.reset();
        m_client = test::await(LocalDatabaseClient::provideDatabase(m_dir.path()));
        return *m_client;
    }

    // Returns at once; the database is read on a thread of its own.
    LocalDatabaseClient& openInBackground()
    {
        m_client.reset();
        m_client = LocalDatabaseClient::openInBackground(m_dir.path());
        return *m_client;
    }

    void close() { m_client.reset(); }

    // The records of a collection as "key:value" texts, in key order.
    std::vector<std::string> records(const char* collection)
    {
        std::vector<std::string> out;
        for (const DbRecord& r : test::await(m_client->collection(collection).find()))
            out.push_back(std::to_string(r.key) + ":" + r.value.dump());
        return out;
    }

    QStringList damagedCopies() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("svl_pos.db.damaged-*")}, QDir::Files);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<LocalDatabaseClient> m_client;
};

Json object(std::string_view text)
{
    return json::parse(text);
}

TEST_F(LocalDatabaseTest, NewInstallWritesOnlyTheMetaLine)
{
    open();
    EXPECT_EQ(fileBytes(), metaLine);
    close();
    open();
    EXPECT_EQ(fileBytes(), metaLine);
}

TEST_F(LocalDatabaseTest, InsertAndSixUpdatesOfOneRecordCompactToTwoLines)
{
    DbCollection products = open().collection("products");
    const qint64 key = test::await(products.add(object(R"({"uuid":"u1","name":"Tea","rev":0})")));
    EXPECT_EQ(key, 1);
    EXPECT_EQ(fileBytes(),
        metaLine + R"({"key":1,"store":"products","value":{"uuid":"u1","name":"Tea","rev":0}})"
            + "\n");

    const DbFilter byUuid = DbFilter::equals("uuid", "u1");
    for (int rev = 1; rev <= 5; ++rev)
        EXPECT_EQ(test::await(products.update(Json {{"rev", rev}}, byUuid)), 1);
    EXPECT_EQ(fileBytes().count('\n'), 7);
    EXPECT_EQ(m_client->database().obsoleteCount(), 5);

    // The sixth update makes six of eight lines obsolete: the file is rewritten.
    test::await(products.update(Json {{"rev", 6}, {"price", 2.0}}, byUuid));
    EXPECT_EQ(fileBytes(),
        metaLine
            + R"({"key":1,"store":"products","value":{"uuid":"u1","name":"Tea","rev":6,"price":2.0}})"
            + "\n");
    EXPECT_EQ(m_client->database().lineCount(), 2);
    EXPECT_EQ(m_client->database().obsoleteCount(), 0);

    close();
    open();
    EXPECT_EQ(records("products"),
        std::vector<std::string> {R"(1:{"uuid":"u1","name":"Tea","rev":6,"price":2.0})"});
}

TEST_F(LocalDatabaseTest, DeletionsAndDropAppendDeletionLinesAndKeysFollowTheFile)
{
    DbCollection customers = open().collection("customers");
    for (const char* uuid : {"a", "b", "c", "d"})
        test::await(customers.add(Json {{"uuid", uuid}}));
    EXPECT_EQ(test::await(customers.remove(DbFilter::equals("uuid", "d"))), 1);
    EXPECT_TRUE(fileBytes().endsWith(R"({"key":4,"deleted":true,"store":"customers"})"
                                     "\n"));

    // Keys of deleted records still count as held after a reopen.
    close();
    customers = open().collection("customers");
    EXPECT_EQ(test::await(customers.add(Json {{"uuid", "e"}})), 5);

    const QByteArray before = fileBytes();
    test::await(customers.drop());
    EXPECT_EQ(fileBytes(),
        before
            + R"({"key":1,"deleted":true,"store":"customers"})"
              "\n"
              R"({"key":2,"deleted":true,"store":"customers"})"
              "\n"
              R"({"key":3,"deleted":true,"store":"customers"})"
              "\n"
              R"({"key":5,"deleted":true,"store":"customers"})"
              "\n");
    EXPECT_EQ(test::await(customers.count()), 0);
    // A dropped collection starts afresh within the run.
    EXPECT_EQ(test::await(customers.add(Json {{"uuid", "f"}})), 1);

    // Writes that change nothing append nothing.
    const QByteArray after = fileBytes();
    EXPECT_EQ(test::await(customers.remove(DbFilter::equals("uuid", "zzz"))), 0);
    EXPECT_EQ(test::await(customers.update(Json {{"x", 1}}, DbFilter::equals("uuid", "zzz"))), 0);
    test::await(m_client->collection("tables").drop());
    EXPECT_EQ(fileBytes(), after);
}

TEST_F(LocalDatabaseTest, UpdateMergesTopLevelMembersIntoEveryMatch)
{
    DbCollection orders = open().collection("orders");
    test::await(orders.add(object(R"({"uuid":"x","status":"A","items":[1,2],"note":"keep"})")));
    test::await(orders.add(object(R"({"uuid":"x","status":"B"})")));
    test::await(orders.add(object(R"({"uuid":"y","status":"C"})")));

    EXPECT_EQ(test::await(orders.update(object(R"({"status":"P","items":[3],"extra":null})"),
                  DbFilter::equals("uuid", "x"))),
        2);
    close();
    open();
    EXPECT_EQ(records("orders"),
        (std::vector<std::string> {
            R"(1:{"uuid":"x","status":"P","items":[3],"note":"keep","extra":null})",
            R"(2:{"uuid":"x","status":"P","items":[3],"extra":null})",
            R"(3:{"uuid":"y","status":"C"})",
        }));
}

struct OpenCase {
    const char* name;
    QByteArray file; // nullptr: no database file
    QByteArray temp; // nullptr: no left-over temporary file
    std::vector<std::string> expected; // records of "products" after opening
    QByteArray bytesAfter; // the database file after opening
    bool keepsDamagedCopy;
};

TEST_F(LocalDatabaseTest, OpeningRepairsWhatAnInterruptedRunLeftBehind)
{
    const QByteArray one = R"({"key":1,"store":"products","value":{"n":1}})"
                           "\n";
    const QByteArray two = R"({"key":2,"store":"products","value":{"n":2}})"
                           "\n";
    const std::vector<std::string> both {R"(1:{"n":1})", R"(2:{"n":2})"};
    const std::vector<OpenCase> cases {
        {"torn last line", metaLine + one + two + R"({"key":3,"store":"produ)", {}, both,
            metaLine + one + two, false},
        {"last line without its line feed", metaLine + one + two.chopped(1), {}, both,
            metaLine + one + two, false},
        {"left-over temporary file alone", {}, metaLine + one + two, both, metaLine + one + two,
            false},
        {"temporary file beside the database", metaLine + one, metaLine + one + two,
            {R"(1:{"n":1})"}, metaLine + one, false},
        {"meta line missing: the records are kept", one + two, {}, both, metaLine + one + two,
            true},
        {"damaged meta line", "{\"versi\n" + one + two, {}, both, metaLine + one + two, true},
        {"byte-order mark before the meta line", "\xEF\xBB\xBF" + metaLine + one + two, {}, both,
            metaLine + one + two, false},
        {"record value that is not an object",
            metaLine + one + R"({"key":3,"store":"products","value":[1,2]})" + "\n" + two, {}, both,
            metaLine + one + two, true},
        {"key too large to count on from",
            metaLine + one + R"({"key":9223372036854775807,"store":"products","value":{}})" + "\n"
                + two,
            {}, both, metaLine + one + two, true},
        {"empty file", "", {}, {}, metaLine, false},
        {"unreadable line in the middle", metaLine + one + "garbage\n" + two, {}, both,
            metaLine + one + two, true},
        {"line without key or version", metaLine + one + "{\"x\":1}\n" + two, {}, both,
            metaLine + one + two, true},
        {"record line without value", metaLine + one + "{\"key\":5,\"store\":\"products\"}\n" + two,
            {}, both, metaLine + one + two, true},
        {"CR LF and CR line ends", "{\"version\":1}\r\n" + one.chopped(1) + "\r" + two, {}, both,
            "{\"version\":1}\r\n" + one.chopped(1) + "\r" + two, false},
        {"deleted and superseded lines",
            metaLine + one + two
                + R"({"key":1,"deleted":true,"store":"products"})"
                  "\n"
                + R"({"key":2,"store":"products","value":{"n":22}})"
                  "\n",
            {}, {R"(2:{"n":22})"},
            metaLine + one + two
                + R"({"key":1,"deleted":true,"store":"products"})"
                  "\n"
                + R"({"key":2,"store":"products","value":{"n":22}})"
                  "\n",
            false},
    };
    for (const bool background : {false, true})
        for (const OpenCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (background ? ", opened in the background" : ""));
            close();
            for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
                QFile::remove(m_dir.filePath(name));
            if (!c.file.isNull())
                writeFile(path(), c.file);
            if (!c.temp.isNull())
                writeFile(tempPath(), c.temp);

            background ? openInBackground() : open();
            EXPECT_EQ(records("products"), c.expected);
            EXPECT_EQ(fileBytes(), c.bytesAfter);
            EXPECT_FALSE(QFile::exists(tempPath()));
            EXPECT_EQ(damagedCopies().size(), c.keepsDamagedCopy ? 1 : 0);
            if (c.keepsDamagedCopy) {
                QFile copy(m_dir.filePath(damagedCopies().first()));
                ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
                EXPECT_EQ(copy.readAll(), c.file);
            }
            // The repaired file takes appends on lines of their own.
            test::await(m_client->collection("products").add(Json {{"n", 9}}));
            close();
            open();
            EXPECT_EQ(records("products").size(), c.expected.size() + 1);
        }
}

// A download replacing a collection stops wherever the program is killed: the next opening finds
// the copy from before it or the downloaded one, whole, never both and never part of either,
// and leaves the other collections and the download's mark alone or gone respectively.
TEST_F(LocalDatabaseTest, AnOpeningAfterAStoppedDownloadHoldsTheOldCopyOrTheNewOneWhole)
{
    LocalDatabaseClient& client = open();
    DbCollection products = client.collection("products");
    for (int n = 1; n <= 3; ++n)
        test::await(products.add(Json {{"old", n}}));
    test::await(client.collection("orders").add(Json {{"order", 1}}));
    const std::vector<std::string> oldCopy {R"(1:{"old":1})", R"(2:{"old":2})", R"(3:{"old":3})"};
    const std::vector<std::string> newCopy {R"(4:{"new":1})", R"(5:{"new":2})", R"(6:{"new":3})"};

    // The file as a kill would leave it at each step.
    std::vector<std::pair<const char*, QByteArray>> stops;
    const qint64 mark = test::await(products.beginDownload());
    stops.emplace_back("begun", fileBytes());
    std::vector<Json> firstBatch {Json {{"new", 1}}, Json {{"new", 2}}};
    test::await(products.addAllDownloaded(mark, std::move(firstBatch)));
    stops.emplace_back("one batch stored", fileBytes());
    std::vector<json::WrittenObject> secondBatch(1);
    secondBatch[0].text = R"({"new":3})";
    test::await(products.addAllDownloaded(mark, std::move(secondBatch)));
    const QByteArray whole = fileBytes();
    stops.emplace_back("every batch stored", whole);
    // The end noted the download whole, and the copy before it had not gone yet.
    stops.emplace_back("whole, old copy not yet removed",
        whole
            + R"({"key":1,"store":"unfinished_downloads","value":{"collection":"products",)"
              R"("keys":[[4,6]],"whole":true}})"
              "\n");
    test::await(products.endDownload(mark, true));
    stops.emplace_back("ended", fileBytes());
    EXPECT_EQ(records("products"), newCopy);
    EXPECT_TRUE(records(LocalDatabase::downloadMarks).empty());

    const std::map<std::string, std::vector<std::string>> expected {{"begun", oldCopy},
        {"one batch stored", oldCopy}, {"every batch stored", oldCopy},
        {"whole, old copy not yet removed", newCopy}, {"ended", newCopy}};
    for (const auto& [name, file] : stops) {
        SCOPED_TRACE(name);
        close();
        writeFile(path(), file);
        open();
        EXPECT_EQ(records("products"), expected.at(name));
        EXPECT_EQ(records("orders").size(), 1u);
        EXPECT_TRUE(records(LocalDatabase::downloadMarks).empty());
        // What the opening finished is in the file: a second opening finds the same.
        close();
        open();
        EXPECT_EQ(records("products"), expected.at(name));
    }

    // A download taken back leaves the copy before it.
    const qint64 again = test::await(m_client->collection("products").beginDownload());
    std::vector<Json> batch {Json {{"newer", 1}}};
    test::await(m_client->collection("products").addAllDownloaded(again, std::move(batch)));
    test::await(m_client->collection("products").endDownload(again, false));
    EXPECT_EQ(records("products"), newCopy);
    close();
    open();
    EXPECT_EQ(records("products"), newCopy);
}

// A last line cut short is dropped, and the log says so.
TEST_F(LocalDatabaseTest, ALastLineCutShortIsLogged)
{
    writeFile(path(),
        metaLine + R"({"key":1,"store":"products","value":{"n":1}})" + "\n"
            + R"({"key":2,"store":"produ)");
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });
    open();
    qInstallMessageHandler(previous);
    EXPECT_EQ(records("products").size(), 1u);
    EXPECT_TRUE(logged.join(u'\n').contains(QStringLiteral("cut short")))
        << logged.join(u'\n').toStdString();
}

TEST_F(LocalDatabaseTest, ACollectionWhoseKeysCannotGrowRefusesNewRecords)
{
    writeFile(
        path(), metaLine + R"({"key":9007199254740991,"store":"products","value":{"n":1}})" + "\n");
    open();
    auto products = m_client->collection("products");
    ASSERT_EQ(records("products").size(), 1u);
    EXPECT_THROW(test::await(products.add(Json {{"n", 2}})), LocalDatabaseError);
    EXPECT_EQ(records("products").size(), 1u);
    EXPECT_EQ(test::await(products.updateKey(9007199254740991, Json {{"n", 3}})), 1)
        << "the records already there still change";
}

TEST_F(LocalDatabaseTest, TheFilesAreReadableByTheirOwnerOnly)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto permissionsOf = [&](const char* name) {
        return QFile::permissions(m_dir.filePath(QString::fromLatin1(name)))
            & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    // A file left by an earlier version, readable by everyone.
    writeFile(path(), metaLine);
    QFile::setPermissions(path(), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    open();
    test::await(m_client->collection("orders").add(Json {{"n", 1}}));
    EXPECT_EQ(permissionsOf("svl_pos.db"), ownerOnly);
    EXPECT_EQ(permissionsOf("svl_pos.db.lock"), ownerOnly);

    // A new database, rewritten by a compaction.
    close();
    QFile::remove(path());
    open();
    auto products = m_client->collection("products");
    for (int i = 0; i < 10; ++i)
        test::await(products.updateKey(test::await(products.add(Json {{"n", i}})), Json::object()));
    EXPECT_EQ(permissionsOf("svl_pos.db"), ownerOnly);
}

TEST_F(LocalDatabaseTest, FindFiltersSortsAndSlices)
{
    DbCollection items = open().collection("items");
    for (const char* value : {
             R"({"n":1,"s":"b","t":"2024-01-02","sync":"update"})",
             R"({"n":2,"s":null,"t":"2024-01-03"})",
             R"({"n":3,"s":"a","t":"2024-01-01","sync":"create","num":5})",
             R"({"n":4,"s":"a","t":"2024-01-04","num":5.0})",
             R"({"n":5,"t":"2024-01-05","sync":"delete","num":"5"})",
         })
        test::await(items.add(object(value)));

    const auto ns = [&](DbFinder finder) {
        std::vector<qint64> out;
        for (const DbRecord& r : test::await(items.find(std::move(finder))))
            out.push_back(r.value["n"].get<qint64>());
        return out;
    };
    using V = std::vector<qint64>;
    EXPECT_EQ(ns({}), (V {1, 2, 3, 4, 5}));
    EXPECT_EQ(ns({DbFilter::equals("s", nullptr)}), (V {2, 5}));
    EXPECT_EQ(ns({DbFilter::equals("s", "a")}), (V {3, 4}));
    EXPECT_EQ(ns({DbFilter::equals("num", 5)}), (V {3, 4})); // numbers by value, not text
    EXPECT_EQ(ns({DbFilter::notEquals("sync", "delete")}), (V {1, 2, 3, 4}));
    EXPECT_EQ(ns({DbFilter::isNull("sync")}), (V {2, 4}));
    EXPECT_EQ(ns({DbFilter::notNull("s")}), (V {1, 3, 4}));
    EXPECT_EQ(ns({DbFilter::anyOf({DbFilter::equals("n", 1), DbFilter::equals("s", "a")})}),
        (V {1, 3, 4}));
    EXPECT_EQ(
        ns({DbFilter::allOf({DbFilter::equals("s", "a"), DbFilter::notNull("sync")})}), (V {3}));
    EXPECT_EQ(ns({DbFilter::custom([](const Json& v) { return v.at("sync") == "create"; })}),
        (V {3})); // at() throws where "sync" is missing: those records do not match

    // Descending orders put missing and null values last; later orders break ties.
    EXPECT_EQ(ns({std::nullopt, {{"sync", false}, {"t", false}}}), (V {1, 5, 3, 4, 2}));
    EXPECT_EQ(ns({std::nullopt, {{"s", true}, {"n", false}}}), (V {5, 2, 4, 3, 1}));
    // Kinds order null, number, text when mixed.
    EXPECT_EQ(ns({std::nullopt, {{"num", true}}}), (V {1, 2, 3, 4, 5}));
    EXPECT_EQ(ns({std::nullopt, {{"t", false}}, 1, 2}), (V {4, 2}));
    EXPECT_EQ(ns({std::nullopt, {}, 3, 5}), (V {4, 5}));
    EXPECT_EQ(ns({std::nullopt, {}, 9, 5}), V {});

    EXPECT_EQ(test::await(items.count(DbFilter::equals("s", "a"))), 2);
    EXPECT_EQ(test::await(items.findFirst(DbFilter::equals("s", "a")))->key, 3);
    EXPECT_FALSE(test::await(items.findFirst(DbFilter::equals("s", "zzz"))));
    EXPECT_TRUE(test::await(open().collection("never_used").find()).empty());
}

TEST_F(LocalDatabaseTest, ObjectsThatLookLikeSpecialValuesAreWrappedInTheFile)
{
    DbCollection c = open().collection("products");
    test::await(
        c.add(object(R"({"when":{"@Timestamp":"x"},"list":[{"@b":1}],"ok":{"@a":1,"b":2}})")));
    EXPECT_TRUE(fileBytes().endsWith(
        R"("value":{"when":{"@":{"@Timestamp":"x"}},"list":[{"@":{"@b":1}}],"ok":{"@a":1,"b":2}}})"
        "\n"));
    close();
    open();
    EXPECT_EQ(records("products"),
        std::vector<std::string> {
            R"(1:{"when":{"@Timestamp":"x"},"list":[{"@b":1}],"ok":{"@a":1,"b":2}})"});
}

TEST_F(LocalDatabaseTest, ValuesThatCannotBeWrittenAreRefusedBeforeAnythingIsStored)
{
    DbCollection c = open().collection("products");
    const auto expectRefused = [&](QCoro::Task<qint64> task, const char* message) {
        try {
            test::await(std::move(task));
            ADD_FAILURE() << "expected an error";
        } catch (const LocalDatabaseError& error) {
            EXPECT_EQ(error.kind(), LocalDatabaseError::Kind::UnsupportedValue);
            EXPECT_STREQ(error.what(), message);
        }
    };
    expectRefused(c.add(Json {{"price", std::numeric_limits<double>::quiet_NaN()}}),
        "type non-finite number not supported");
    expectRefused(c.add(Json::array({1})), "type array not supported");
    test::await(c.add(Json {{"price", 1.0}}));
    expectRefused(c.update(Json {{"price", INFINITY}}, DbFilter::notNull("price")),
        "type non-finite number not supported");
    EXPECT_EQ(records("products"), std::vector<std::string> {R"(1:{"price":1.0})"});
    EXPECT_EQ(fileBytes(),
        metaLine
            + R"({"key":1,"store":"products","value":{"price":1.0}})"
              "\n");
}

TEST_F(LocalDatabaseTest, ASecondOpenOfTheSameFolderIsRefusedWhileTheFirstHoldsIt)
{
    open();
    try {
        test::await(LocalDatabaseClient::provideDatabase(m_dir.path()));
        ADD_FAILURE() << "expected the database to be locked";
    } catch (const LocalDatabaseError& error) {
        EXPECT_EQ(error.kind(), LocalDatabaseError::Kind::Locked);
        EXPECT_NE(std::string(error.what()).find("already in use"), std::string::npos);
    }
    close();
    EXPECT_NO_THROW(open());
}

// A process id that no process has now.
qint64 endedProcessId()
{
    qint64 pid = 4'000'000;
    while (pid > 1 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
        --pid;
    return pid;
}

// A lock left behind by an instance that is gone never blocks a start: an empty or garbled
// file, or one naming a process that has ended or is another program, whatever host it names.
TEST_F(LocalDatabaseTest, ALockThatNamesNoRunningInstanceIsTakenOver)
{
#ifdef Q_OS_LINUX
    QProcess otherProgram;
    otherProgram.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(otherProgram.waitForStarted());
    const QString app = QCoreApplication::applicationName();
    const QString here = QSysInfo::machineHostName();
    const QString lock = m_dir.filePath(QStringLiteral("svl_pos.db.lock"));
    const auto lockOf = [&](qint64 pid, const QString& host) {
        return QStringLiteral("%1\n%2\n%3\n").arg(pid).arg(app, host).toUtf8();
    };
    const std::vector<std::pair<const char*, QByteArray>> leftOver {
        {"empty", {}},
        {"garbled", "\x01\x02 not a lock"},
        {"process 0", lockOf(0, here)},
        {"ended process, renamed machine", lockOf(endedProcessId(), QStringLiteral("old-name"))},
        {"another program's process", lockOf(otherProgram.processId(), here)},
    };
    for (const auto& [name, bytes] : leftOver) {
        SCOPED_TRACE(name);
        writeFile(lock, bytes);
        EXPECT_NO_THROW(open());
        close();
    }

    // A running instance of this program holds it, whatever host name it gives.
    writeFile(lock, lockOf(QCoreApplication::applicationPid(), QStringLiteral("old-name")));
    try {
        open();
        ADD_FAILURE() << "expected the database to be locked";
    } catch (const LocalDatabaseError& error) {
        EXPECT_EQ(error.kind(), LocalDatabaseError::Kind::Locked);
        EXPECT_NE(std::string(error.what()).find(lock.toStdString()), std::string::npos)
            << "names the file that blocks";
    }
    otherProgram.kill();
    otherProgram.waitForFinished();
#else
    GTEST_SKIP() << "reads /proc";
#endif
}

// A sound file due for compaction where the compaction has no room still takes every write,
// appended; the compaction waits for later.
TEST_F(LocalDatabaseTest, AFileDueForCompactionWithoutRoomForItTakesAppends)
{
    QByteArray lines = metaLine;
    for (int n = 1; n <= 12; ++n)
        lines += QStringLiteral(R"({"key":1,"store":"orders","value":{"n":%1}})"
                                "\n")
                     .arg(n)
                     .toUtf8();
    writeFile(path(), lines);
    // The temporary file of a compaction cannot be made.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("~svl_pos.db")));

    DbCollection orders = open().collection("orders");
    EXPECT_EQ(test::await(orders.add(Json {{"n", 13}})), 2);
    EXPECT_EQ(test::await(orders.add(Json {{"n", 14}})), 3);
    EXPECT_EQ(fileBytes(),
        lines
            + R"({"key":2,"store":"orders","value":{"n":13}})"
              "\n"
              R"({"key":3,"store":"orders","value":{"n":14}})"
              "\n");
    close();
    ASSERT_TRUE(QDir(m_dir.path()).rmdir(QStringLiteral("~svl_pos.db")));
    open();
    EXPECT_EQ(records("orders"),
        (std::vector<std::string> {R"(1:{"n":12})", R"(2:{"n":13})", R"(3:{"n":14})"}));
    EXPECT_EQ(m_client->database().obsoleteCount(), 0) << "compacted once there is room";
}

// The file is read, and collections are built from it, a few megabytes at a time: lines cross
// the pieces' edges, one line is longer than a piece, and later lines of a collection supersede
// lines far before them, between those of another collection.
TEST_F(LocalDatabaseTest, ALargeFileReadsAsAWhole)
{
    QByteArray file = "{\"version\":1}\r\n";
    std::map<qint64, std::string> products, customers;
    const auto line = [&](const char* store, qint64 key, const Json* value) {
        Json entry {{"key", key}, {"store", store}};
        if (value)
            entry["value"] = *value;
        else
            entry["deleted"] = true;
        file += json::dump(entry) + "\r\n";
        auto& records = std::string_view(store) == "products" ? products : customers;
        if (value)
            records[key] = std::to_string(key) + ":" + value->dump();
        else
            records.erase(key);
    };
    const std::string padding(1500, 'x');
    for (qint64 key = 1; key <= 4000; ++key) {
        const Json product {{"n", key}, {"p", key == 2000 ? std::string(5'000'000, 'y') : padding}};
        const Json customer {{"c", key}};
        line("products", key, &product);
        line("customers", key, &customer);
    }
    for (qint64 key = 1; key <= 4000; key += 7) {
        const Json product {{"n", -key}};
        line("products", key, &product);
        if (key % 11 == 0)
            line("customers", key, nullptr);
    }
    writeFile(path(), file);
    const auto valuesOf = [](const std::map<qint64, std::string>& records) {
        std::vector<std::string> values;
        for (const auto& [key, text] : records)
            values.push_back(text);
        return values;
    };

    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "opened in the background" : "opened at once");
        background ? openInBackground() : open();
        EXPECT_EQ(records("customers"), valuesOf(customers));
        EXPECT_EQ(records("products"), valuesOf(products));
        EXPECT_EQ(m_client->database().lineCount(), 1 + 8000 + 572 + 52);
        close();
        EXPECT_EQ(fileBytes(), file) << "nothing to repair";
    }
}

TEST_F(LocalDatabaseTest, CallsMadeWhileTheBackgroundOpeningRunsWaitForIt)
{
    QByteArray file = metaLine;
    for (int key = 1; key <= 3000; ++key)
        file += R"({"key":)" + QByteArray::number(key) + R"(,"store":"orders","value":{"n":)"
            + QByteArray::number(key) + "}}\n";
    writeFile(path(), file);

    // A write at once takes the key after the file's last one, and lands after its lines.
    DbCollection orders = openInBackground().collection("orders");
    EXPECT_EQ(test::await(orders.add(Json {{"n", 0}})), 3001);
    EXPECT_EQ(m_client->database().lineCount(), 3002);
    EXPECT_EQ(test::await(orders.count()), 3001);
    test::await(m_client->opened());
    close();
    EXPECT_EQ(fileBytes(), file + R"({"key":3001,"store":"orders","value":{"n":0}})" + "\n");

    // Closed before anything asked for it: the opening ends first and the lock goes with it.
    openInBackground();
    close();
    EXPECT_EQ(test::await(open().collection("orders").count()), 3001);
}

// The barcode look-up's reads: the product's own code or a variant's, newest first.
DbFinder barcodeFinder(const std::string& code)
{
    return DbFinder(DbFilter::allOf({DbFilter::notEquals("sync_type", "delete"),
                        DbFilter::anyOf({DbFilter::equals("barcode", code),
                            DbFilter::anyElementEquals("variants", "barcode", code)})}),
        {DbSortOrder::descending("updated_at")});
}

TEST_F(LocalDatabaseTest, LookUpsPreparedByTheOpeningAnswerRightBeforeDuringAndAfterIt)
{
    QByteArray file = metaLine;
    for (int key = 1; key <= 6000; ++key) {
        const QByteArray n = QByteArray::number(key);
        file += R"({"key":)" + n + R"(,"store":"products","value":{"barcode":"p)" + n
            + R"(","name":"Product )" + n + R"(","variants":[{"barcode":"v)" + n
            + R"("}],"updated_at":"2024-05-01"}})" + "\n";
    }
    writeFile(path(), file);
    const auto keysOf = [&](const std::string& code) {
        std::vector<qint64> keys;
        for (const DbRecord& r :
            test::await(m_client->collection("products").find(barcodeFinder(code))))
            keys.push_back(r.key);
        return keys;
    };
    const std::vector<DbPreparedRead> prepared {
        {"products", barcodeFinder("0")},
        {"products",
            DbFinder(DbFilter::containsText({{"name"}, true}, QStringLiteral("0")),
                {DbSortOrder::descending("updated_at")}, 0, 50)},
        // Not in the file: prepared as an empty collection.
        {"customers", barcodeFinder("0")},
    };

    // Asked at once: the opening and the preparation are still running.
    m_client = LocalDatabaseClient::openInBackground(m_dir.path(), prepared);
    EXPECT_EQ(keysOf("v4321"), std::vector<qint64> {4321});
    test::await(m_client->opened());
    EXPECT_EQ(keysOf("p6000"), std::vector<qint64> {6000});
    EXPECT_EQ(keysOf("p0"), std::vector<qint64> {});

    // The prepared indexes follow the writes made after them.
    DbCollection products = m_client->collection("products");
    const qint64 added = test::await(products.add(
        Json {{"barcode", "new"}, {"variants", Json::array()}, {"updated_at", "2024-06-01"}}));
    EXPECT_EQ(test::await(products.updateKey(
                  12, Json {{"barcode", "changed"}, {"variants", Json::array()}})),
        1);
    EXPECT_EQ(test::await(products.removeKey(13)), 1);
    EXPECT_EQ(keysOf("new"), std::vector<qint64> {added});
    EXPECT_EQ(keysOf("changed"), std::vector<qint64> {12});
    EXPECT_EQ(keysOf("p12"), std::vector<qint64> {});
    EXPECT_EQ(keysOf("v12"), std::vector<qint64> {});
    EXPECT_EQ(keysOf("v13"), std::vector<qint64> {});
    const DbPage page = test::await(products.findPage(
        DbFinder(DbFilter::containsText({{"name"}, true}, QStringLiteral("product 599")), {})));
    EXPECT_EQ(page.total, 11); // 599 and 5990 to 5999

    const qint64 customer
        = test::await(m_client->collection("customers").add(Json {{"barcode", "c1"}}));
    std::vector<qint64> customers;
    for (const DbRecord& r :
        test::await(m_client->collection("customers").find(barcodeFinder("c1"))))
        customers.push_back(r.key);
    EXPECT_EQ(customers, std::vector<qint64> {customer});
}

TEST_F(LocalDatabaseTest, ReadsPreparedAfterTheOpeningHoldBackOnlyTheirOwnCollections)
{
    QByteArray file = metaLine;
    for (int key = 1; key <= 3000; ++key) {
        const QByteArray n = QByteArray::number(key);
        file += R"({"key":)" + n + R"(,"store":"products","value":{"barcode":"p)" + n
            + R"(","variants":[]}})" + "\n";
        // Every tenth order is not sent yet.
        file += R"({"key":)" + n + R"(,"store":"orders","value":{"id":)"
            + (key % 10 == 0 ? QByteArray("null") : n) + R"(,"status":"P","created_at":"2024-05-)"
            + QByteArray::number(key % 28 + 1).rightJustified(2, '0') + R"("}})" + "\n";
    }
    file += R"({"key":1,"store":"categories","value":{"name":"Drinks"}})"
            "\n";
    writeFile(path(), file);
    const DbFinder unsent(DbFilter::isNull("id"), {DbSortOrder::descending("created_at")});
    m_client = LocalDatabaseClient::openInBackground(
        m_dir.path(), {{"products", barcodeFinder("0")}, {"orders", unsent, true}});
    const LocalDatabase& database = m_client->database();

    test::await(m_client->opened());
    // Built whole by the opening: read at once, whatever the thread still builds.
    EXPECT_TRUE(database.readable("products").isFinished());
    EXPECT_EQ(database.find("products", barcodeFinder("p2999")).size(), 1u);
    // The orders (prepared after the opening) and the categories (not built yet) are read once
    // the thread has ended; through a collection the read waits without blocking.
    const std::vector<DbRecord> orders = test::await(m_client->collection("orders").find(unsent));
    ASSERT_EQ(orders.size(), 300u);
    EXPECT_TRUE(database.readable("orders").isFinished());
    EXPECT_TRUE(database.readable("categories").isFinished());
    EXPECT_EQ(test::await(m_client->collection("categories").count()), 1);

    // A write goes on as before, and the prepared indexes follow it.
    DbCollection collection = m_client->collection("orders");
    const qint64 added = test::await(collection.add(Json {{"id", nullptr}, {"status", "P"}}));
    EXPECT_EQ(test::await(collection.count(DbFilter::isNull("id"))), 301);
    EXPECT_EQ(test::await(collection.removeKey(added)), 1);
    EXPECT_EQ(test::await(collection.count(DbFilter::isNull("id"))), 300);
}

// A prepared read with readWhenOpened is read whole once more, on the client's thread when its
// event loop comes to it after the opening, and its page handed over; never when the opening
// failed or the client is gone first.
TEST_F(LocalDatabaseTest, ReadsWhenOpenedAreReadWholeOnTheClientsThreadAfterTheOpening)
{
    QByteArray file = metaLine;
    for (int key = 1; key <= 3000; ++key) {
        const QByteArray n = QByteArray::number(key);
        file += R"({"key":)" + n + R"(,"store":"products","value":{"name":"Product )" + n
            + R"(","updated_at":"2024-05-)"
            + QByteArray::number(key % 28 + 1).rightJustified(2, '0') + R"("}})" + "\n";
    }
    writeFile(path(), file);
    const DbFinder firstPage(DbFilter::containsText({{"name"}, true}, QStringLiteral("product")),
        {DbSortOrder::descending("updated_at")}, 0, 50);
    struct Read {
        int count = 0;
        bool onClientThread = false;
        DbPage page;
    };
    const auto preparedFor = [&](Read& read) {
        DbPreparedRead prepared {"products", firstPage};
        prepared.readWhenOpened = [&read](const DbPage& page) {
            ++read.count;
            read.onClientThread
                = QThread::currentThread() == QCoreApplication::instance()->thread();
            read.page = page;
        };
        return std::vector<DbPreparedRead> {prepared};
    };

    Read read;
    m_client = LocalDatabaseClient::openInBackground(m_dir.path(), preparedFor(read));
    // Only the event loop of the client's thread runs it.
    EXPECT_EQ(read.count, 0);
    ASSERT_TRUE(test::waitUntil([&] { return m_client->readWhenOpened().isFinished(); }));
    EXPECT_EQ(read.count, 1);
    EXPECT_TRUE(read.onClientThread);
    const DbPage expected = test::await(m_client->collection("products").findPage(firstPage));
    EXPECT_EQ(read.page.total, 3000);
    ASSERT_EQ(read.page.records.size(), 50u);
    for (size_t i = 0; i < expected.records.size(); ++i)
        EXPECT_EQ(read.page.records[i].key, expected.records[i].key) << i;

    // Another instance holds the file: nothing is read, and the wait ends.
    Read locked;
    auto second = LocalDatabaseClient::openInBackground(m_dir.path(), preparedFor(locked));
    ASSERT_TRUE(test::waitUntil([&] { return second->readWhenOpened().isFinished(); }));
    EXPECT_EQ(locked.count, 0);
    second.reset();

    // Closed before its event loop came to it: nothing is read.
    close();
    Read gone;
    m_client = LocalDatabaseClient::openInBackground(m_dir.path(), preparedFor(gone));
    m_client->database().waitUntilOpen();
    close();
    test::processPending();
    EXPECT_EQ(gone.count, 0);
}

// A read waiting for the opening thread when the database is closed (a test or the program
// ends) ends with an error instead of reading a database that is gone.
TEST_F(LocalDatabaseTest, AReadWaitingForTheOpeningEndsWhenTheDatabaseIsClosed)
{
    QByteArray file = metaLine;
    for (int key = 1; key <= 3000; ++key) {
        file += R"({"key":)" + QByteArray::number(key)
            + R"(,"store":"orders","value":{"id":null,"note":"a note long enough to read"}})"
            + "\n";
    }
    writeFile(path(), file);
    const DbFinder unsent(DbFilter::isNull("id"), {});
    m_client = LocalDatabaseClient::openInBackground(m_dir.path(), {{"orders", unsent, true}});
    bool done = false;
    bool closed = false;
    const auto read = [&]() -> QCoro::Task<void> {
        try {
            co_await m_client->collection("orders").find(unsent);
        } catch (const LocalDatabaseError&) {
            closed = true;
        }
        done = true;
    };
    QCoro::Task<void> reading = read();
    ASSERT_FALSE(done) << "the read waits for the opening thread";
    m_client.reset();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_TRUE(closed);
}

TEST_F(LocalDatabaseTest, ABackgroundOpeningThatFailsFailsEveryCall)
{
    open();
    test::await(m_client->collection("orders").add(Json {{"n", 1}}));
    const QByteArray before = fileBytes();
    auto second = LocalDatabaseClient::openInBackground(m_dir.path());
    const auto expectLocked = [](auto call) {
        try {
            call();
            ADD_FAILURE() << "expected the database to be locked";
        } catch (const LocalDatabaseError& error) {
            EXPECT_EQ(error.kind(), LocalDatabaseError::Kind::Locked);
        }
    };
    expectLocked([&] { test::await(second->opened()); });
    expectLocked([&] { test::await(second->collection("orders").add(Json {{"n", 2}})); });
    expectLocked([&] { test::await(second->collection("orders").count()); });
    second.reset();
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(test::await(m_client->collection("orders").count()), 1);
}

TEST_F(LocalDatabaseTest, AFileThatCannotBeReadGivesAClearError)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("svl_pos.db")));
    try {
        open();
        ADD_FAILURE() << "expected an error";
    } catch (const LocalDatabaseError& error) {
        EXPECT_EQ(error.kind(), LocalDatabaseError::Kind::Unreadable);
        EXPECT_NE(std::string(error.what()).find("svl_pos.db"), std::string::npos);
    }
}

TEST_F(LocalDatabaseTest, AFailedAppendIsReportedAndTheNextWriteRestoresTheFile)
{
#ifdef Q_OS_LINUX
    test::await(open().collection("orders").add(Json {{"n", 1}}));
    close();
    DbCollection c = open().collection("orders");
    // Every write to /dev/full fails as on a full disk, and it cannot be truncated back.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path()));
    try {
        test::await(c.add(Json {{"n", 2}}));
        ADD_FAILURE() << "expected the write to fail";
    } catch (const LocalDatabaseError& error) {
        EXPECT_EQ(error.kind(), LocalDatabaseError::Kind::DiskFull) << "named as such";
    }
    EXPECT_EQ(test::await(c.count()), 1); // the failed write changed nothing

    // The next write rewrites the whole file in place of the device.
    EXPECT_EQ(test::await(c.add(Json {{"n", 3}})), 2);
    close();
    open();
    EXPECT_EQ(records("orders"), (std::vector<std::string> {R"(1:{"n":1})", R"(2:{"n":3})"}));
#else
    GTEST_SKIP() << "needs /dev/full";
#endif
}

// Look-ups by a text member or its absence go through an index that every write keeps up to
// date, and records are built from the file only when a collection is first used. Both must
// answer exactly as a scan of every record would: each indexed filter is checked against the
// same condition written as a custom predicate, which no index can narrow, after random
// writes and reopenings.
TEST_F(LocalDatabaseTest, IndexedLookUpsAnswerAsAScanAcrossWritesAndReopenings)
{
    std::mt19937 random(7);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const std::vector<Json> uuids = {"a", "b", "c", nullptr, 5, "5"};
    const auto someValue = [&] {
        Json value = Json::object();
        const Json& uuid = uuids[size_t(pick(int(uuids.size())))];
        if (pick(5) > 0) // sometimes the member is missing altogether
            value["uuid"] = uuid;
        if (pick(2))
            value["id"] = pick(3);
        if (pick(2))
            value["sync_type"] = pick(2) ? "create" : "delete";
        value["n"] = pick(1000);
        return value;
    };
    const auto sameAsScan = [](const DbFilter& indexed, DbFilter::Predicate condition) {
        return std::pair {indexed, DbFilter::custom(std::move(condition))};
    };
    const auto member = [](const Json& v, const char* name) {
        return v.contains(name) && !v[name].is_null() ? v[name] : Json();
    };
    std::vector<std::pair<DbFilter, DbFilter>> filters;
    for (const Json& uuid : uuids) {
        filters.push_back(sameAsScan(DbFilter::equals("uuid", uuid), [=](const Json& v) {
            return uuid.is_null() ? member(v, "uuid").is_null() : member(v, "uuid") == uuid;
        }));
    }
    filters.push_back(sameAsScan(
        DbFilter::allOf({DbFilter::notNull("uuid"),
            DbFilter::anyOf({DbFilter::isNull("id"), DbFilter::equals("sync_type", "create"),
                DbFilter::equals("sync_type", "delete")})}),
        [=](const Json& v) {
            return !member(v, "uuid").is_null()
                && (member(v, "id").is_null() || member(v, "sync_type") == "create"
                    || member(v, "sync_type") == "delete");
        }));
    filters.push_back(
        sameAsScan(DbFilter::anyOf({DbFilter::equals("uuid", "a"), DbFilter::equals("n", 3)}),
            [=](const Json& v) { return member(v, "uuid") == "a" || member(v, "n") == 3; }));

    open();
    for (int step = 0; step < 400; ++step) {
        LocalDatabase& db = m_client->database();
        const auto& [indexed, scan] = filters[size_t(pick(int(filters.size())))];
        switch (pick(8)) {
        case 0:
        case 1:
            db.add("items", someValue());
            break;
        case 2: {
            const qint64 matching = db.count("items", scan);
            ASSERT_EQ(db.update("items", someValue(), indexed), matching);
            break;
        }
        case 3:
            db.remove("items", indexed);
            break;
        case 4:
            db.updateKey("items", pick(40) + 1, someValue());
            break;
        case 5:
            db.removeKey("items", pick(40) + 1);
            break;
        case 6:
            if (pick(10) == 0)
                db.drop("items");
            else if (pick(3) == 0)
                open(); // the collection is read afresh from the file
            break;
        default:
            break;
        }
        const auto keys = [&](const DbFilter& filter) {
            std::vector<qint64> out;
            for (const DbRecord& r : m_client->database().find("items", {filter}))
                out.push_back(r.key);
            return out;
        };
        for (const auto& [indexedFilter, scanFilter] : filters) {
            ASSERT_EQ(keys(indexedFilter), keys(scanFilter)) << "step " << step;
            const auto first = m_client->database().findFirst("items", indexedFilter);
            const auto expected = m_client->database().findFirst("items", scanFilter);
            ASSERT_EQ(first.has_value(), expected.has_value());
            if (first) {
                ASSERT_EQ(first->key, expected->key);
            }
        }
    }
}

// Look-ups by uuid and by code over thousands of records, as a catalogue's: most texts held by
// one record, some by several, records deleted, changed and stored again, through a download's
// range removal and reopenings. Each look-up must list the keys that a record-by-record model
// of the same writes lists.
TEST_F(LocalDatabaseTest, LookUpsByUuidAndCodeOfACatalogueListWhatTheRecordsHold)
{
    std::mt19937 random(23);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::map<qint64, Json> model;
    const auto someValue = [&] {
        Json value = Json::object();
        // A uuid in a few thousand, so most are held once; codes repeat more often.
        value["uuid"] = "u" + std::to_string(pick(3000));
        if (pick(6) > 0)
            value["code"] = "c" + std::to_string(pick(400));
        return value;
    };
    const auto keysOf = [&](const DbFilter& filter) {
        std::vector<qint64> keys;
        for (const DbRecord& r : m_client->database().find("products", {filter}))
            keys.push_back(r.key);
        return keys;
    };
    const auto modelKeys = [&](const char* member, const Json& text) {
        std::vector<qint64> keys;
        for (const auto& [key, value] : model) {
            if (text.is_null() ? !value.contains(member) : value.value(member, Json()) == text)
                keys.push_back(key);
        }
        return keys;
    };
    const auto addSome = [&](int count) {
        std::vector<Json> values;
        for (int i = 0; i < count; ++i)
            values.push_back(someValue());
        const qint64 first = m_client->database().addAll("products", values);
        for (int i = 0; i < count; ++i)
            model[first + i] = values[size_t(i)];
    };
    open();
    addSome(2000);
    for (int step = 0; step < 120; ++step) {
        LocalDatabase& db = m_client->database();
        const qint64 someKey
            = model.empty() ? 1 : std::next(model.begin(), pick(int(model.size())))->first;
        switch (pick(7)) {
        case 0:
            addSome(pick(300) + 1);
            break;
        case 1: {
            const Json value = someValue();
            if (db.updateKey("products", someKey, value) == 1)
                model[someKey].update(value);
            break;
        }
        case 2:
            for (int i = pick(40); i >= 0; --i) {
                const qint64 key
                    = model.empty() ? 1 : std::next(model.begin(), pick(int(model.size())))->first;
                ASSERT_EQ(db.removeKey("products", key), qint64(model.erase(key)));
            }
            break;
        case 3: {
            const qint64 last = someKey + pick(600);
            db.removeKeyRange("products", someKey, last);
            model.erase(model.lower_bound(someKey), model.upper_bound(last));
            break;
        }
        case 4: {
            const std::string uuid = "u" + std::to_string(pick(3000));
            ASSERT_EQ(db.remove("products", DbFilter::equals("uuid", uuid)),
                qint64(modelKeys("uuid", uuid).size()));
            std::erase_if(model, [&](const auto& entry) { return entry.second["uuid"] == uuid; });
            break;
        }
        case 5: {
            // A new copy comes beside every record, which then go, as a download does.
            const qint64 last = model.empty() ? 0 : model.rbegin()->first;
            addSome(int(model.size()) + 1);
            db.removeKeyRange("products", 0, last);
            model.erase(model.begin(), model.upper_bound(last));
            // Every record of the new copy is found by its uuid.
            for (const auto& [key, value] : model) {
                const std::string uuid = value.at("uuid").get<std::string>();
                const std::vector<qint64> found = keysOf(DbFilter::equals("uuid", uuid));
                ASSERT_TRUE(std::binary_search(found.begin(), found.end(), key))
                    << "step " << step << " key " << key;
            }
            break;
        }
        default:
            open(); // the indexes are built afresh from the file
        }
        for (int i = 0; i < 20; ++i) {
            const std::string uuid = "u" + std::to_string(pick(3000));
            ASSERT_EQ(keysOf(DbFilter::equals("uuid", uuid)), modelKeys("uuid", uuid))
                << "step " << step << " uuid " << uuid;
            const std::string code = "c" + std::to_string(pick(400));
            ASSERT_EQ(keysOf(DbFilter::equals("code", code)), modelKeys("code", code))
                << "step " << step << " code " << code;
        }
        ASSERT_EQ(keysOf(DbFilter::isNull("code")), modelKeys("code", Json())) << "step " << step;
        // Read afresh: a reopening above replaced the database that `db` named.
        ASSERT_EQ(m_client->database().count("products", std::nullopt), qint64(model.size()))
            << "step " << step;
    }
}

// A collection that is dropped before anything read it after a reopen leaves the same lines as
// one that was read.
TEST_F(LocalDatabaseTest, DroppingACollectionNotReadSinceOpeningDeletesEveryRecord)
{
    LocalDatabase& first = open().database();
    for (int n = 1; n <= 3; ++n)
        first.add("products", Json {{"n", n}});
    first.removeKey("products", 2);
    first.add("orders", Json {{"n", 9}});
    close();

    LocalDatabase& db = open().database();
    EXPECT_EQ(db.count("products", std::nullopt), 2);
    const QByteArray before = fileBytes();
    db.drop("products");
    EXPECT_EQ(fileBytes(),
        before
            + R"({"key":1,"deleted":true,"store":"products"})"
              "\n"
              R"({"key":3,"deleted":true,"store":"products"})"
              "\n");
    EXPECT_EQ(db.add("products", Json {{"n", 4}}), 1);
    EXPECT_EQ(records("orders"), std::vector<std::string> {R"(1:{"n":9})"});
}

// A compaction larger than the piece it writes at a time: every record still reads as it was
// written, in this run and when the rewritten file is read again.
TEST_F(LocalDatabaseTest, ACompactionOfManyPiecesKeepsEveryRecordsText)
{
    LocalDatabase& db = open().database();
    std::vector<Json> many;
    for (int n = 0; n < 4000; ++n)
        many.push_back(Json {{"n", n}, {"text", std::string(200 + n % 97, char('a' + n % 26))}});
    db.addAll("orders", std::move(many));
    for (int n = 0; n < 4000; ++n)
        db.add("scratch", Json {{"n", n}});
    std::vector<std::string> before = records("orders");
    db.drop("scratch");
    ASSERT_EQ(db.obsoleteCount(), 0);
    EXPECT_EQ(records("orders"), before);
    close();
    open();
    EXPECT_EQ(records("orders"), before);
}

// A drop whose deletion lines would make a compaction due at once leaves the collection out of
// the rewritten file instead, also when it was not read since opening. When that rewrite fails,
// the deletion lines go in as usual and the drop still holds.
TEST_F(LocalDatabaseTest, ADropThatMakesACompactionDueIsWrittenByTheCompaction)
{
    LocalDatabase& first = open().database();
    for (int n = 1; n <= 12; ++n)
        first.add("products", Json {{"n", n}});
    first.add("orders", Json {{"n", 9}});
    close();

    LocalDatabase& db = open().database();
    db.drop("products");
    const QByteArray ordersOnly = metaLine
        + R"({"key":1,"store":"orders","value":{"n":9}})"
          "\n";
    EXPECT_EQ(fileBytes(), ordersOnly);
    EXPECT_EQ(db.lineCount(), 2);
    EXPECT_EQ(db.obsoleteCount(), 0);
    EXPECT_EQ(db.count("products", std::nullopt), 0);
    EXPECT_EQ(db.add("products", Json {{"n", 1}}), 1);

    for (int n = 2; n <= 12; ++n)
        db.add("products", Json {{"n", n}});
    // The temporary file of a compaction cannot be made.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("~svl_pos.db")));
    const QByteArray before = fileBytes();
    db.drop("products");
    EXPECT_TRUE(fileBytes().startsWith(before));
    EXPECT_TRUE(fileBytes().endsWith(R"({"key":12,"deleted":true,"store":"products"})"
                                     "\n"));
    EXPECT_EQ(db.count("products", std::nullopt), 0);
    close();
    ASSERT_TRUE(QDir(m_dir.path()).rmdir(QStringLiteral("~svl_pos.db")));
    open();
    EXPECT_EQ(records("products"), std::vector<std::string> {});
    EXPECT_EQ(records("orders"), std::vector<std::string> {R"(1:{"n":9})"});
    EXPECT_EQ(fileBytes(), ordersOnly);
}

// A download replaces the copy before it by removing the keys below its own: where that makes a
// compaction due at once, the compaction alone leaves them out, and no deletion line is written.
// Look-ups, searches and their pages then know only the new copy, also when the compaction
// cannot be made and the deletion lines go in as usual, and once the file is read again.
TEST_F(LocalDatabaseTest, ARemovalOfKeysThatMakesACompactionDueIsWrittenByTheCompaction)
{
    LocalDatabase* db = &open().database();
    db->add("orders", Json {{"n", 9}});
    const auto addCopy = [&](const char* name) {
        for (int n = 1; n <= 10; ++n) {
            db->add("products",
                Json {{"name", std::string(name) + " tea " + std::to_string(n)},
                    {"uuid", "p" + std::to_string(n)}, {"updated_at", "2024-05-02 11:30:00"}});
        }
    };
    const DbFinder search(DbFilter::containsText({{"name"}, true}, QStringLiteral("TEA")),
        {DbSortOrder::descending("updated_at")}, 0, 50);
    const auto keys = [&](const std::optional<DbFilter>& filter) {
        std::vector<qint64> found;
        const DbPage page = db->findPage("products", DbFinder(filter, {}, 0, std::nullopt));
        for (const DbRecord& record : page.records)
            found.push_back(record.key);
        return found;
    };
    const auto expectOnly = [&](qint64 first, const char* when) {
        SCOPED_TRACE(when);
        std::vector<qint64> copy;
        for (qint64 key = first; key < first + 10; ++key)
            copy.push_back(key);
        EXPECT_EQ(keys(std::nullopt), copy);
        EXPECT_EQ(keys(DbFilter::equals("uuid", "p3")), std::vector<qint64> {first + 2});
        EXPECT_EQ(keys(DbFilter::isNull("sync_type")), copy);
        std::vector<qint64> searched;
        for (const DbRecord& record : db->findPage("products", search).records)
            searched.push_back(record.key);
        EXPECT_EQ(searched, copy);
        EXPECT_EQ(records("orders"), std::vector<std::string> {R"(1:{"n":9})"});
    };
    addCopy("old");
    // The look-up's index and the search's kept texts are built before the new copy comes.
    expectOnly(1, "the first copy");
    addCopy("new");
    EXPECT_EQ(db->removeKeyRange("products", 1, 10), 10);
    expectOnly(11, "the first copy removed");
    EXPECT_FALSE(fileBytes().contains("deleted"));
    EXPECT_EQ(db->lineCount(), 12);
    EXPECT_EQ(db->obsoleteCount(), 0);

    addCopy("newer");
    // The temporary file of a compaction cannot be made.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("~svl_pos.db")));
    EXPECT_EQ(db->removeKeyRange("products", 11, 20), 10);
    EXPECT_TRUE(fileBytes().endsWith(R"({"key":20,"deleted":true,"store":"products"})"
                                     "\n"));
    expectOnly(21, "the second copy removed without a compaction");
    close();
    ASSERT_TRUE(QDir(m_dir.path()).rmdir(QStringLiteral("~svl_pos.db")));
    db = &open().database();
    expectOnly(21, "read again");
}

// Text searches read search texts that the collection keeps per record from the first search
// on, through every write and reopening, and copies of the members their filters test and their
// pages sort by. Each search must answer as the plain rule does on every record: the members
// joined by a blank (other types reading as empty), lowered when case does not matter, holding
// the needle; the other tests and the sort read the records' own members. Texts mix case,
// blanks, Khmer, Chinese and letters whose lower case is longer than they are; the tested and
// sorted members are often missing, null, of other types than text, arrays, or equal to each
// other, and updates change them.
TEST_F(LocalDatabaseTest, TextSearchesAnswerAsAScanAcrossWritesAndReopenings)
{
    std::mt19937 random(11);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const std::vector<Json> texts = {"Green Tea", "green tea", "TEA", "hot", "Iced Latte",
        "\u1780\u17B6\u17A0\u17D2\u179C\u17C1 \u1791\u17B9\u1780\u178A\u17C4\u17C7\u1782\u17C4",
        "\u7EFF\u8336", "\u70ED\u996E", "\u0130stanbul", "STRASSE \u00DF", "", 5, nullptr};
    // Values of the members that filters test and pages sort by; few, so that many are equal.
    const std::vector<Json> memberValues
        = {nullptr, 1, 1.0, 2, -1, "1", "create", "delete", "2024-05-02 11:30:00",
            "2024-05-01 10:00:00", true, false, 2.5, Json::array({1}), Json::object({{"a", 1}})};
    const auto someValue = [&] {
        Json value = Json::object();
        for (const char* member : {"name", "description", "email"}) {
            if (pick(4) > 0) // sometimes the member is missing altogether
                value[member] = texts[size_t(pick(int(texts.size())))];
        }
        if (pick(2))
            value["uuid"] = pick(2) ? "a" : "b";
        for (const char* member : {"status", "sync_type", "updated_at", "created_at"}) {
            if (pick(3) > 0)
                value[member] = memberValues[size_t(pick(int(memberValues.size())))];
        }
        value["n"] = pick(1000);
        return value;
    };
    const auto member = [](const Json& v, const char* name) {
        return v.contains(name) && !v[name].is_null() ? v[name] : Json();
    };
    // The rule as a reader of the record would apply it, with no index to help.
    const auto searchText = [](const Json& v, std::vector<const char*> members, bool lower) {
        QStringList parts;
        for (const char* member : members) {
            const auto it = v.find(member);
            parts << (it != v.end() && it->is_string()
                    ? QString::fromStdString(it->get<std::string>())
                    : QString());
        }
        const QString text = parts.join(QLatin1Char(' '));
        return lower ? text.toLower() : text;
    };
    const std::vector<QString> needles = {QStringLiteral("tea"), QStringLiteral("TEA"),
        QStringLiteral("a h"), QStringLiteral("tea hot"), QStringLiteral("\u1791\u17B9\u1780"),
        QStringLiteral("\u8336 \u70ED"), QStringLiteral("i\u0307s"), QStringLiteral("\u00DF"),
        QStringLiteral(" "), QStringLiteral("5"), QString(QChar(0xD800))};
    std::vector<std::pair<DbFilter, DbFilter>> filters;
    for (const QString& needle : needles) {
        for (const bool ignoreCase : {true, false}) {
            const std::vector<const char*> members = ignoreCase
                ? std::vector<const char*> {"name", "description"}
                : std::vector<const char*> {"name", "description", "email"};
            const QString wanted = ignoreCase ? needle.toLower() : needle;
            const DbFilter search
                = DbFilter::containsText({{members.begin(), members.end()}, ignoreCase}, needle);
            const DbFilter::Predicate rule = [=](const Json& v) {
                return searchText(v, members, ignoreCase).contains(wanted);
            };
            filters.emplace_back(search, DbFilter::custom(rule));
            // As the product search uses it: one choice among exact members.
            filters.emplace_back(DbFilter::anyOf({DbFilter::equals("uuid", "a"), search}),
                DbFilter::custom([=](const Json& v) {
                    return (v.contains("uuid") && v["uuid"] == "a") || rule(v);
                }));
        }
    }
    // Tests of single members beside a search, as the product list's filter has them.
    const QString needle = QStringLiteral("e");
    const DbFilter search = DbFilter::containsText({{"name", "description"}, true}, needle);
    const DbFilter::Predicate rule = [=](const Json& v) {
        return searchText(v, {"name", "description"}, true).contains(needle);
    };
    filters.emplace_back(DbFilter::allOf({DbFilter::notEquals("sync_type", "delete"),
                             DbFilter::anyOf({search, DbFilter::equals("uuid", "b")}),
                             DbFilter::equals("status", 1)}),
        DbFilter::custom([=](const Json& v) {
            return member(v, "sync_type") != "delete" && (rule(v) || member(v, "uuid") == "b")
                && member(v, "status") == 1;
        }));
    for (const Json& value : {Json(nullptr), Json("1"), Json(true), Json(2.5), Json::array({1}),
             Json::object({{"a", 1}})}) {
        filters.emplace_back(DbFilter::allOf({search, DbFilter::equals("status", value)}),
            DbFilter::custom(
                [=](const Json& v) { return rule(v) && member(v, "status") == value; }));
    }
    filters.emplace_back(
        DbFilter::allOf({search, DbFilter::isNull("sync_type"), DbFilter::notNull("updated_at")}),
        DbFilter::custom([=](const Json& v) {
            return rule(v) && member(v, "sync_type").is_null()
                && !member(v, "updated_at").is_null();
        }));
    // The same tests read from their kept columns over every record (no search narrows them),
    // after the search, negated, beside a test of a whole record, and of a number that the
    // records hold as a whole number, a fraction, a text or an array.
    filters.emplace_back(DbFilter::allOf({DbFilter::notEquals("sync_type", "delete"),
                             DbFilter::equals("status", 1)}),
        DbFilter::custom([=](const Json& v) {
            return member(v, "sync_type") != "delete" && member(v, "status") == 1;
        }));
    filters.emplace_back(DbFilter::allOf({DbFilter::equals("status", -1), search}),
        DbFilter::custom([=](const Json& v) { return rule(v) && member(v, "status") == -1; }));
    filters.emplace_back(DbFilter::allOf({search, DbFilter::notEquals("status", 1),
                             DbFilter::notEquals("updated_at", nullptr)}),
        DbFilter::custom([=](const Json& v) {
            return rule(v) && member(v, "status") != 1 && !member(v, "updated_at").is_null();
        }));
    filters.emplace_back(DbFilter::allOf({search, DbFilter::equals("status", 1),
                             DbFilter::custom([](const Json& v) { return v["n"] < 500; })}),
        DbFilter::custom(
            [=](const Json& v) { return rule(v) && member(v, "status") == 1 && v["n"] < 500; }));
    // The product list's page order, and one that starts with an ascending member.
    const std::vector<std::vector<DbSortOrder>> sortings
        = {{DbSortOrder::descending("sync_type"), DbSortOrder::descending("updated_at"),
               DbSortOrder::descending("created_at")},
            {{"status", true}, DbSortOrder::descending("updated_at")}};
    // The keys of the matches of `scan` in the order of a stable sort by `orders` of their
    // stored values.
    const auto sortedKeys
        = [](LocalDatabase& db, const DbFilter& scan, const std::vector<DbSortOrder>& orders) {
              const std::vector<DbRecord> all = sortedAsStored(db.find("items", {scan}), orders);
              std::vector<qint64> keys;
              for (const DbRecord& r : all)
                  keys.push_back(r.key);
              return keys;
          };

    open();
    for (int step = 0; step < 300; ++step) {
        LocalDatabase& db = m_client->database();
        const auto& [indexed, scan] = filters[size_t(pick(int(filters.size())))];
        switch (pick(8)) {
        case 0:
        case 1:
            db.add("items", someValue());
            break;
        case 2: {
            const qint64 matching = db.count("items", scan);
            ASSERT_EQ(db.update("items", someValue(), indexed), matching);
            break;
        }
        case 3: {
            const qint64 matching = db.count("items", scan);
            ASSERT_EQ(db.remove("items", indexed), matching);
            break;
        }
        case 4:
            db.updateKey("items", pick(40) + 1, someValue());
            break;
        case 5:
            db.removeKey("items", pick(40) + 1);
            break;
        case 6:
            if (pick(10) == 0)
                db.drop("items");
            else if (pick(3) == 0)
                open(); // the collection is read afresh from the file
            break;
        default:
            break;
        }
        for (const auto& [indexedFilter, scanFilter] : filters) {
            std::vector<qint64> found, expected;
            for (const DbRecord& r : m_client->database().find("items", {indexedFilter}))
                found.push_back(r.key);
            for (const DbRecord& r : m_client->database().find("items", {scanFilter}))
                expected.push_back(r.key);
            ASSERT_EQ(found, expected) << "step " << step;
            ASSERT_EQ(m_client->database().count("items", indexedFilter), qint64(expected.size()));

            const std::vector<DbSortOrder>& orders = sortings[size_t(pick(int(sortings.size())))];
            const std::vector<qint64> sorted = sortedKeys(m_client->database(), scanFilter, orders);
            const qint64 total = qint64(sorted.size());
            const qint64 offset = pick(int(total) + 1);
            const qint64 limit = 1 + pick(8);
            const DbPage page = m_client->database().findPage(
                "items", DbFinder(indexedFilter, orders, offset, limit));
            std::vector<qint64> pageKeys;
            for (const DbRecord& r : page.records)
                pageKeys.push_back(r.key);
            ASSERT_EQ(page.total, total) << "step " << step;
            ASSERT_EQ(pageKeys,
                std::vector<qint64>(
                    sorted.begin() + offset, sorted.begin() + std::min(total, offset + limit)))
                << "step " << step << " offset " << offset;
        }
    }
}

// A product search's page: what its search texts' look-up lists is not tested against the
// text again, while every other test of its filter still decides, in either language, with case
// ignored, for parts of words, for records found only by an exact member, and in order with ties
// kept in key order.
TEST_F(LocalDatabaseTest, SearchPagesDecideEveryTestTheLookUpDoesNotProve)
{
    open();
    const char* early = "2024-05-01 10:00:00";
    const char* late = "2024-05-02 11:30:00";
    const std::vector<Json> products = {
        {{"name", "Green Tea"}, {"description", "hot"}, {"status", 1}, {"updated_at", early}},
        {{"name", "green tea"}, {"status", 1}, {"sync_type", "delete"}, {"updated_at", late}},
        {{"name", "TEA"}, {"status", 0}, {"updated_at", late}},
        {{"name", "\u1780\u17B6\u17A0\u17D2\u179C\u17C1 \u1791\u17B9\u1780\u178A\u17C4\u17C7"},
            {"status", 1}, {"updated_at", early}},
        {{"name", "\u7EFF\u8336"}, {"status", 1}, {"updated_at", early}},
        {{"name", "\u0130stanbul Tea"}, {"status", 1}, {"updated_at", late}},
        // Found by its uuid or barcode alone: the name does not hold the text.
        {{"name", "Latte"}, {"uuid", "tea"}, {"status", 1}, {"updated_at", early}},
        {{"name", "Mocha"}, {"barcode", "tea"}, {"status", 0}, {"updated_at", late}},
        {{"name", "Tea"}, {"status", 1}, {"updated_at", early}, {"sync_type", "create"}},
    };
    for (const Json& product : products)
        m_client->database().add("products", product);
    const auto productSearch = [](const QString& text) {
        const std::string exact = text.toStdString();
        return DbFilter::allOf({DbFilter::notEquals("sync_type", "delete"),
            DbFilter::anyOf({DbFilter::containsText({{"name", "description"}, true}, text),
                DbFilter::equals("uuid", exact), DbFilter::equals("barcode", exact)}),
            DbFilter::equals("status", 1)});
    };
    // The search inside an allOf of its own beside an exact member: its list holds records whose
    // status rules them out.
    const auto nested = [](const QString& text) {
        return DbFilter::anyOf({DbFilter::allOf({DbFilter::containsText({{"name"}, true}, text),
                                    DbFilter::equals("status", 1)}),
            DbFilter::equals("uuid", text.toStdString())});
    };
    const std::vector<DbSortOrder> orders = {DbSortOrder::descending("sync_type"),
        DbSortOrder::descending("updated_at"), DbSortOrder::descending("created_at")};
    struct Case {
        const char* what;
        DbFilter filter;
        std::vector<qint64> keys;
    };
    const std::vector<Case> cases = {
        {"any case; the deleted and the inactive left out", productSearch(QStringLiteral("tEa")),
            {9, 6, 1}},
        {"exact members match as typed", productSearch(QStringLiteral("tea")), {9, 6, 1, 7}},
        {"a part of a word", productSearch(QStringLiteral("ea")), {9, 6, 1}},
        {"the description", productSearch(QStringLiteral("HOT")), {1}},
        {"Khmer, inside a word", productSearch(QStringLiteral("\u1791\u17B9\u1780")), {4}},
        {"Chinese", productSearch(QStringLiteral("\u8336")), {5}},
        {"a letter that lowers to two", productSearch(QStringLiteral("\u0130ST")), {6}},
        {"nothing", productSearch(QStringLiteral("coffee")), {}},
        {"a name whose record is inactive", productSearch(QStringLiteral("Mocha")), {}},
        {"a search inside an allOf", nested(QStringLiteral("tea")), {2, 9, 6, 1, 7}},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            LocalDatabase& db = m_client->database();
            const DbPage page = db.findPage("products", DbFinder(c.filter, orders, 0, 50));
            std::vector<qint64> keys;
            for (const DbRecord& r : page.records)
                keys.push_back(r.key);
            EXPECT_EQ(keys, c.keys) << c.what << ", pass " << pass;
            EXPECT_EQ(page.total, qint64(c.keys.size())) << c.what;
            EXPECT_EQ(db.count("products", c.filter), qint64(c.keys.size())) << c.what;
        }
        // The same after the records are read afresh from the file.
        open();
    }
}

// A compaction moves the text of every record: searches and pages that read the records through
// what a search keeps of them read their new texts.
TEST_F(LocalDatabaseTest, SearchesAfterACompactionReadTheRecordsWhereTheyNowLie)
{
    LocalDatabase& db = open().database();
    for (const char* name : {"Green Tea", "Black Tea", "Iced Latte"})
        db.add("items", Json {{"name", name}, {"rev", 0}, {"updated_at", name}});
    const DbFinder finder(DbFilter::containsText({{"name"}, true}, QStringLiteral("tea")),
        {DbSortOrder::descending("updated_at")}, 0, 10);
    const auto names = [&] {
        std::vector<std::string> found;
        for (const DbRecord& record : db.findPage("items", finder).records)
            found.push_back(record.value["name"].get<std::string>() + " "
                + std::to_string(record.value["rev"].get<int>()));
        return found;
    };
    ASSERT_EQ(names(), (std::vector<std::string> {"Green Tea 0", "Black Tea 0"}));
    // Updates of the last record until the file is rewritten.
    for (int rev = 1; rev <= 6; ++rev)
        db.update("items", Json {{"rev", rev}}, DbFilter::equals("name", "Iced Latte"));
    ASSERT_EQ(db.obsoleteCount(), 0);
    ASSERT_EQ(db.lineCount(), 4);
    // Written after it, into memory the texts from before it may have been in.
    for (int i = 0; i < 20; ++i)
        db.add("items", Json {{"name", "Mocha Latte"}, {"rev", i}, {"updated_at", "Mocha"}});
    EXPECT_EQ(names(), (std::vector<std::string> {"Green Tea 0", "Black Tea 0"}));
    db.update("items", Json {{"rev", 7}}, DbFilter::equals("name", "Black Tea"));
    EXPECT_EQ(names(), (std::vector<std::string> {"Green Tea 0", "Black Tea 7"}));
}

// A page and the count of all matches come from one pass; the page is what a stable sort of
// every match would put there, whatever the kinds of the sorted values and wherever the page
// starts.
TEST_F(LocalDatabaseTest, PagesAreTheSlicesOfAStableSortOfEveryMatch)
{
    std::mt19937 random(5);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Texts that differ in case only, one the start of another, empty, and beyond ASCII (by
    // their bytes: "é" after "z"), beside other kinds, missing members and arrays (which the
    // index leaves to their records).
    const std::vector<Json> values
        = {nullptr, "create", "update", "2024-05-02 11:30:00", "2024-05-01 10:00:00", "2024-05-01",
            "", "Update", "z", "\u00e9", "\u4e2d", 3, 3.5, true, false, Json::array({1, 2})};
    LocalDatabase& db = open().database();
    for (int i = 0; i < 300; ++i) {
        Json value = Json::object();
        for (const char* member : {"sync_type", "updated_at", "created_at"}) {
            if (pick(5) > 0)
                value[member] = values[size_t(pick(int(values.size())))];
        }
        value["keep"] = pick(4) > 0;
        // A few records share a tag: finds of it are narrowed by the tag's index and read their
        // sort values from the records rather than from copies the search index keeps.
        value["tag"] = pick(6) == 0 ? "few" : "many";
        db.add("items", value);
    }
    const std::vector<DbSortOrder> orders = {DbSortOrder::descending("sync_type"),
        {"updated_at", true}, DbSortOrder::descending("created_at")};
    // The narrow find first, before any find has the index keep copies.
    for (const DbFilter& kept :
        {DbFilter::equals("tag", std::string("few")), DbFilter::equals("keep", true)}) {
        const std::vector<DbRecord> expected = sortedAsStored(db.find("items", {kept}), orders);
        const auto keysOf = [](auto first, auto last) {
            std::vector<qint64> keys;
            for (auto it = first; it != last; ++it)
                keys.push_back(it->key);
            return keys;
        };
        const qint64 total = qint64(expected.size());
        for (const auto& [offset, limit] : std::vector<std::pair<qint64, std::optional<qint64>>> {
                 {0, 50}, {50, 50}, {total - 7, 50}, {total, 50}, {total + 10, 5}, {-3, 4}, {0, 0},
                 {10, std::nullopt}, {0, std::nullopt}, {0, total + 1}}) {
            const DbPage page = db.findPage("items", DbFinder(kept, orders, offset, limit));
            const std::vector<DbRecord> found
                = db.find("items", DbFinder(kept, orders, offset, limit));
            const qint64 first = std::clamp<qint64>(offset, 0, total);
            const qint64 last = limit ? std::min(total, first + *limit) : total;
            EXPECT_EQ(page.total, total);
            EXPECT_EQ(keysOf(page.records.begin(), page.records.end()),
                keysOf(expected.begin() + first, expected.begin() + last))
                << "offset " << offset;
            EXPECT_EQ(keysOf(found.begin(), found.end()),
                keysOf(page.records.begin(), page.records.end()));
        }
    }
    // Every find collects its matches in room an earlier find left: a narrower one after them
    // holds its own matches only.
    const qint64 total = db.count("items", DbFilter::equals("keep", true));
    const DbPage others
        = db.findPage("items", DbFinder(DbFilter::equals("keep", false), orders, 0, std::nullopt));
    EXPECT_EQ(others.total, 300 - total);
    EXPECT_EQ(qint64(others.records.size()), 300 - total);
}

// A search's page sorted by dates of one shape orders its matches by numbers made from the kept
// dates; it must be the slice of a stable sort of every match all the same: dates that tie,
// missing ones (first when ascending), a date of another shape or another kind among the matches
// (seen first or last), tests of members beside the search, and fewer matches than the page.
TEST_F(LocalDatabaseTest, SearchPagesSortedByDatesAreTheSlicesOfAStableSortOfEveryMatch)
{
    std::mt19937 random(7);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Few dates, so that most matches tie with others.
    const std::vector<Json> dates = {"2024-05-02 11:30:00", "2024-05-01 10:00:00",
        "2023-12-31 23:59:59", "0000-00-00 00:00:00", "9999-99-99 99:99:99", nullptr};
    LocalDatabase& db = open().database();
    const auto add = [&](const std::string& name, const Json& updated, const Json& created) {
        Json value {{"name", name}, {"status", pick(4) == 0 ? 0 : 1}};
        if (!updated.is_null() || pick(2) == 0)
            value["updated_at"] = updated;
        if (!created.is_null() || pick(2) == 0)
            value["created_at"] = created;
        db.add("products", value);
    };
    for (int i = 0; i < 400; ++i) {
        add("Tea " + std::to_string(i), dates[size_t(pick(int(dates.size())))],
            dates[size_t(pick(int(dates.size())))]);
    }
    // Among the last matches of a search for "late": one date of another shape, one a number.
    for (int i = 0; i < 30; ++i)
        add("Late tea " + std::to_string(i), dates[size_t(pick(3))], dates[size_t(pick(3))]);
    add("Late tea, another shape", "2024-05-02T11:30:00.000000Z", "2024-05-01 10:00:00");
    add("Late tea, a number", "2024-05-02 11:30:00", 20240501);
    // The first record sets the shape of the kept dates; the first match of a search for
    // "early" is of another shape.
    db.updateKey("products", 1,
        Json {{"updated_at", "2024-05-02 11:30:00"}, {"created_at", "2024-05-01 10:00:00"}});
    db.updateKey("products", 2, Json {{"name", "Early tea"}, {"updated_at", "yesterday"}});
    db.updateKey("products", 3, Json {{"name", "Early tea"}});

    const auto search = [](const char* text) {
        return DbFilter::containsText({{"name"}, true}, QString::fromUtf8(text));
    };
    const auto active = [&](const char* text) {
        return DbFilter::allOf({search(text), DbFilter::equals("status", 1)});
    };
    const std::vector<DbSortOrder> latest
        = {DbSortOrder::descending("updated_at"), DbSortOrder::descending("created_at")};
    struct Case {
        const char* what;
        DbFilter filter;
        std::vector<DbSortOrder> orders;
    };
    const std::vector<Case> cases = {
        {"every match, latest first", search("tea"), latest},
        {"a test beside the search", active("tea"), latest},
        {"one date, ascending", search("tea"), {{"created_at", true}}},
        {"a date and a number", search("tea"),
            {DbSortOrder::descending("updated_at"), {"status", true}}},
        {"three dates and their ties", search("tea 1"),
            {{"updated_at", true}, DbSortOrder::descending("created_at"),
                DbSortOrder::descending("updated_at")}},
        {"fewer matches than the page", active("tea 12"), latest},
        {"the last matches of other shapes", search("late"), latest},
        {"the first match of another shape", search("early"), latest},
        {"nothing", search("coffee"), latest},
    };
    const auto keysOf = [](auto first, auto last) {
        std::vector<qint64> keys;
        for (auto it = first; it != last; ++it)
            keys.push_back(it->key);
        return keys;
    };
    for (const Case& c : cases) {
        const std::vector<DbRecord> expected
            = sortedAsStored(db.find("products", {c.filter}), c.orders);
        const qint64 total = qint64(expected.size());
        for (const auto& [offset, limit] :
            std::vector<std::pair<qint64, std::optional<qint64>>> {{0, 50}, {50, 50}, {3, 50},
                {0, std::nullopt}, {10, std::nullopt}, {total + 5, 5}, {-3, 4}, {0, 0}}) {
            const DbPage page
                = db.findPage("products", DbFinder(c.filter, c.orders, offset, limit));
            const qint64 first = std::clamp<qint64>(offset, 0, total);
            const qint64 last = limit ? std::min(total, first + *limit) : total;
            EXPECT_EQ(page.total, total) << c.what;
            EXPECT_EQ(keysOf(page.records.begin(), page.records.end()),
                keysOf(expected.begin() + first, expected.begin() + last))
                << c.what << ", offset " << offset;
        }
    }
}

// What a scan keeps of the members it sorts by and tests is compact: most dates keep only their
// digits. Pages and tests read from it agree with the records themselves, whatever the dates
// look like (another format, escapes, other scripts, too many digits, a number, missing), before
// and after writes that bring new formats, and once the file is read again.
TEST_F(LocalDatabaseTest, KeptDatesSortAndTestAsTheRecordsThemselves)
{
    std::mt19937 random(11);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const std::vector<Json> dates = {"2024-05-02 11:30:00", "2024-05-02 11:30:00",
        "2024-05-01 10:00:00", "2023-12-31 23:59:59", "2024-05-02 09:30:00", "0000-00-00 00:00:00",
        "02/05/2024 11:30:00", "2024-05-02T11:30:00.000000Z", "2024-05-02 11:30",
        "2024-05-02 11:30:00 ", "2024\u00a005-02", "\u0032024-05-02 11:30:00", "ទឹ 2024", "茶", "",
        "12345678901234567890123", "1234567890123456789", "9999999999999999999", "a", "A", 20240502,
        2.5, nullptr, Json::array({"2024"}), true};
    const auto someRecord = [&] {
        Json value = Json::object();
        for (const char* member : {"updated_at", "created_at"}) {
            if (pick(6) > 0) {
                const Json& date = dates[size_t(pick(int(dates.size())))];
                // Escapes as the back end may send them: the stored text holds the character.
                value[member]
                    = date.is_string() ? json::parse("\"" + date.get<std::string>() + "\"") : date;
            }
        }
        value["keep"] = pick(5) > 0;
        return value;
    };
    LocalDatabase* db = &open().database();
    // The first records set the shape of the kept texts: the common date first.
    db->add("items",
        Json {{"updated_at", "2024-05-02 11:30:00"}, {"created_at", "2024-05-01 10:00:00"},
            {"keep", true}});
    for (int i = 0; i < 400; ++i)
        db->add("items", someRecord());

    const std::vector<std::vector<DbSortOrder>> sortings = {
        {DbSortOrder::descending("updated_at"), DbSortOrder::descending("created_at")},
        {{"created_at", true}, {"updated_at", true}},
    };
    const std::vector<std::pair<DbFilter, DbFilter::Predicate>> filters = {
        {DbFilter::equals("keep", true), [](const Json& v) { return v["keep"] == true; }},
        {DbFilter::allOf({DbFilter::equals("keep", true),
             DbFilter::notEquals("updated_at", "2024-05-02 11:30:00")}),
            [](const Json& v) {
                return v["keep"] == true
                    && !(v.contains("updated_at") && v["updated_at"] == "2024-05-02 11:30:00");
            }},
        {DbFilter::allOf({DbFilter::notEquals("keep", false), DbFilter::notNull("created_at")}),
            [](const Json& v) {
                return v["keep"] != false && v.contains("created_at") && !v["created_at"].is_null();
            }},
        {DbFilter::allOf(
             {DbFilter::equals("keep", true), DbFilter::equals("created_at", 20240502)}),
            [](const Json& v) {
                return v["keep"] == true && v.contains("created_at") && v["created_at"] == 20240502;
            }},
        {DbFilter::allOf({DbFilter::equals("keep", true), DbFilter::isNull("updated_at")}),
            [](const Json& v) {
                return v["keep"] == true
                    && (!v.contains("updated_at") || v["updated_at"].is_null());
            }},
    };
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const auto& [filter, rule] : filters) {
            for (const std::vector<DbSortOrder>& orders : sortings) {
                const std::vector<DbRecord> expected
                    = sortedAsStored(db->find("items", {DbFilter::custom(rule)}), orders);
                std::vector<qint64> expectedKeys, foundKeys;
                for (const DbRecord& record : expected)
                    expectedKeys.push_back(record.key);
                const DbPage page
                    = db->findPage("items", DbFinder(filter, orders, 0, std::nullopt));
                for (const DbRecord& record : page.records)
                    foundKeys.push_back(record.key);
                ASSERT_FALSE(expectedKeys.empty());
                EXPECT_EQ(foundKeys, expectedKeys);
                EXPECT_EQ(page.total, qint64(expectedKeys.size()));
            }
        }
    };
    check("built from the records");
    // Writes keep the copies in step: changed dates, new records, deletions, and a stretch of
    // another format long enough to rewrite what the texts are kept in.
    for (int i = 0; i < 300; ++i) {
        const qint64 key = pick(500) + 1;
        switch (pick(3)) {
        case 0:
            db->updateKey("items", key, someRecord());
            break;
        case 1:
            db->removeKey("items", key);
            break;
        default:
            db->add("items", someRecord());
            break;
        }
    }
    const qint64 moving = db->add("items", someRecord());
    for (int i = 0; i < 3000; ++i) {
        const std::string date = "Saturday, " + std::to_string(i) + " May 2024 at eleven thirty";
        ASSERT_EQ(db->updateKey("items", moving,
                      Json {{"updated_at", date}, {"created_at", date}, {"keep", true}}),
            1);
    }
    check("after writes");
    db = &open().database();
    check("read again");
}

// Records are held as the text of their values. A record reads the same, and member tests
// select it the same, whether it was written in this run, read from the file, or copied by a
// compaction; the compacted file holds the lines the writes wrote.
TEST_F(LocalDatabaseTest, RecordsReadTheSameWrittenReadBackOrCompacted)
{
    const std::vector<Json> values = {
        object(R"({"s":"a \"q\" \\ \n\t \u0001 é 中文 ខ្មែរ","n":5})"),
        object(R"({"n":5.0,"f":-0.0,"e":1e300,"tiny":5e-324})"),
        Json {{"big", std::numeric_limits<quint64>::max()},
            {"low", std::numeric_limits<qint64>::min()}},
        object(R"({"when":{"@Timestamp":"x"},"list":[{"@b":1},[{"@c":[]}]],"n":"5"})"),
        object(R"({"@only":1})"),
        object(R"({"@":{"a":1},"n":null,"v":[{"barcode":"9"}]})"),
    };
    // Each filter with the positions of the values it selects.
    const std::vector<std::pair<DbFilter, std::vector<qint64>>> filters = {
        {DbFilter::equals("s", "a \"q\" \\ \n\t \x01 é 中文 ខ្មែរ"), {1}},
        {DbFilter::equals("n", 5), {1, 2}},
        {DbFilter::equals("n", "5"), {4}},
        {DbFilter::isNull("n"), {3, 5, 6}},
        {DbFilter::notEquals("n", 5.0), {3, 4, 5, 6}},
        {DbFilter::equals("big", std::numeric_limits<quint64>::max()), {3}},
        {DbFilter::equals("low", std::numeric_limits<qint64>::min()), {3}},
        {DbFilter::equals("when", object(R"({"@Timestamp":"x"})")), {4}},
        {DbFilter::equals("@only", 1), {5}},
        {DbFilter::equals("@", object(R"({"a":1})")), {6}},
        {DbFilter::anyElementEquals("v", "barcode", "9"), {6}},
    };
    std::vector<std::string> expected;
    for (size_t i = 0; i < values.size(); ++i)
        expected.push_back(std::to_string(i + 1) + ":" + values[i].dump());
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(records("items"), expected);
        for (size_t f = 0; f < filters.size(); ++f) {
            std::vector<qint64> keys;
            for (const DbRecord& r : m_client->database().find("items", {filters[f].first}))
                keys.push_back(r.key);
            EXPECT_EQ(keys, filters[f].second) << "filter " << f;
        }
    };

    LocalDatabase& db = open().database();
    for (const Json& value : values)
        db.add("items", value);
    const QByteArray written = fileBytes();
    check("written");
    close();
    open();
    check("read back");

    // Superseded lines force a compaction, which copies every record's text into the new file.
    for (int n = 0; n < 8; ++n)
        m_client->database().add("scratch", Json {{"n", n}});
    m_client->database().drop("scratch");
    EXPECT_EQ(m_client->database().obsoleteCount(), 0);
    EXPECT_EQ(fileBytes(), written);
    check("compacted");
    close();
    open();
    check("compacted and read back");
}

// A line in the file may space its value out or write its numbers and texts in other forms; the
// record is kept, and written by a compaction, as a write of its value would write it.
TEST_F(LocalDatabaseTest, RecordsReadFromTheFileAreKeptAsTheirValuesWouldBeWritten)
{
    writeFile(path(),
        metaLine
            + R"({ "key" : 1 , "store" : "p" , "value" : { "a" : 1.50 , "b" : "\u00e9" , "c" : 2E1 } })"
              "\n"
              R"({"key":1,"deleted":true,"store":"p"})"
              "\n"
              R"({"key":2,"store":"p","value":{"x":{"@":{"@y":1}},"z":{"@":{"a":1}},"k":1,"k":2}})"
              "\n");
    LocalDatabase& db = open().database();
    EXPECT_EQ(db.updateKey("p", 2, Json {{"n", 1}}), 1);
    // Enough superseded lines for a compaction.
    for (int n = 0; n < 6; ++n)
        db.add("scratch", Json {{"n", n}});
    db.drop("scratch");
    EXPECT_EQ(fileBytes(),
        metaLine
            + R"({"key":2,"store":"p","value":{"x":{"@":{"@y":1}},"z":{"a":1},"k":2,"n":1}})"
              "\n");
    EXPECT_EQ(
        records("p"), std::vector<std::string> {R"(2:{"x":{"@y":1},"z":{"a":1},"k":2,"n":1})"});

    close();
    writeFile(path(),
        metaLine
            + R"({ "key" : 1 , "store" : "p" , "value" : { "a" : 1.50 , "b" : "\u00e9" , "c" : 2E1 } })"
              "\n"
              R"({"key":2,"store":"p","value":{"a":1}})"
              "\n"
              R"({"key":2,"deleted":true,"store":"p"})"
              "\n");
    LocalDatabase& again = open().database();
    EXPECT_EQ(again.count("p", DbFilter::equals("a", 1.5)), 1);
    for (int n = 0; n < 6; ++n)
        again.add("scratch", Json {{"n", n}});
    again.drop("scratch");
    EXPECT_EQ(fileBytes(),
        metaLine
            + R"({"key":1,"store":"p","value":{"a":1.5,"b":"é","c":20.0}})"
              "\n");
}

// Lines as the program writes them are kept as they are, without building their values; any
// other line is read as before. Both must give what a write of the value would write: the
// number forms, escapes, texts past ASCII and member order of each line, a repeated name's last
// value, and a damaged line dropped (with a copy of the file kept) while the others load.
TEST_F(LocalDatabaseTest, LinesInWrittenFormAreKeptAsTheyAreAndOthersAsTheirValuesWouldBeWritten)
{
    const std::vector<std::pair<std::string, std::string>> lines = {
        // In written form: kept as they are.
        {R"({"key":1,"store":"p","value":{"z":1,"a":5,"b":5.0,"c":-0.5,"d":1e+21,"e":null}})",
            R"(1:{"z":1,"a":5,"b":5.0,"c":-0.5,"d":1e+21,"e":null})"},
        {"{\"key\":2,\"store\":\"p\",\"value\":{\"t\":\"tab\\t \\\"q\\\" "
         "\\u0001\",\"u\":\"caf\xc3\xa9 "
         "\xe1\x9e\x80\",\"l\":[{\"y\":[]},{}]}}",
            "2:{\"t\":\"tab\\t \\\"q\\\" \\u0001\",\"u\":\"caf\xc3\xa9 "
            "\xe1\x9e\x80\",\"l\":[{\"y\":[]},"
            "{}]}"},
        // Other forms: built and written again.
        {R"({"key":3,"store":"p","value":{"a":1e3,"b":5.00,"c":"caf\u00e9","d":"\/","e":"\u001F"}})",
            "3:{\"a\":1000.0,\"b\":5.0,\"c\":\"caf\xc3\xa9\",\"d\":\"/\",\"e\":\"\\u001f\"}"},
        {R"({"key":4,"store":"p","value":{"k":1,"j":0,"k":2}})", R"(4:{"k":2,"j":0})"},
        {R"({"key":5,"store":"p","value":{"a":1}} )", R"(5:{"a":1})"},
        {R"({"key":6,"store":"p","value":{"a":1},"value":{"b":2}})", R"(6:{"b":2})"},
        {R"({"key":7,"store":"p","value":{"a":1},"deleted":true})", ""},
        {R"({"key":8,"store":"p\u0071","value":{"a":1}})", ""},
        {R"({"store":"p","key":9,"value":{"a":-1}})", R"(9:{"a":-1})"},
        // Damaged: dropped, the others still load.
        {R"({"key":10,"store":"p","value":{"a":1,}})", ""},
        {R"({"key":11,"store":"p","value":[1]})", ""},
        {R"({"key":12,"store":"p","value":{"a":"\x"}})", ""},
        {"{\"key\":13,\"store\":\"p\",\"value\":{\"a\":\"bad \xff\"}}", ""},
    };
    QByteArray file = metaLine;
    std::vector<std::string> expected;
    for (const auto& [line, record] : lines) {
        file += QByteArray::fromStdString(line) + '\n';
        if (!record.empty())
            expected.push_back(record);
    }
    for (const bool inBackground : {false, true}) {
        SCOPED_TRACE(inBackground ? "opened in the background" : "opened at once");
        for (const QString& copy : damagedCopies())
            QFile::remove(m_dir.filePath(copy));
        writeFile(path(), file);
        if (inBackground)
            openInBackground();
        else
            open();
        EXPECT_EQ(records("p"), expected);
        EXPECT_EQ(records("pq"), std::vector<std::string> {R"(8:{"a":1})"});
        EXPECT_EQ(m_client->database().count("p", DbFilter::equals("b", 5.0)), 2);
        EXPECT_EQ(damagedCopies().size(), 1);
        // The file was rewritten with every record that loaded, each as it is kept.
        close();
        const QByteArray rewritten = fileBytes();
        for (const std::string& record : expected) {
            const std::string key = record.substr(0, record.find(':'));
            const std::string line = "{\"key\":" + key
                + ",\"store\":\"p\",\"value\":" + record.substr(record.find(':') + 1) + "}\n";
            EXPECT_TRUE(rewritten.contains(QByteArray::fromStdString(line))) << line;
        }
    }
}

// Look-ups of a text, or of its absence, in the members of a list's elements (a product's
// variants' barcodes, an order's payments' ids) go through an index of their own, kept up to date
// by every write; they must answer as a scan does, whatever shape the list and its elements have.
TEST_F(LocalDatabaseTest, ElementLookUpsAnswerAsAScanAcrossWritesAndReopenings)
{
    std::mt19937 random(11);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // A code with an escape in its text, too.
    const std::vector<Json> codes = {"1", "2", "3", 3, nullptr, "1\"2"};
    const auto someValue = [&] {
        Json value = Json::object();
        switch (pick(4)) {
        case 0:
            break; // no list
        case 1:
            value["variants"] = pick(2) ? Json("1") : Json::object({{"barcode", "1"}});
            break;
        default: {
            Json list = Json::array();
            for (int n = pick(4); n > 0; --n) {
                if (pick(5) == 0)
                    list.push_back(codes[size_t(pick(int(codes.size())))]);
                else if (pick(4) == 0)
                    list.push_back(Json::object());
                else if (pick(5) == 0) // a member of the same name nested before its own
                    list.push_back(Json {{"a", {{"barcode", "1"}}},
                        {"barcode", codes[size_t(pick(int(codes.size())))]}});
                else
                    list.push_back(Json {{"barcode", codes[size_t(pick(int(codes.size())))]}});
            }
            value["variants"] = list;
        }
        }
        value["n"] = pick(100);
        return value;
    };
    const auto scanFor = [](std::string code) {
        return DbFilter::custom([code](const Json& v) {
            if (!v.contains("variants") || !v["variants"].is_array())
                return false;
            for (const Json& item : v["variants"]) {
                if (item.is_object() && item.contains("barcode") && item["barcode"] == code)
                    return true;
            }
            return false;
        });
    };
    // An element without a code.
    const DbFilter scanForNone = DbFilter::custom([](const Json& v) {
        if (!v.contains("variants") || !v["variants"].is_array())
            return false;
        for (const Json& item : v["variants"]) {
            if (item.is_object() && (!item.contains("barcode") || item["barcode"].is_null()))
                return true;
        }
        return false;
    });
    const auto keys = [&](const DbFilter& filter) {
        std::vector<qint64> out;
        for (const DbRecord& r : m_client->database().find("items", {filter}))
            out.push_back(r.key);
        return out;
    };

    open();
    for (int step = 0; step < 300; ++step) {
        LocalDatabase& db = m_client->database();
        const std::string code = std::to_string(pick(3) + 1);
        const DbFilter indexed = DbFilter::anyElementEquals("variants", "barcode", code);
        switch (pick(7)) {
        case 0:
        case 1:
            db.add("items", someValue());
            break;
        case 2:
            ASSERT_EQ(db.update("items", someValue(), indexed), db.count("items", scanFor(code)));
            break;
        case 3:
            db.updateKey("items", pick(30) + 1, someValue());
            break;
        case 4:
            db.remove("items", indexed);
            break;
        case 5:
            if (pick(10) == 0)
                db.drop("items");
            else if (pick(3) == 0)
                open();
            break;
        default:
            db.removeKey("items", pick(30) + 1);
            break;
        }
        for (const char* each : {"1", "2", "3"}) {
            ASSERT_EQ(
                keys(DbFilter::anyElementEquals("variants", "barcode", each)), keys(scanFor(each)))
                << "step " << step << " code " << each;
        }
        ASSERT_EQ(keys(DbFilter::anyElementIsNull("variants", "barcode")), keys(scanForNone))
            << "step " << step;
    }
}

} // namespace

namespace {

// A value as a record writing its own text would hand it over (record_members.h).
json::WrittenObject writtenOf(const Json& value, bool hasNamesWithAt = false)
{
    return {json::dump(value).toStdString(), hasNamesWithAt, nullptr};
}

} // namespace

// Values that come as text are kept, written and found as the same values built would be: the
// same lines in the file, and the indexes and search texts kept in step, before and after a
// reopening. One that names a value JSON text cannot hold fails the whole write.
TEST_F(LocalDatabaseTest, ValuesWrittenAsTextAreStoredAsTheirBuiltValuesWouldBe)
{
    const std::vector<Json> values = {object(R"({"uuid":"a","name":"Green Tea","n":2,"p":1.0})"),
        object(R"({"uuid":"b","name":"\u7EFF\u8336 tea","n":1,"sync_type":"create"})"),
        object(R"({"uuid":null,"name":"say \"tea\"\n","n":3,"list":[1,{"x":2.5}]})"),
        object(R"({"uuid":"a","n":0,"sync_type":"delete"})"), object(R"({})")};
    const DbFilter byUuid = DbFilter::equals("uuid", "a");
    const DbFilter search = DbFilter::containsText({{"name"}, true}, QStringLiteral("TEA"));
    const DbFinder sorted(DbFilter::notNull("n"), {DbSortOrder::descending("n")});
    const auto answers = [&](const char* collection) {
        LocalDatabase& db = m_client->database();
        std::vector<std::string> out;
        for (const DbFinder& finder : {DbFinder(byUuid), DbFinder(search), sorted}) {
            for (const DbRecord& r : db.find(collection, finder))
                out.push_back(std::to_string(r.key) + ":" + r.value.dump());
            out.emplace_back("|");
        }
        return out;
    };
    // The lines of one collection, without its name.
    const auto linesOf = [&](const char* collection) {
        const QByteArray store = QByteArray(",\"store\":\"") + collection + "\"";
        QList<QByteArray> out;
        for (const QByteArray& line : fileBytes().split('\n')) {
            if (line.contains(store))
                out.push_back(QByteArray(line).replace(store, ""));
        }
        return out;
    };

    LocalDatabase& db = open().database();
    for (const char* collection : {"built", "written"}) {
        db.add(collection, values[0]);
        answers(collection); // builds the indexes and search texts that the writes keep
    }
    db.addAll("built", values);
    std::vector<json::WrittenObject> written;
    for (const Json& value : values)
        written.push_back(writtenOf(value));
    db.addAll("written", std::move(written));
    EXPECT_EQ(linesOf("written"), linesOf("built"));
    EXPECT_EQ(answers("written"), answers("built"));

    // Objects of the shape of special values are wrapped, as when built.
    const Json special = object(R"({"uuid":"a","when":{"@Timestamp":"x"}})");
    db.add("built", special);
    db.addAll("written", std::vector {writtenOf(special, true)});
    EXPECT_EQ(linesOf("written"), linesOf("built"));
    EXPECT_TRUE(linesOf("written").back().endsWith(R"("when":{"@":{"@Timestamp":"x"}}}})"));
    EXPECT_EQ(answers("written"), answers("built"));

    const QByteArray before = fileBytes();
    std::vector<json::WrittenObject> page {
        writtenOf(values[0]), writtenOf(object(R"({"p":null})"))};
    page.back().unwritableType = "non-finite number";
    try {
        db.addAll("written", std::move(page));
        ADD_FAILURE() << "expected an error";
    } catch (const LocalDatabaseError& error) {
        EXPECT_EQ(error.kind(), LocalDatabaseError::Kind::UnsupportedValue);
        EXPECT_STREQ(error.what(), "type non-finite number not supported");
    }
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(db.count("written", std::nullopt), 7);

    const std::vector<std::string> built = answers("built");
    open();
    EXPECT_EQ(answers("written"), built);
}

// Tests of single members read them from the record's text without parsing the rest: a member
// found after texts that hold quotes, backslashes and brackets, and after nested values, reads
// as the parsed record's member does; a missing or null one reads as absent. So does one whose
// name the text holds earlier within a text, after a comma in a text or in a nested object.
TEST(DbValueTest, AMemberReadFromTheTextIsTheParsedRecordsMember)
{
    const std::vector<Json> records {
        object(R"({"a":"x\\\"}],{\"b\":1","b":[{"c":"]}\""},[],{}],"o":{"p":{"q":"\\"}},"n":-2.5,)"
               R"("t":true,"f":false,"z":null,"s":"caf\u00e9 \"q\"","e":"","name":"n1","last":7})"),
        object(R"({"s":"x,\"k\":1,\"t\":\"y\"","t":"the t","k":"the k","n":"{","z":null})"),
        object(R"({"o":{"k":"in o","z":1},"k":"the k","l":[{"z":2}],"z":"the z"})"),
        object(R"({"a":"{","k":"after a brace in a text","b":"[","z":3})"),
    };
    for (const auto& [record, member] : std::vector<std::pair<Json, std::string>> {
             {records[0], "a"}, {records[0], "b"}, {records[0], "o"}, {records[0], "n"},
             {records[0], "t"}, {records[0], "f"}, {records[0], "z"}, {records[0], "s"},
             {records[0], "e"}, {records[0], "name"}, {records[0], "last"}, {records[0], "missing"},
             {records[0], "p"}, {records[0], "c"}, {records[1], "k"}, {records[1], "t"},
             {records[1], "z"}, {records[1], "missing"}, {records[2], "k"}, {records[2], "z"},
             {records[2], "missing"}, {records[3], "k"}, {records[3], "z"}}) {
        SCOPED_TRACE(member);
        const std::string text = record.dump();
        SCOPED_TRACE(text);
        const DbValue fromText(text);
        // What the text alone tells of the member agrees with the parsed record.
        const DbValue::Peek peeked = fromText.peek(member);
        const Json* parsed = dbMember(record, member);
        using Kind = DbValue::Peek::Kind;
        switch (peeked.kind) {
        case Kind::Absent:
            EXPECT_EQ(parsed, nullptr);
            break;
        case Kind::Text:
            ASSERT_TRUE(parsed && parsed->is_string());
            EXPECT_EQ(peeked.text, parsed->get<std::string>());
            break;
        case Kind::Other:
            EXPECT_TRUE(parsed && !parsed->is_string());
            break;
        case Kind::Unknown:
            // Only a text with escapes needs member() to read it.
            EXPECT_TRUE(parsed && parsed->is_string()
                && parsed->get<std::string>().find_first_of("\\\"") != std::string::npos);
            break;
        }
        const Json* read = fromText.member(member);
        ASSERT_EQ(read == nullptr, parsed == nullptr);
        if (read) {
            EXPECT_EQ(*read, *parsed);
        }
        // Asked again, the same answer.
        EXPECT_EQ(fromText.member(member), read);
    }
    EXPECT_EQ(DbValue(std::string("{}")).member("a"), nullptr);

    // The name at every place of the text, with look-alikes before it: a name that begins
    // another ("kk"), the name's start within a text, and the name at the very end of the text.
    for (size_t pad = 0; pad <= 40; ++pad) {
        const std::string padding(pad, 'x');
        for (const std::string& text : {R"({"p":")" + padding + R"(","kk":1,"s":"\"k\"","k":"v"})",
                 R"({"p":")" + padding + R"(\"k\":","k":"v"})"}) {
            SCOPED_TRACE(text);
            const DbValue::Peek peeked = DbValue(text).peek("k");
            EXPECT_EQ(peeked.kind, DbValue::Peek::Kind::Text);
            EXPECT_EQ(peeked.text, "v");
            EXPECT_EQ(DbValue(text).peek("q").kind, DbValue::Peek::Kind::Absent);
        }
    }
}

// Texts replaced, inserted and erased many times over, so that most of the block is left behind
// by them and rewritten more than once, read back as a list of strings would hold them.
TEST(DbTextColumnTest, RowsReadAsAListOfTextsAcrossChangesAndRewrites)
{
    std::mt19937 random(5);
    const auto pick = [&](size_t n) { return size_t(random() % n); };
    const auto someText = [&] { return std::string(pick(300), char('a' + pick(26))); };
    std::vector<std::string> expected(2000);
    for (std::string& text : expected)
        text = someText();
    DbTextColumn column;
    column.build(expected.size(), [&](size_t row, std::string& text) { text = expected[row]; });
    for (int step = 0; step < 20000; ++step) {
        const size_t row = pick(expected.size() + 1);
        const std::string text = someText();
        if (row == expected.size() || step % 7 == 0) {
            column.insert(row, text);
            expected.insert(expected.begin() + qsizetype(row), text);
        } else if (step % 5 == 0) {
            column.erase(row);
            expected.erase(expected.begin() + qsizetype(row));
        } else {
            column.set(row, text);
            expected[row] = text;
        }
    }
    ASSERT_EQ(column.size(), expected.size());
    for (size_t row = 0; row < expected.size(); ++row)
        ASSERT_EQ(column.at(row), expected[row]) << "row " << row;
}
