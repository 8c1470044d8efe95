#pragma once

#include <chrono>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/async/async_gate.h"
#include "platform/printing/printer_status.h"

class QBluetoothSocket;

// Bluetooth printers over a serial-port (RFCOMM) link. The link stays up between jobs; its
// status is reported as it changes.
class BluetoothPrinterConnector : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<bool> connectPrinter(QString address) = 0;
    virtual void disconnectPrinter() = 0;
    // One job: links to the address when it is not the linked one, then sends the whole stream
    // only if the link reports connected; otherwise the job is dropped (notConnected).
    // Jobs run one after the other.
    virtual QCoro::Task<PrintJobResult> print(QString address, QByteArray bytes) = 0;

    PrinterStatus status() const { return m_status; }

signals:
    void statusChanged(PrinterStatus status);

protected:
    void setStatus(PrinterStatus status);

private:
    PrinterStatus m_status = PrinterStatus::none;
};

class QtBluetoothPrinterConnector final : public BluetoothPrinterConnector {
    Q_OBJECT
public:
    struct Timeouts {
        std::chrono::milliseconds connect {10000};
        std::chrono::milliseconds stall {10000};
    };

    explicit QtBluetoothPrinterConnector(QObject* parent = nullptr);
    QtBluetoothPrinterConnector(Timeouts timeouts, QObject* parent = nullptr);
    ~QtBluetoothPrinterConnector() override;

    QCoro::Task<bool> connectPrinter(QString address) override;
    void disconnectPrinter() override;
    QCoro::Task<PrintJobResult> print(QString address, QByteArray bytes) override;

private:
    QCoro::Task<bool> link(QString address);
    void unlink();

    Timeouts m_timeouts;
    std::unique_ptr<QBluetoothSocket> m_socket;
    QString m_address;
    AsyncGate m_gate;
};
