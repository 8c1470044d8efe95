#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/printing/printer_manager.h"

namespace test {

// One job as a fake connector received it.
struct SentJob {
    QString target; // host:port, device name or Bluetooth address
    QByteArray bytes;
};

class FakeNetworkPrinterConnector final : public NetworkPrinterConnector {
public:
    QCoro::Task<PrintJobResult> print(QString host, quint16 port, QByteArray bytes) override;
    // Answers `answers` and records "host:port" of each attempt.
    QCoro::Task<bool> reach(QString host, quint16 port) override;
    QList<SentJob> jobs;
    QStringList reached;
    bool answers = true;
    // Every job answers with this.
    PrintJobResult result = PrintJobResult::sent;
};

class FakeUsbPrinterConnector final : public UsbPrinterConnector {
    Q_OBJECT
public:
    QStringList devices() const override { return deviceNames; }
    QCoro::Task<bool> connectPrinter(QString deviceName) override;
    void disconnectPrinter() override;
    QCoro::Task<PrintJobResult> print(QString deviceName, QByteArray bytes) override;
    void reportStatus(PrinterStatus status) { setStatus(status); }

    QStringList deviceNames;
    QList<SentJob> jobs;
};

// Links only to addresses in `reachable`; the test can also report a status by hand.
class FakeBluetoothPrinterConnector final : public BluetoothPrinterConnector {
    Q_OBJECT
public:
    QCoro::Task<bool> connectPrinter(QString address) override;
    void disconnectPrinter() override { setStatus(PrinterStatus::none); }
    QCoro::Task<PrintJobResult> print(QString address, QByteArray bytes) override;
    void reportStatus(PrinterStatus status) { setStatus(status); }

    QStringList reachable;
    QList<SentJob> jobs;
};

// A manager over the three fakes, which stay reachable through the pointers. With `loopback`
// network jobs go out over real TCP (to a FakePrinterServer) and `network` is null.
struct FakePrinters {
    enum class Network { fake, loopback };
    explicit FakePrinters(Network kind = Network::fake);
    FakeNetworkPrinterConnector* network;
    FakeUsbPrinterConnector* usb;
    FakeBluetoothPrinterConnector* bluetooth;
    PrinterManager manager;
};

} // namespace test
