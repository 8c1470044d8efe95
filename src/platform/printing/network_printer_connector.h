#pragma once

#include <chrono>
#include <memory>

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/async/async_gate.h"
#include "platform/printing/printer_status.h"

// Raw TCP printing (the "port 9100" protocol): one connection per job, the whole stream
// written, then the connection closed.
class NetworkPrinterConnector {
public:
    static constexpr quint16 defaultPort = 9100;

    virtual ~NetworkPrinterConnector() = default;

    // Sends one job. Jobs given to one connector run one after the other, never interleaved.
    virtual QCoro::Task<PrintJobResult> print(QString host, quint16 port, QByteArray bytes) = 0;
    // Opens a connection and closes it again at once: whether a printer answers there.
    virtual QCoro::Task<bool> reach(QString host, quint16 port) = 0;
};

// The connector of the program: the socket work is in the network module, loaded at the first
// job or check. Without the module no printer answers.
class TcpPrinterConnector final : public NetworkPrinterConnector {
public:
    struct Timeouts {
        std::chrono::milliseconds connect {5000};
        // Longest wait for the printer to take any more bytes before the job is given up.
        std::chrono::milliseconds stall {10000};
    };

    TcpPrinterConnector();
    explicit TcpPrinterConnector(Timeouts timeouts);
    ~TcpPrinterConnector() override;

    QCoro::Task<PrintJobResult> print(QString host, quint16 port, QByteArray bytes) override;
    QCoro::Task<bool> reach(QString host, quint16 port) override;

private:
    NetworkPrinterConnector* link();

    Timeouts m_timeouts;
    AsyncGate m_gate;
    std::unique_ptr<NetworkPrinterConnector> m_link;
};
