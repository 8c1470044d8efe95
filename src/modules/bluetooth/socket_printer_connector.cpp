// The "bluetooth" module: printers over a Qt Bluetooth serial-port (RFCOMM) socket.

#include <memory>

#include <QBluetoothAddress>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QDebug>

#include <QCoro/QCoroSignal>

#include "core/async/async_gate.h"
#include "platform/printing/bluetooth_printer_connector.h"

namespace {

// One socket at a time: m_socket, m_address and the inherited status describe the current link.
// connectPrinter and print each hold an AsyncGate pass for their whole run, and disconnectPrinter
// acts only while the gate is not busy.
class SocketPrinterConnector final : public BluetoothPrinterConnector {
public:
    explicit SocketPrinterConnector(QtBluetoothPrinterConnector::Timeouts timeouts)
        : m_timeouts(timeouts)
    { }

    QCoro::Task<bool> connectPrinter(QString address) override
    {
        // The pass lives until the coroutine returns, so the gate stays held through the awaited
        // link.
        const AsyncGate::Pass pass = co_await m_gate.enter();
        co_return co_await link(address);
    }

    void disconnectPrinter() override
    {
        // Skipped while a connect or print holds the gate, so a running job's socket is not torn
        // down under it; the request is dropped, not queued.
        if (!m_gate.busy())
            unlink();
    }

    QCoro::Task<PrintJobResult> print(QString address, QByteArray bytes) override
    {
        if (address.trimmed().isEmpty())
            co_return PrintJobResult::invalidTarget;
        const AsyncGate::Pass pass = co_await m_gate.enter();
        // The result is not used; the status check below decides.
        co_await link(address);
        if (status() != PrinterStatus::connected || !m_socket)
            co_return PrintJobResult::notConnected;
        QBluetoothSocket* socket = m_socket.get();
        // A short write counts as failure, and the link is dropped so the next job reconnects.
        if (socket->write(bytes) != bytes.size()) {
            unlink();
            co_return PrintJobResult::writeFailed;
        }
        // Waits for the buffer to drain, each bytesWritten wait bounded by the stall timeout; a
        // timeout, or a socket that is no longer the current one, ends as timedOut.
        while (socket->bytesToWrite() > 0) {
            const auto written
                = co_await qCoro(socket, &QBluetoothSocket::bytesWritten, m_timeouts.stall);
            if (!written || m_socket.get() != socket) {
                unlink();
                co_return PrintJobResult::timedOut;
            }
        }
        co_return PrintJobResult::sent;
    }

private:
    QCoro::Task<bool> link(QString address)
    {
        // The open link is reused only for the same address in the connected state; otherwise any
        // old link is dropped first.
        if (m_socket && m_address == address
            && m_socket->state() == QBluetoothSocket::SocketState::ConnectedState)
            co_return true;
        unlink();
        const QBluetoothAddress target(address);
        // Without a radio there is nothing to link: the status stays none.
        if (target.isNull() || QBluetoothLocalDevice::allDevices().isEmpty())
            co_return false;

        m_socket = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
        m_address = address;
        QBluetoothSocket* socket = m_socket.get();
        // The comparison ignores a late signal from a socket that has since been replaced.
        connect(socket, &QBluetoothSocket::disconnected, this, [this, socket] {
            if (m_socket.get() == socket)
                setStatus(PrinterStatus::none);
        });
        setStatus(PrinterStatus::connecting);
        socket->connectToService(
            target, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
        // connectToService may finish at once; only otherwise is connected awaited, within the
        // connect timeout.
        if (socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
            const auto linked
                = co_await qCoro(socket, &QBluetoothSocket::connected, m_timeouts.connect);
            if (!linked || socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
                qDebug().noquote() << "bluetooth printer" << address << "did not connect";
                unlink();
                co_return false;
            }
        }
        setStatus(PrinterStatus::connected);
        co_return true;
    }

    void unlink()
    {
        if (m_socket) {
            // Signals are cut before abort so the disconnected handler does not run for this
            // teardown.
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket.reset();
        }
        m_address.clear();
        // The status ends as none even when there was no socket.
        setStatus(PrinterStatus::none);
    }

    QtBluetoothPrinterConnector::Timeouts m_timeouts;
    std::unique_ptr<QBluetoothSocket> m_socket;
    QString m_address;
    AsyncGate m_gate;
};

} // namespace

extern "C" Q_DECL_EXPORT BluetoothPrinterConnector* pos_bluetooth_connector(
    QtBluetoothPrinterConnector::Timeouts timeouts)
{
    // Returns a new object whose ownership passes to the caller.
    return new SocketPrinterConnector(timeouts);
}
