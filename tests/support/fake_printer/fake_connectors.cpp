/*
 * Fake printer connectors that record jobs in lists instead of sending them, plus FakePrinters,
 * which builds a PrinterManager over them. The USB and Bluetooth fakes decide whether they are
 * connected from lists the test fills, and report it through setStatus. The network fake answers
 * with a fixed result, or is replaced by a real TCP connector.
 */
#include "fake_printer/fake_connectors.h"

namespace test {

QCoro::Task<PrintJobResult> FakeNetworkPrinterConnector::print(
    QString host, quint16 port, QByteArray bytes)
{
    // An empty host or port 0 fails before `result` is consulted, and only jobs answered as sent
    // are recorded.
    if (host.isEmpty() || port == 0)
        co_return PrintJobResult::invalidTarget;
    if (result == PrintJobResult::sent)
        jobs.append({host + QLatin1Char(':') + QString::number(port), bytes});
    co_return result;
}

QCoro::Task<bool> FakeNetworkPrinterConnector::reach(QString host, quint16 port)
{
    // Every attempt is recorded, even one with an empty host or port 0.
    reached.append(host + QLatin1Char(':') + QString::number(port));
    co_return answers && !host.isEmpty() && port != 0;
}

QCoro::Task<bool> FakeUsbPrinterConnector::connectPrinter(QString deviceName)
{
    const bool known = deviceNames.contains(deviceName);
    // An unknown name resets the status to none, so an earlier connection does not carry over.
    setStatus(known ? PrinterStatus::connected : PrinterStatus::none);
    co_return known;
}

void FakeUsbPrinterConnector::disconnectPrinter()
{
    setStatus(PrinterStatus::none);
}

QCoro::Task<PrintJobResult> FakeUsbPrinterConnector::print(QString deviceName, QByteArray bytes)
{
    // Each print connects first, so a job to a device not in deviceNames fails with invalidTarget.
    const bool connected = co_await connectPrinter(deviceName);
    if (!connected)
        co_return PrintJobResult::invalidTarget;
    jobs.append({deviceName, bytes});
    co_return PrintJobResult::sent;
}

QCoro::Task<bool> FakeBluetoothPrinterConnector::connectPrinter(QString address)
{
    if (reachable.contains(address))
        setStatus(PrinterStatus::connected);
    co_return reachable.contains(address);
}

QCoro::Task<PrintJobResult> FakeBluetoothPrinterConnector::print(QString address, QByteArray bytes)
{
    if (address.isEmpty())
        co_return PrintJobResult::invalidTarget;
    // The status is read after the attempt instead of the returned value, so a connected status
    // that the test reported by hand also lets the job through.
    co_await connectPrinter(address);
    if (status() != PrinterStatus::connected)
        co_return PrintJobResult::notConnected;
    jobs.append({address, bytes});
    co_return PrintJobResult::sent;
}

namespace {

std::unique_ptr<NetworkPrinterConnector> networkConnector(FakeNetworkPrinterConnector* fake)
{
    if (fake)
        return std::unique_ptr<NetworkPrinterConnector>(fake);
    return std::make_unique<TcpPrinterConnector>();
}

} // namespace

// network, usb and bluetooth are declared before manager, so they are set before manager is built
// from them. Ownership passes to the manager, and the pointers here do not own.
FakePrinters::FakePrinters(Network kind)
    : network(kind == Network::fake ? new FakeNetworkPrinterConnector : nullptr),
      usb(new FakeUsbPrinterConnector), bluetooth(new FakeBluetoothPrinterConnector),
      manager(networkConnector(network), std::unique_ptr<UsbPrinterConnector>(usb),
          std::unique_ptr<BluetoothPrinterConnector>(bluetooth))
{ }

} // namespace test
