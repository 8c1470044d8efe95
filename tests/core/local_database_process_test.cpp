#include <gtest/gtest.h>

#include <map>
#include <random>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "core/local_db/local_database.h"
#include "core/local_db/local_database_error.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

QString writerProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("db_writer"));
}

// What the writer reported as stored: each record's id and its last acknowledged "rev".
void readAcknowledged(const QByteArray& output, std::map<std::string, qint64>& acknowledged)
{
    // A line cut off by the kill is not an acknowledgement.
    const QByteArray complete = output.left(output.lastIndexOf('\n') + 1);
    for (const QByteArray& line : complete.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == "add")
            acknowledged.try_emplace(words[1].toStdString(), 0);
        else if (words.size() == 3 && words[0] == "rev")
            acknowledged[words[1].toStdString()] = words[2].toLongLong();
    }
}

TEST(LocalDatabaseProcess, KillingTheWriterAtRandomMomentsLosesNoAcknowledgedWrite)
{
    QTemporaryDir dir;
    std::mt19937 random(std::random_device {}());
    std::map<std::string, qint64> acknowledged;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess writer;
        writer.start(writerProgram(), {QStringLiteral("write"), dir.path()});
        // Each kill lands while the writer is writing, however slow the machine is: after its
        // first acknowledged record, at a random moment.
        QByteArray output;
        while (!output.contains("\nadd ")) {
            ASSERT_TRUE(writer.waitForReadyRead(10000))
                << writer.readAllStandardError().toStdString();
            output += writer.readAllStandardOutput();
        }
        QThread::msleep(std::uniform_int_distribution<int>(0, 80)(random));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(10000));
        output += writer.readAllStandardOutput();
        readAcknowledged(output, acknowledged);

        auto database = LocalDatabase::open(dir.path());
        std::map<std::string, qint64> stored;
        for (const DbRecord& record : database->find("orders", {}))
            stored[record.value["id"].get<std::string>()] = record.value["rev"].get<qint64>();
        for (const auto& [id, rev] : acknowledged) {
            const auto it = stored.find(id);
            ASSERT_NE(it, stored.end()) << "lost " << id;
            // A write may reach the file just before the kill and never be acknowledged.
            EXPECT_GE(it->second, rev) << id;
        }
    }
    EXPECT_GE(acknowledged.size(), 25u);
}

TEST(LocalDatabaseProcess, ASecondProcessIsToldThatTheDatabaseIsInUse)
{
    QTemporaryDir dir;
    const auto runOpen = [&](QByteArray* errorText) {
        QProcess other;
        other.start(writerProgram(), {QStringLiteral("open"), dir.path()});
        EXPECT_TRUE(other.waitForFinished(10000));
        *errorText = other.readAllStandardError();
        return other.exitCode();
    };

    QByteArray errorText;
    {
        auto database = LocalDatabase::open(dir.path());
        database->add("printers", Json {{"uuid", "p"}});
        EXPECT_EQ(runOpen(&errorText), 3);
        EXPECT_TRUE(errorText.contains("already in use by another running instance"))
            << errorText.toStdString();
        EXPECT_TRUE(errorText.contains("svl_pos.db"));
        EXPECT_EQ(database->count("printers", std::nullopt), 1);
    }
    EXPECT_EQ(runOpen(&errorText), 0) << errorText.toStdString();
}

#ifdef Q_OS_UNIX
// An instance that has just made its lock file holds it before it has written who it is: a
// second one refused at that moment names no process rather than "process 0".
TEST(LocalDatabaseProcess, ALockNotYetSignedNamesNoProcess)
{
    QTemporaryDir dir;
    const QByteArray lockPath
        = QDir(dir.path()).filePath(QString::fromLatin1(LocalDatabase::lockFileName)).toLocal8Bit();
    const int held = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    std::string message;
    try {
        LocalDatabase::open(dir.path());
    } catch (const LocalDatabaseError& error) {
        message = error.what();
    }
    ::close(held);

    EXPECT_NE(message.find("already in use by another running instance"), std::string::npos)
        << message;
    EXPECT_EQ(message.find("process 0"), std::string::npos) << message;
}
#endif

} // namespace
