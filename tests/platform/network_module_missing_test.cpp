// Without the network module the till works offline: nothing is sent, every request fails as
// not connected, pictures and printers answer nothing, the network counts as absent.
#include <gtest/gtest.h>

#include <optional>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/http/api_client.h"
#include "core/http/picture_fetcher.h"
#include "core/modules/network_services.h"
#include "platform/connectivity.h"
#include "platform/crash_report_client.h"
#include "platform/printing/network_printer_connector.h"
#include "support/await.h"

namespace {

// Each test runs with the module simulated as missing and a local server that nothing should
// reach. nothingArrived reports whether any connection got through.
class NetworkModuleMissing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag is switched on before anything under test is built and switched off in
        // TearDown, so later tests in the same run see the module again.
        simulateMissingNetworkModule(true);
        // Port 0 lets the system choose a free port; the chosen one is read back to build the
        // address.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        address = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    }
    void TearDown() override { simulateMissingNetworkModule(false); }

    // Whatever reached the server would be waiting here.
    bool nothingArrived()
    {
        // Queued events are run first, so a connection attempt made on the event loop has a chance
        // to show up before the check.
        test::processPending();
        return !server.hasPendingConnections();
    }

    QTcpServer server;
    QString address;
};

TEST_F(NetworkModuleMissing, RequestsFailAsNotConnectedWithoutSending)
{
    ApiClient client({address + QStringLiteral("/api")});
    for (const QByteArray method : {"GET", "POST"}) {
        SCOPED_TRACE(method.toStdString());
        try {
            // await throws ApiException when the request fails; if it returns instead, the FAIL
            // line reports the success.
            test::await(client.send({method, QUrl(client.url(QStringLiteral("/orders"))), {}, {}}));
            FAIL() << "the request succeeded";
        } catch (const ApiException& failure) {
            EXPECT_EQ(failure.kind(), ApiException::Kind::ConnectionError);
            EXPECT_TRUE(failure.message().contains(QStringLiteral("network module")))
                << failure.message().toStdString();
        }
    }
    EXPECT_TRUE(nothingArrived());
}

TEST_F(NetworkModuleMissing, PicturesPrintersAndReportsAnswerNothingAndTheNetworkIsAbsent)
{
    WebPictureFetcher pictures;
    // The outer optional stays empty until the callback runs. The inner one holds what the
    // callback was given, so an empty inner value means it answered with no picture.
    std::optional<std::optional<QByteArray>> picture;
    QObject asker;
    pictures.fetch(QUrl(address + QStringLiteral("/picture.png")), &asker,
        [&](const std::optional<QByteArray>& bytes) { picture = bytes; });
    // Nothing is awaited between fetch and this check, so the answer must arrive before fetch
    // returns.
    ASSERT_TRUE(picture.has_value());
    EXPECT_FALSE(picture->has_value());

    TcpPrinterConnector printer;
    // The port has a listening server, so connectFailed here comes from the missing module, not
    // from the target.
    EXPECT_EQ(test::await(printer.print(QStringLiteral("127.0.0.1"), server.serverPort(), "job")),
        PrintJobResult::connectFailed);
    EXPECT_FALSE(test::await(printer.reach(QStringLiteral("127.0.0.1"), server.serverPort())));

    CrashReportClient reports({QUrl(address + QStringLiteral("/report")), 1.0, {}, {}});
    QSignalSpy sent(&reports, &CrashReportClient::reportSent);
    reports.captureException(std::make_exception_ptr(std::runtime_error("broken")));
    // reportSent is still emitted once, although nothing reaches the server.
    EXPECT_TRUE(test::waitUntil([&] { return sent.count() == 1; }));
    EXPECT_TRUE(nothingArrived());

    SystemConnectivity connectivity;
    QSignalSpy changes(&connectivity, &Connectivity::connectivityChanged);
    connectivity.start();
    // The single change is checked without waiting, so start must report it before it returns.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().value<ConnectivityResult>(), ConnectivityResult::None);
}

} // namespace

// While the program starts, a request waits instead of loading the module until it is allowed
// (after the first paint), and then goes out as any other.
TEST(NetworkModuleHeld, ARequestWaitsUntilTheModuleIsAllowed)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ApiClient client({QStringLiteral("http://127.0.0.1:%1/api").arg(server.serverPort())});
    holdNetworkModule();
    QCoro::Task<ApiResponse> request
        = client.send({"GET", QUrl(client.url(QStringLiteral("/stores/7"))), {}, {}});
    test::processPending();
    EXPECT_FALSE(server.hasPendingConnections());

    allowNetworkModule();
    ASSERT_TRUE(test::waitUntil([&] { return server.hasPendingConnections(); }));
    QTcpSocket* connection = server.nextPendingConnection();
    // The body {"id":7} is 8 bytes, padded with 3 spaces to the 11 bytes that Content-Length
    // states.
    connection->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      "11\r\n\r\n{\"id\":7}   ");
    const ApiResponse response = test::await(std::move(request));
    EXPECT_EQ(response.statusCode, 200);
}
