#include "platform/printing/network_printer_connector.h"

#include <QDebug>
#include <QTcpSocket>

#include <QCoro/QCoroAbstractSocket>

QCoro::Task<PrintJobResult> TcpPrinterConnector::print(QString host, quint16 port, QByteArray bytes)
{
    if (host.trimmed().isEmpty() || port == 0)
        co_return PrintJobResult::invalidTarget;
    const AsyncGate::Pass pass = co_await m_gate.enter();
    const PrintJobResult result = co_await sendOnce(host, port, std::move(bytes));
    if (result != PrintJobResult::sent)
        qDebug().noquote() << "network printer" << host << port << toString(result);
    co_return result;
}

QCoro::Task<bool> TcpPrinterConnector::reach(QString host, quint16 port)
{
    if (host.trimmed().isEmpty() || port == 0)
        co_return false;
    QTcpSocket socket;
    auto awaitable = qCoro(socket);
    const bool connected = co_await awaitable.connectToHost(
        host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol, m_timeouts.connect);
    socket.abort();
    if (!connected)
        qDebug().noquote() << "network printer" << host << port << "does not answer";
    co_return connected;
}

QCoro::Task<PrintJobResult> TcpPrinterConnector::sendOnce(
    QString host, quint16 port, QByteArray bytes)
{
    QTcpSocket socket;
    auto awaitable = qCoro(socket);
    const bool connected = co_await awaitable.connectToHost(
        host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol, m_timeouts.connect);
    if (!connected) {
        const bool timedOut = socket.error() == QAbstractSocket::SocketTimeoutError
            || socket.state() != QAbstractSocket::UnconnectedState;
        socket.abort();
        co_return timedOut ? PrintJobResult::timedOut : PrintJobResult::connectFailed;
    }
    if (socket.write(bytes) != bytes.size()) {
        socket.abort();
        co_return PrintJobResult::writeFailed;
    }
    while (socket.bytesToWrite() > 0) {
        const auto written = co_await awaitable.waitForBytesWritten(m_timeouts.stall);
        if (!written) {
            const bool failed = socket.state() != QAbstractSocket::ConnectedState;
            socket.abort();
            co_return failed ? PrintJobResult::writeFailed : PrintJobResult::timedOut;
        }
    }
    // Everything has reached the operating system; a graceful close lets it deliver the rest.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        co_await awaitable.waitForDisconnected(m_timeouts.stall);
    socket.abort();
    co_return PrintJobResult::sent;
}
