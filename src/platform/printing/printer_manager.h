#pragma once

#include <memory>

#include <QObject>

#include "platform/printing/bluetooth_printer_connector.h"
#include "platform/printing/network_printer_connector.h"
#include "platform/printing/usb_printer_connector.h"

// The one process-wide set of printer connectors, and the two status streams screens and the
// print dispatcher watch.
class PrinterManager : public QObject {
    Q_OBJECT
public:
    // The real connectors of this machine.
    explicit PrinterManager(QObject* parent = nullptr);
    PrinterManager(std::unique_ptr<NetworkPrinterConnector> network,
        std::unique_ptr<UsbPrinterConnector> usb,
        std::unique_ptr<BluetoothPrinterConnector> bluetooth, QObject* parent = nullptr);
    ~PrinterManager() override;

    NetworkPrinterConnector& network() { return *m_network; }
    UsbPrinterConnector& usb() { return *m_usb; }
    BluetoothPrinterConnector& bluetooth() { return *m_bluetooth; }

signals:
    void bluetoothStatusChanged(PrinterStatus status);
    void usbStatusChanged(PrinterStatus status);

private:
    std::unique_ptr<NetworkPrinterConnector> m_network;
    std::unique_ptr<UsbPrinterConnector> m_usb;
    std::unique_ptr<BluetoothPrinterConnector> m_bluetooth;
};
