/*
 * Builds the three printer connectors (by default the TCP, Linux USB and Qt Bluetooth ones), owns
 * them for its lifetime, and re-emits the USB and Bluetooth status changes as its own signals. The
 * second constructor takes other connectors. Its accessors dereference each pointer, so none may
 * be null.
 */
#include "platform/printing/printer_manager.h"

PrinterManager::PrinterManager(QObject* parent)
    : PrinterManager(std::make_unique<TcpPrinterConnector>(),
        std::make_unique<LinuxUsbPrinterConnector>(),
        std::make_unique<QtBluetoothPrinterConnector>(), parent)
{ }

PrinterManager::PrinterManager(std::unique_ptr<NetworkPrinterConnector> network,
    std::unique_ptr<UsbPrinterConnector> usb, std::unique_ptr<BluetoothPrinterConnector> bluetooth,
    QObject* parent)
    : QObject(parent), m_network(std::move(network)), m_usb(std::move(usb)),
      m_bluetooth(std::move(bluetooth))
{
    connect(
        m_usb.get(), &UsbPrinterConnector::statusChanged, this, &PrinterManager::usbStatusChanged);
    connect(m_bluetooth.get(), &BluetoothPrinterConnector::statusChanged, this,
        &PrinterManager::bluetoothStatusChanged);
}

PrinterManager::~PrinterManager() = default;
