/*
 * Checks the crash filter and the report client. beforeSend is fed events built from exceptions
 * and must drop only back-end answers with a 4xx status. A Collector server on loopback receives
 * the client's posts, so a test can see which detached failures became reports and what the posted
 * JSON holds.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "app/app_entry.h"
#include "core/async/detach.h"
#include "core/http/api_exception.h"
#include "support/await.h"

namespace {

// The status is left out for failures that have no answer, such as a time-out.
std::exception_ptr failure(ApiException::Kind kind, std::optional<int> status)
{
    std::optional<ApiResponse> response;
    if (status) {
        response.emplace();
        response->statusCode = *status;
    }
    return std::make_exception_ptr(ApiException(kind, QStringLiteral("failed"), response));
}

// An error-report service on loopback that records every body it receives.
class Collector : public QTcpServer {
public:
    Collector()
    {
        // Listens on a free loopback port; address() builds the report URL from it.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    QUrl address() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/report").arg(serverPort()));
    }

    QList<QByteArray> bodies;

private:
    // Buffers each socket's bytes until the header end and the full Content-Length body have
    // arrived; for example, headers ending at 100 with length 42 need 146 bytes. Each body is
    // stored once and answered with an empty 200.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray headers = buffer.left(headerEnd).toLower();
        const qsizetype at = headers.indexOf("content-length:");
        // 15 is the length of "content-length:", so the value starts right after the colon; a
        // missing header means a zero-length body.
        const int length = at < 0 ? 0 : headers.mid(at + 15).split('\r').first().trimmed().toInt();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        bodies << buffer.mid(headerEnd + 4, length);
        buffer.clear();
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    }

    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// co_return makes this a coroutine, so the rethrown error is raised inside the task's body rather
// than out of the call.
QCoro::Task<void> throwing(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return;
}

} // namespace

TEST(CrashFilterTest, DropsClientErrorsOfTheBackEndOnly)
{
    using Kind = ApiException::Kind;
    struct Case {
        std::exception_ptr error;
        bool sent;
        const char* name;
    };
    // Only statuses 400 to 499 are dropped; 399, 500, a zero status, no answer at all and errors
    // of other types are all sent.
    const Case cases[] = {
        {failure(Kind::BadResponse, 404), false, "404"},
        {failure(Kind::BadResponse, 422), false, "422"},
        {failure(Kind::BadResponse, 400), false, "400"},
        {failure(Kind::BadResponse, 499), false, "499"},
        {failure(Kind::BadResponse, 500), true, "500"},
        {failure(Kind::BadResponse, 399), true, "399"},
        {failure(Kind::ConnectionTimeout, std::nullopt), true, "time-out without answer"},
        {failure(Kind::BadResponse, 0), true, "answer without status"},
        {std::make_exception_ptr(std::runtime_error("parse")), true, "other error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(beforeSend(CrashEvent::fromException(c.error)).has_value(), c.sent) << c.name;
}

TEST(CrashReportTest, EscapedNotFoundNeverReachesTheCollectorAServerErrorDoes)
{
    Collector collector;
    CrashReportClient client({collector.address(), 1.0, QStringLiteral("1.0.0"), beforeSend});
    client.installAsUnhandledErrorHandler();
    QSignalSpy sent(&client, &CrashReportClient::reportSent);

    // The client is installed as the unhandled-error handler, so errors escaping detached tasks
    // are expected to reach it, and the 404 must be filtered out there.
    detach(throwing(failure(ApiException::Kind::BadResponse, 404)));
    detach(throwing(std::make_exception_ptr(ApiException(ApiException::Kind::BadResponse,
        QStringLiteral("Bearer abc.def failed"), ApiResponse {500, {}, {}, {}, {}, {}}))));

    // The not-found error was dropped before anything was posted: the one report that arrives
    // is the server error's.
    ASSERT_TRUE(test::waitUntil([&] { return sent.count() == 1; }));
    ASSERT_EQ(collector.bodies.size(), 1);
    const Json report = json::parse(collector.bodies.first());
    EXPECT_EQ(report["http_status"], 500);
    EXPECT_EQ(report["traces_sample_rate"], 1.0);
    EXPECT_EQ(report["release"], "1.0.0");
    // The bearer credential in the message must not appear in the posted body.
    EXPECT_FALSE(collector.bodies.first().contains("abc.def")) << collector.bodies.first().data();
}

TEST(CrashReportTest, EmptyAddressTurnsReportingOff)
{
    // An empty address turns reporting off.
    CrashReportClient client({QUrl(), 1.0, {}, beforeSend});
    EXPECT_FALSE(client.isEnabled());
}
