#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include "app/app_entry.h"
#include "core/di/dependency_options.h"
#include "core/di/service_locator.h"
#include "core/local_db/local_database_client.h"
#include "data/preferences/preference_store.h"
#include "platform/secret_store.h"
#include "presentation/app_graph.h"
#include "support/await.h"
#include "support/fake_backend/fake_backend.h"

namespace {

// Starts the program over the given documents folder and returns the text of the message box
// named `boxName` that it shows (empty when none comes).
QString messageShownFor(const QTemporaryDir& dir, const QString& documents,
    const char* boxName = "startFailureBox",
    std::chrono::milliseconds wait = std::chrono::seconds(10))
{
    const QString preferences = dir.filePath(QStringLiteral("preferences.json"));
    PreferenceStore(preferences)
        .setString(QStringLiteral("current_language"), QStringLiteral("en"));
    DependencyOptions& options = dependencyOptions();
    options.preferencesFile = preferences;
    options.databaseFolder = documents;
    options.secretStore = [] { return std::make_unique<MemorySecretStore>(); };

    QMainWindow window;
    window.show();
    startApplication(window);
    QMessageBox* box = nullptr;
    test::waitUntil(
        [&] {
            box = window.findChild<QMessageBox*>(QString::fromLatin1(boxName));
            return box && box->isVisible();
        },
        wait);
    const QString text = box ? box->text() : QString();
    // Deleted unanswered and cut off first: answering would end the test program.
    if (box)
        QObject::disconnect(box, nullptr, nullptr, nullptr);
    delete box;
    delete window.takeCentralWidget();
    AppGraph::tearDown();
    dependencyOptions() = {};
    return text;
}

QString startFailureShownFor(const QTemporaryDir& dir, const QString& documents)
{
    return messageShownFor(dir, documents);
}

// What a second instance says: also which file blocks the start, should no other instance run.
QString alreadyRunning(const QString& documents)
{
    return QStringLiteral("The program is already running on this computer. Use the open window, "
                          "or close it before starting the program again. If it is not running, "
                          "the file %1 blocks the start: delete it and start the program again.")
        .arg(QDir::toNativeSeparators(documents + QStringLiteral("/svl_pos.db.lock")));
}

} // namespace

TEST(StartFailureTest, ASecondInstanceOrAnUnusableFolderSaysWhy)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("documents"));
    {
        // The first instance holds the database.
        auto first = test::await(LocalDatabaseClient::provideDatabase(documents));
        EXPECT_EQ(startFailureShownFor(dir, documents), alreadyRunning(documents));
    }

    // A file where the folder should be: nothing can be created in it.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(startFailureShownFor(dir, blocked),
        QStringLiteral("The program cannot use its documents folder (%1). Make sure the folder "
                       "exists and can be written to, then start the program again.")
            .arg(blocked));
}

// A lock that no running instance holds, in a folder mounted read-only, cannot be taken over:
// the start says the folder cannot be written and where, not that the program is running. The
// folder is a read-only mount of its own, where the test may mount one.
TEST(StartFailureTest, ALeftOverLockInAReadOnlyFolderNamesTheFolder)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    if (QProcess::execute(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), documents})
        != 0)
        GTEST_SKIP() << "no file system can be mounted here";
    struct Unmount {
        QString folder;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {folder}); }
    } unmount {documents};
    // Left by an instance that has ended since.
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QFile lock(QDir(documents).filePath(QStringLiteral("svl_pos.db.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nsarvelinto_pos\n" + QSysInfo::machineHostName().toUtf8()
        + '\n');
    lock.close();
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"),
                  {QStringLiteral("-o"), QStringLiteral("remount,ro"), documents}),
        0);

    EXPECT_EQ(startFailureShownFor(dir, documents),
        QStringLiteral("The program cannot write to its documents folder (%1); it may be mounted "
                       "read-only. Make the folder writable, then start the program again.")
            .arg(QDir::toNativeSeparators(documents)));
}

// A second instance stops before it sends a request or changes a preference of the first one,
// which may hold its sign-in in memory only (no token stored).
TEST(StartFailureTest, ASecondInstanceStopsBeforeAnyRequestOrPreferenceChange)
{
    test::FakeBackend backend;
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("documents"));
    const QString preferencesFile = dir.filePath(QStringLiteral("preferences.json"));
    {
        PreferenceStore preferences(preferencesFile);
        preferences.setBool(QStringLiteral("isLoggedIn"), true);
        preferences.setBool(QStringLiteral("check_in"), true);
        preferences.setString(
            QStringLiteral("store"), QStringLiteral(R"({"id": 1, "name": "Corner Mart"})"));
    }
    auto first = test::await(LocalDatabaseClient::provideDatabase(documents));
    dependencyOptions().baseUrl = backend.baseUrl();
    EXPECT_EQ(startFailureShownFor(dir, documents), alreadyRunning(documents));
    EXPECT_TRUE(backend.requests().empty()) << backend.requests().front().path;
    const PreferenceStore after(preferencesFile);
    EXPECT_EQ(after.getBool(QStringLiteral("isLoggedIn")), true);
    EXPECT_EQ(after.getBool(QStringLiteral("check_in")), true);
    EXPECT_TRUE(after.contains(QStringLiteral("store")));
}

// The opening kept the readable records of a damaged file and a copy of it: the cashier hears of
// it at the start, with where the copy is.
TEST(StartFailureTest, ADamagedDatabaseIsToldOnceAtTheStart)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    {
        QFile file(QDir(documents).filePath(QStringLiteral("svl_pos.db")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"versi\n{\"key\":1,\"store\":\"orders\",\"value\":{\"n\":0}}\n");
    }
    const QString text = messageShownFor(dir, documents, "damagedDataBox");
    const QStringList copies
        = QDir(documents).entryList({QStringLiteral("svl_pos.db.damaged-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(text.contains(QDir(documents).filePath(copies.front()))) << text.toStdString();

    // The next start finds a sound file and says nothing.
    QTemporaryDir again;
    EXPECT_TRUE(messageShownFor(again, documents, "damagedDataBox", std::chrono::milliseconds(1500))
                    .isEmpty());
}
