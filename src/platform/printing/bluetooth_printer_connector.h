#pragma once

#include <chrono>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "platform/printing/printer_status.h"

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

// Bluetooth printing through Qt Bluetooth, which the "bluetooth" module brings: the module
// is loaded on the first connection or job. Without the module nothing links, as without a
// radio: the status stays none, jobs are dropped, and the log says why.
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
    // The module's connector, loaded on first use; null without the module.
    BluetoothPrinterConnector* link();

    Timeouts m_timeouts;
    std::unique_ptr<BluetoothPrinterConnector> m_link;
    bool m_tried = false;
};

// The module's entry "pos_bluetooth_connector": a new connector over Qt Bluetooth sockets.
using BluetoothConnectorEntry
    = BluetoothPrinterConnector*(QtBluetoothPrinterConnector::Timeouts timeouts);
