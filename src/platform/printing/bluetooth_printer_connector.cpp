/*
 * Keeps the status shared by Bluetooth connectors, and implements the Qt variant as a forwarder to
 * a connector made by the optional "bluetooth" module. The module's entry is looked up once, on
 * the first connect or print. The module connector's status changes are relayed into setStatus, so
 * this object's status follows it. Without the entry, connectPrinter returns false, print returns
 * notConnected, and disconnect does nothing.
 */
#include "platform/printing/bluetooth_printer_connector.h"

#include "core/modules/optional_module.h"

void BluetoothPrinterConnector::setStatus(PrinterStatus status)
{
    // Emits only on a change, so repeated equal reports from the link do not signal again.
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}

QtBluetoothPrinterConnector::QtBluetoothPrinterConnector(QObject* parent)
    : QtBluetoothPrinterConnector(Timeouts {}, parent)
{ }

QtBluetoothPrinterConnector::QtBluetoothPrinterConnector(Timeouts timeouts, QObject* parent)
    : BluetoothPrinterConnector(parent), m_timeouts(timeouts)
{ }

QtBluetoothPrinterConnector::~QtBluetoothPrinterConnector() = default;

BluetoothPrinterConnector* QtBluetoothPrinterConnector::link()
{
    if (!m_tried) {
        // Set before the lookup, so a missing module is searched for only once; later calls get
        // null without retrying.
        m_tried = true;
        if (auto* entry = optional_module::function<BluetoothConnectorEntry>(
                "bluetooth", "pos_bluetooth_connector")) {
            // Takes ownership of the connector the entry returns; it is destroyed with this
            // object.
            m_link.reset(entry(m_timeouts));
            connect(m_link.get(), &BluetoothPrinterConnector::statusChanged, this,
                &QtBluetoothPrinterConnector::setStatus);
        }
    }
    return m_link.get();
}

QCoro::Task<bool> QtBluetoothPrinterConnector::connectPrinter(QString address)
{
    BluetoothPrinterConnector* connector = link();
    if (!connector)
        co_return false;
    QCoro::Task<bool> linking = connector->connectPrinter(std::move(address));
    const bool linked = co_await std::move(linking);
    co_return linked;
}

void QtBluetoothPrinterConnector::disconnectPrinter()
{
    // Does not load the module: with no link yet, there is nothing to disconnect.
    if (m_link)
        m_link->disconnectPrinter();
}

QCoro::Task<PrintJobResult> QtBluetoothPrinterConnector::print(QString address, QByteArray bytes)
{
    // Checked before link(), so a blank address such as "  " gives invalidTarget even without the
    // module.
    if (address.trimmed().isEmpty())
        co_return PrintJobResult::invalidTarget;
    BluetoothPrinterConnector* connector = link();
    if (!connector)
        co_return PrintJobResult::notConnected;
    QCoro::Task<PrintJobResult> job = connector->print(std::move(address), std::move(bytes));
    const PrintJobResult result = co_await std::move(job);
    co_return result;
}
