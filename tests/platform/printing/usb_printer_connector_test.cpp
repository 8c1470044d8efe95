/*
 * Exercises LinuxUsbPrinterConnector on a temporary directory that plays the device directory. The
 * connector lists the lp nodes there, writes each job to the node it is given, refuses names that
 * are not in its listing, and reports its state through status and statusChanged. A named pipe
 * drained by a timer stands in for a slow printer. Stopping the drain makes writes block until the
 * connector's timeout.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/printing/usb_printer_connector.h"
#include "support/await.h"

using namespace std::chrono_literals;

namespace {

// A stand-in for /dev/usb: regular files and a pipe named like printer nodes.
class UsbPrinterConnectorTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // hiddev0 is created so the listing has to skip a node that exists but is not a printer.
        for (const char* name : {"lp0", "lp1", "hiddev0"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    QByteArray contents(const QString& name)
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(UsbPrinterConnectorTest, ListsPrinterNodesAndWritesJobsToThem)
{
    LinuxUsbPrinterConnector connector(dir.path());
    QSignalSpy status(&connector, &UsbPrinterConnector::statusChanged);
    EXPECT_EQ(connector.devices(), (QStringList {QStringLiteral("lp0"), QStringLiteral("lp1")}));

    auto first = connector.print(QStringLiteral("lp0"), "first job");
    auto second = connector.print(QStringLiteral("lp1"), "second job");
    EXPECT_EQ(test::await(std::move(first)), PrintJobResult::sent);
    EXPECT_EQ(test::await(std::move(second)), PrintJobResult::sent);
    EXPECT_EQ(contents(QStringLiteral("lp0")), "first job");
    EXPECT_EQ(contents(QStringLiteral("lp1")), "second job");
    EXPECT_EQ(connector.status(), PrinterStatus::connected);
    ASSERT_GE(status.size(), 2);
    EXPECT_EQ(status.front().front().value<PrinterStatus>(), PrinterStatus::connecting);

    connector.disconnectPrinter();
    EXPECT_EQ(connector.status(), PrinterStatus::none);
}

TEST_F(UsbPrinterConnectorTest, NamesOutsideTheListingAreNeverOpened)
{
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("lp9"));
    LinuxUsbPrinterConnector connector(dir.path());
    // The names are a non-printer node, a printer name that does not exist, an absolute path
    // outside the directory, a relative path that climbs out of it, and an empty name.
    const QString names[] = {QStringLiteral("hiddev0"), QStringLiteral("lp7"), victim,
        QStringLiteral("../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/lp9"),
        QString()};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(test::await(connector.print(name, "x")), PrintJobResult::invalidTarget);
    }
    EXPECT_FALSE(QFile::exists(victim));
    EXPECT_TRUE(contents(QStringLiteral("hiddev0")).isEmpty());
    EXPECT_EQ(connector.status(), PrinterStatus::none);
}

// A pipe behaves like a printer with a small buffer: writes would block once it is full.
TEST_F(UsbPrinterConnectorTest, SlowPrinterGetsTheWholeJobAndAStuckOneTimesOut)
{
    const QString node = dir.filePath(QStringLiteral("lp2"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(node).constData(), 0600), 0);
    // Opening the reader first, without blocking, gives the pipe a reader, so the connector's open
    // for writing does not have to wait for one.
    const int reader = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QByteArray received;
    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, [&] {
        char buffer[8192];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, n);
    });

    LinuxUsbPrinterConnector connector(dir.path(), 500ms);
    // 1 MiB is far more than a pipe holds, so the connector has to keep writing while the timer
    // drains it.
    const QByteArray job(1 << 20, 'r');
    drain.start(1);
    EXPECT_EQ(test::await(connector.print(QStringLiteral("lp2"), job)), PrintJobResult::sent);
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == job.size(); }));
    EXPECT_EQ(received, job);

    drain.stop();
    // The reader stays open but is no longer read, so the pipe fills and writes block instead of
    // failing, and the 500 ms limit ends the job.
    EXPECT_EQ(test::await(connector.print(QStringLiteral("lp2"), job)), PrintJobResult::timedOut);
    EXPECT_EQ(connector.status(), PrinterStatus::none);
    ::close(reader);
}

} // namespace
