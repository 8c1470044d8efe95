/*
 * Sends raw bytes to a network printer over TCP, or only checks that a connection can be opened.
 * Each call opens a socket of its own, awaited through QCoro, and connecting is bounded by the
 * connect time-out. Printing then waits for the written bytes to drain, each wait bounded by the
 * stall time-out, and closes gracefully. Every path ends in abort, so the socket is always closed
 * when the call returns.
 */
#include "platform/printing/network_printer_connector.h"

#include <QTcpSocket>

#include <QCoro/QCoroAbstractSocket>

#include "modules/network/network_parts.h"

namespace {

// One job or reach check over a QTcpSocket; TcpPrinterConnector checks the target, queues the
// jobs and logs their failures.
class TcpSocketPrinter final : public NetworkPrinterConnector {
public:
    TcpSocketPrinter(
        std::chrono::milliseconds connectTimeout, std::chrono::milliseconds stallTimeout)
        : m_connectTimeout(connectTimeout), m_stallTimeout(stallTimeout)
    { }

    QCoro::Task<PrintJobResult> print(QString host, quint16 port, QByteArray bytes) override
    {
        QTcpSocket socket;
        auto awaitable = qCoro(socket);
        const bool connected = co_await awaitable.connectToHost(
            host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol, m_connectTimeout);
        if (!connected) {
            // A connect that fails while the socket is still looking up or connecting ran out of
            // time; one back in the unconnected state with another error counts as connectFailed.
            const bool timedOut = socket.error() == QAbstractSocket::SocketTimeoutError
                || socket.state() != QAbstractSocket::UnconnectedState;
            socket.abort();
            co_return timedOut ? PrintJobResult::timedOut : PrintJobResult::connectFailed;
        }
        // Anything less than the whole job taken at once counts as a write failure.
        if (socket.write(bytes) != bytes.size()) {
            socket.abort();
            co_return PrintJobResult::writeFailed;
        }
        while (socket.bytesToWrite() > 0) {
            const auto written = co_await awaitable.waitForBytesWritten(m_stallTimeout);
            if (!written) {
                // A wait without progress on a socket still connected is a stall and reports
                // timedOut; a socket that dropped meanwhile reports writeFailed.
                const bool failed = socket.state() != QAbstractSocket::ConnectedState;
                socket.abort();
                co_return failed ? PrintJobResult::writeFailed : PrintJobResult::timedOut;
            }
        }
        // Everything has reached the operating system; a graceful close lets it deliver the rest.
        socket.disconnectFromHost();
        // The close may already be done when nothing was pending; otherwise it waits at most the
        // stall time-out, and the job counts as sent either way.
        if (socket.state() != QAbstractSocket::UnconnectedState)
            co_await awaitable.waitForDisconnected(m_stallTimeout);
        socket.abort();
        co_return PrintJobResult::sent;
    }

    QCoro::Task<bool> reach(QString host, quint16 port) override
    {
        QTcpSocket socket;
        auto awaitable = qCoro(socket);
        const bool connected = co_await awaitable.connectToHost(
            host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol, m_connectTimeout);
        socket.abort();
        co_return connected;
    }

private:
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_stallTimeout;
};

} // namespace

std::unique_ptr<NetworkPrinterConnector> makeTcpSocketPrinter(
    std::chrono::milliseconds connectTimeout, std::chrono::milliseconds stallTimeout)
{
    return std::make_unique<TcpSocketPrinter>(connectTimeout, stallTimeout);
}
