/*
 * Builds one of four loopback printers, chosen by Mode in the constructor. Record mode uses a
 * QTcpServer that gathers each socket's bytes in m_open and turns them into a job on disconnect.
 * Silent mode keeps the accepted descriptors raw, and the unanswered and off modes work on raw
 * POSIX sockets. Every raw descriptor goes into m_rawSockets and is closed in the destructor, so
 * held ports and stalled connections last as long as the object.
 */
#include "fake_printer/fake_printer_server.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>

namespace test {

// Takes each connection's descriptor and never reads from it; a small receive buffer makes the
// client's writes stall early.
class FakePrinterServer::SilentServer : public QTcpServer {
public:
    // Parented to the owner, so Qt deletes it along with the owner.
    SilentServer(FakePrinterServer& owner) : QTcpServer(&owner), m_owner(owner) { }

protected:
    // The descriptor is never wrapped in a QTcpSocket, so Qt neither reads nor closes it; it stays
    // open until the owner's destructor.
    void incomingConnection(qintptr descriptor) override
    {
        // Set on the accepted socket, this small receive buffer limits how much the kernel takes
        // in before the client's writes block.
        const int size = 4096;
        ::setsockopt(int(descriptor), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        m_owner.m_rawSockets.push_back(int(descriptor));
        ++m_owner.m_connectionCount;
    }

private:
    FakePrinterServer& m_owner;
};

FakePrinterServer::FakePrinterServer(Mode mode, QObject* parent) : QObject(parent), m_mode(mode)
{
    switch (mode) {
    case Mode::record:
        startRecording();
        break;
    case Mode::silent:
        startSilent();
        break;
    case Mode::unanswered:
        startUnanswered();
        break;
    case Mode::off:
        startOff();
        break;
    }
}

FakePrinterServer::~FakePrinterServer()
{
    for (const int fd : m_rawSockets)
        ::close(fd);
}

void FakePrinterServer::startRecording()
{
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("fake printer: cannot listen");
    m_port = m_server->serverPort();
    // The loop drains every pending connection, since one signal can stand for several.
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++m_connectionCount;
            m_open.insert(socket, {});
            // Bytes are appended as they arrive, so a job sent in several writes ends up whole.
            connect(socket, &QTcpSocket::readyRead, this,
                [this, socket] { m_open[socket] += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Bytes still unread at disconnect are added before the buffer becomes a job;
                // deleteLater is used because the socket is still emitting the signal.
                QByteArray job = m_open.take(socket) + socket->readAll();
                socket->deleteLater();
                m_jobs.append(job);
                emit jobReceived(job);
            });
        }
    });
}

void FakePrinterServer::startSilent()
{
    m_server = new SilentServer(*this);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("fake printer: cannot listen");
    m_port = m_server->serverPort();
}

void FakePrinterServer::startOff()
{
    // Bound but never listening, so connections to the port are refused while this descriptor
    // holds it.
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_rawSockets.push_back(held);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(held, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("fake printer: cannot hold a port");
    // The bind asked for port 0, so the kernel picked one; getsockname reads which one.
    m_port = ntohs(address.sin_port);
}

void FakePrinterServer::startUnanswered()
{
    // A listening socket with a backlog of 0 whose queue is filled by our own connections:
    // the kernel then drops every further handshake, so a client waits for an answer.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_rawSockets.push_back(listener);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(listener, 0) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("fake printer: cannot listen");
    m_port = ntohs(address.sin_port);
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, so connect returns at once instead of waiting for a handshake that, for
        // the second filler, never comes.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // Index 0 holds the listener, so the first filler lands at index 1, the descriptor the
        // poll below waits on for up to 5000 ms.
        m_rawSockets.push_back(filler);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // The first filler takes the one place in the queue: wait until its handshake is done.
    pollfd first {m_rawSockets[1], POLLOUT, 0};
    ::poll(&first, 1, 5000);
}

} // namespace test
