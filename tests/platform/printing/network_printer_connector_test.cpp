/*
 * Drives TcpPrinterConnector against local fake printer servers whose modes make them record jobs,
 * never read, or never answer a connection. print sends one job over its own connection and
 * reports a PrintJobResult. Jobs handed over together are sent one at a time, and the connect and
 * stall limits bound how long a failure can take. reach only checks whether a connection can be
 * made and writes nothing.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <QElapsedTimer>
#include <QTcpServer>

#include "fake_printer/fake_printer_server.h"
#include "platform/printing/network_printer_connector.h"
#include "support/await.h"

using namespace std::chrono_literals;

namespace {

const QString loopback = QStringLiteral("127.0.0.1");

// Adding i / 251 to i * 31 breaks the 256-byte period, so a dropped, repeated or reordered chunk
// of the job changes what arrives.
QByteArray payload(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 251) & 0xFF);
    return bytes;
}

// Hands out a port the system has just assigned, so once this returns nothing is expected to
// listen on it and connecting is refused.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort(); // closed again when the server goes
}

TEST(TcpPrinterConnector, JobArrivesWholeOnItsOwnConnection)
{
    test::FakePrinterServer printer;
    TcpPrinterConnector connector;
    const QByteArray job = payload(300 * 1000);

    EXPECT_EQ(test::await(connector.print(loopback, printer.port(), job)), PrintJobResult::sent);
    ASSERT_TRUE(test::waitUntil([&] { return printer.jobs().size() == 1; }));
    EXPECT_EQ(printer.jobs().front(), job);
}

// Sets *done as soon as the print finishes, so the test can tell which job completed first.
QCoro::Task<PrintJobResult> printAndMark(
    NetworkPrinterConnector& connector, quint16 port, QByteArray bytes, bool* done)
{
    const PrintJobResult result = co_await connector.print(loopback, port, std::move(bytes));
    *done = true;
    co_return result;
}

// A second job waits for the first, even when the first goes to a printer that stalls.
TEST(TcpPrinterConnector, OverlappingJobsAreSentOneAfterTheOther)
{
    test::FakePrinterServer stuck(test::FakePrinterServer::Mode::silent);
    test::FakePrinterServer printer;
    TcpPrinterConnector connector({.connect = 1s, .stall = 300ms});
    bool firstDone = false;
    bool secondDone = false;

    // 16 MiB sent to a server that never reads fills the socket buffers, so sending stalls until
    // the 300 ms stall limit ends it.
    auto first = printAndMark(connector, stuck.port(), QByteArray(16 << 20, 'z'), &firstDone);
    auto second = printAndMark(connector, printer.port(), "second", &secondDone);
    EXPECT_EQ(test::await(std::move(second)), PrintJobResult::sent);
    // The second job has finished and the first had already finished, so the two jobs did not
    // overlap.
    EXPECT_TRUE(firstDone);
    EXPECT_EQ(test::await(std::move(first)), PrintJobResult::timedOut);
    ASSERT_TRUE(test::waitUntil([&] { return printer.jobs().size() == 1; }));
    EXPECT_EQ(printer.jobs().front(), "second");
}

TEST(TcpPrinterConnector, FailuresEndWithinTheirTimeouts)
{
    test::FakePrinterServer unanswered(test::FakePrinterServer::Mode::unanswered);
    test::FakePrinterServer silent(test::FakePrinterServer::Mode::silent);
    TcpPrinterConnector connector({.connect = 300ms, .stall = 300ms});

    struct Case {
        const char* name;
        QString host;
        quint16 port;
        qsizetype size;
        PrintJobResult expected;
    };
    const Case cases[] = {
        {"closed port", loopback, closedPort(), 10, PrintJobResult::connectFailed},
        {"no answer to connect", loopback, unanswered.port(), 10, PrintJobResult::timedOut},
        {"printer never reads", loopback, silent.port(), 16 << 20, PrintJobResult::timedOut},
        {"port 0", loopback, 0, 10, PrintJobResult::invalidTarget},
        {"no address", QString(), 9100, 10, PrintJobResult::invalidTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(
            test::await(connector.print(c.host, c.port, QByteArray(c.size, 'z')), 5s), c.expected);
        // The 4 s bound sits above the 300 ms limits and below the 5 s await limit, so a slow
        // failure is reported here rather than by await.
        EXPECT_LT(clock.elapsed(), 4000);
    }
    // The connector is free again after a failure.
    test::FakePrinterServer printer;
    EXPECT_EQ(test::await(connector.print(loopback, printer.port(), "ok")), PrintJobResult::sent);
}

TEST(TcpPrinterConnector, ReachAnswersWhetherAPrinterListensAndSendsNothing)
{
    test::FakePrinterServer printer;
    test::FakePrinterServer unanswered(test::FakePrinterServer::Mode::unanswered);
    TcpPrinterConnector connector({.connect = 300ms, .stall = 300ms});

    EXPECT_TRUE(test::await(connector.reach(loopback, printer.port())));
    EXPECT_FALSE(test::await(connector.reach(loopback, closedPort())));
    EXPECT_FALSE(test::await(connector.reach(loopback, unanswered.port()), 5s));
    EXPECT_FALSE(test::await(connector.reach(QString(), 9100)));
    EXPECT_FALSE(test::await(connector.reach(loopback, 0)));
    // Of the reach calls above, only the first connects to this printer, and it does so exactly
    // once.
    ASSERT_TRUE(test::waitUntil([&] { return printer.connectionCount() == 1; }));
    // The server records a connection's bytes once it is closed.
    ASSERT_TRUE(test::waitUntil([&] { return printer.jobs().size() == 1; }));
    // Every recorded job is empty, so reach closed its connection without writing.
    for (const QByteArray& job : printer.jobs())
        EXPECT_TRUE(job.isEmpty());
}

} // namespace
