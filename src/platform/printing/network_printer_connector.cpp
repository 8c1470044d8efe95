/*
 * Implements raw TCP printing by passing work to a connector from the network module, which link()
 * obtains through networkPart into m_link. print() checks the target, waits its turn at m_gate so
 * jobs do not overlap, and logs every result other than sent. reach() makes the same check but
 * does not pass the gate.
 */
#include "platform/printing/network_printer_connector.h"

#include <QDebug>

#include "core/modules/network_services.h"

TcpPrinterConnector::TcpPrinterConnector() = default;

TcpPrinterConnector::TcpPrinterConnector(Timeouts timeouts) : m_timeouts(timeouts)
{ }

TcpPrinterConnector::~TcpPrinterConnector() = default;

NetworkPrinterConnector* TcpPrinterConnector::link()
{
    return networkPart(m_link, [this](NetworkServices& services) {
        return services.tcpPrinter(m_timeouts.connect, m_timeouts.stall);
    });
}

QCoro::Task<PrintJobResult> TcpPrinterConnector::print(QString host, quint16 port, QByteArray bytes)
{
    // Checked before the gate, so an invalid target returns at once instead of waiting behind
    // other jobs.
    if (host.trimmed().isEmpty() || port == 0)
        co_return PrintJobResult::invalidTarget;
    // The pass is held until this coroutine ends, so a later job waits for this one to finish.
    const AsyncGate::Pass pass = co_await m_gate.enter();
    // When link() gives no connector, the job reports connectFailed.
    PrintJobResult result = PrintJobResult::connectFailed;
    if (NetworkPrinterConnector* connector = link()) {
        QCoro::Task<PrintJobResult> job = connector->print(host, port, std::move(bytes));
        result = co_await std::move(job);
    }
    if (result != PrintJobResult::sent)
        qDebug().noquote() << "network printer" << host << port << toString(result);
    co_return result;
}

QCoro::Task<bool> TcpPrinterConnector::reach(QString host, quint16 port)
{
    if (host.trimmed().isEmpty() || port == 0)
        co_return false;
    // Not gated: a reachability check can run while a job is sending.
    bool connected = false;
    if (NetworkPrinterConnector* connector = link()) {
        QCoro::Task<bool> reaching = connector->reach(host, port);
        connected = co_await std::move(reaching);
    }
    if (!connected)
        qDebug().noquote() << "network printer" << host << port << "does not answer";
    co_return connected;
}
