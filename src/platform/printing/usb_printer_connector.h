#pragma once

#include <chrono>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "core/async/async_gate.h"
#include "platform/printing/printer_status.h"

// USB printers, reached by the device name the system lists for them.
class UsbPrinterConnector : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The device names of the printers attached now.
    virtual QStringList devices() const = 0;
    // Opens the named printer for the jobs that follow (closing another one first).
    virtual QCoro::Task<bool> connectPrinter(QString deviceName) = 0;
    virtual void disconnectPrinter() = 0;
    // One job: connects to the named printer when it is not the open one, then writes the whole
    // stream. Jobs run one after the other; a failed write closes the device.
    virtual QCoro::Task<PrintJobResult> print(QString deviceName, QByteArray bytes) = 0;

    PrinterStatus status() const { return m_status; }

signals:
    void statusChanged(PrinterStatus status);

protected:
    void setStatus(PrinterStatus status);

private:
    PrinterStatus m_status = PrinterStatus::none;
};

// Linux: the device nodes of the kernel's USB printer driver (lp0, lp1, ... in /dev/usb).
// A name is only ever looked up in that listing, never opened as a path of its own, and the
// node is written without blocking the event loop.
class LinuxUsbPrinterConnector final : public UsbPrinterConnector {
    Q_OBJECT
public:
    explicit LinuxUsbPrinterConnector(QString deviceDirectory = QStringLiteral("/dev/usb"),
        std::chrono::milliseconds stallTimeout = std::chrono::seconds(10),
        QObject* parent = nullptr);
    ~LinuxUsbPrinterConnector() override;

    QStringList devices() const override;
    QCoro::Task<bool> connectPrinter(QString deviceName) override;
    void disconnectPrinter() override;
    QCoro::Task<PrintJobResult> print(QString deviceName, QByteArray bytes) override;

private:
    bool open(const QString& deviceName);
    void close();
    QCoro::Task<PrintJobResult> writeAll(QByteArray bytes);
    QCoro::Task<bool> waitUntilWritable();

    QString m_directory;
    std::chrono::milliseconds m_stallTimeout;
    int m_fd = -1;
    QString m_openName;
    AsyncGate m_gate;
};
