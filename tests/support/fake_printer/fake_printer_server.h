#pragma once

#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace test {

// A network printer on 127.0.0.1 (a free port). In `record` mode every connection is one job,
// recorded whole when the client closes it. `silent` accepts connections and never reads, so
// the client's writes stall once the buffers fill. `unanswered` keeps its accept queue full,
// so connection attempts are never answered and time out. `off` is a printer switched off: its
// port is held without listening, so every connection is refused at once and nothing else can
// take the port while the server lives.
class FakePrinterServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { record, silent, unanswered, off };

    explicit FakePrinterServer(Mode mode = Mode::record, QObject* parent = nullptr);
    ~FakePrinterServer() override;

    quint16 port() const { return m_port; }
    const QList<QByteArray>& jobs() const { return m_jobs; }
    // Connections the server has seen (record and silent modes).
    int connectionCount() const { return m_connectionCount; }

signals:
    void jobReceived(const QByteArray& job);

private:
    class SilentServer;
    void startRecording();
    void startSilent();
    void startUnanswered();
    void startOff();

    Mode m_mode;
    quint16 m_port = 0;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_open;
    QList<QByteArray> m_jobs;
    int m_connectionCount = 0;
    std::vector<int> m_rawSockets;
};

} // namespace test
