#pragma once

// A loopback HTTP proxy between the client and the fake back end that can lose answers: it
// hands each request to the back end whole, reads the back end's answer whole, and then, while
// losing answers, resets the client's connection instead of passing the answer on. It also
// counts the requests that reached the back end through it.
//
// One request per client connection at a time, as the client sends them; requests and answers
// need a Content-Length (or no body), which is what the client and the fake back end use.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QString>

namespace test {

class ResettingProxy {
public:
    explicit ResettingProxy(int backendPort) : m_backendPort(backendPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the proxy cannot listen");
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~ResettingProxy()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        ::close(m_listener);
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(m_mutex);
            for (int socket : m_open)
                ::shutdown(socket, SHUT_RDWR);
            workers.swap(m_workers);
        }
        for (std::thread& worker : workers)
            worker.join();
    }

    ResettingProxy(const ResettingProxy&) = delete;
    ResettingProxy& operator=(const ResettingProxy&) = delete;

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port); }
    // How many of the next answers are lost (-1: all of them). With a method and a path, only
    // answers to those requests are lost ("POST", "/api/orders"; the query is not compared), so
    // a request of the screen's own still in flight cannot take the loss meant for another.
    void loseAnswers(int count, std::string method = {}, std::string path = {})
    {
        std::lock_guard lock(m_mutex);
        m_losing = count;
        m_lostMethod = std::move(method);
        m_lostPath = std::move(path);
    }
    // Requests the proxy handed to the back end.
    int forwarded() const { return m_forwarded; }

private:
    static sockaddr_in loopback(int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void acceptLoop()
    {
        while (!m_stopping) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::lock_guard lock(m_mutex);
            m_open.push_back(client);
            m_workers.emplace_back([this, client] { serve(client); });
        }
    }

    // One HTTP message (head and Content-Length body) from `socket`, after `pending`.
    static std::optional<std::string> readMessage(int socket, std::string& pending)
    {
        for (;;) {
            const size_t headEnd = pending.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                size_t bodyLength = 0;
                std::string head = pending.substr(0, headEnd);
                for (char& c : head)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                const size_t at = head.find("\r\ncontent-length:");
                if (at != std::string::npos)
                    bodyLength = std::stoul(head.substr(at + 17));
                const size_t total = headEnd + 4 + bodyLength;
                if (pending.size() >= total) {
                    std::string message = pending.substr(0, total);
                    pending.erase(0, total);
                    return message;
                }
            }
            char buffer[16384];
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                return std::nullopt;
            pending.append(buffer, size_t(got));
        }
    }

    static bool sendAll(int socket, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n
                = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    // Whether the answer to `request` is lost; spends one of the answers to lose.
    bool takeLoss(const std::string& request)
    {
        std::lock_guard lock(m_mutex);
        if (m_losing == 0)
            return false;
        if (!m_lostMethod.empty()) {
            // "METHOD /path?query HTTP/1.1"
            const size_t methodEnd = request.find(' ');
            const size_t pathEnd = request.find_first_of(" ?", methodEnd + 1);
            if (methodEnd == std::string::npos || pathEnd == std::string::npos
                || request.compare(0, methodEnd, m_lostMethod) != 0
                || request.compare(methodEnd + 1, pathEnd - methodEnd - 1, m_lostPath) != 0)
                return false;
        }
        if (m_losing > 0)
            --m_losing;
        return true;
    }

    void serve(int client)
    {
        const int backend = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(m_backendPort);
        if (::connect(backend, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(backend);
            ::close(client);
            return;
        }
        std::string fromClient;
        std::string fromBackend;
        while (!m_stopping) {
            const std::optional<std::string> request = readMessage(client, fromClient);
            if (!request || !sendAll(backend, *request))
                break;
            ++m_forwarded;
            const std::optional<std::string> answer = readMessage(backend, fromBackend);
            if (!answer)
                break;
            if (takeLoss(*request)) {
                // A reset, not an orderly close: the client reads ECONNRESET.
                const linger hard {1, 0};
                ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                break;
            }
            if (!sendAll(client, *answer))
                break;
        }
        ::close(backend);
        {
            std::lock_guard lock(m_mutex);
            std::erase(m_open, client);
        }
        ::close(client);
    }

    int m_backendPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping {false};
    int m_losing = 0;
    std::string m_lostMethod;
    std::string m_lostPath;
    std::atomic<int> m_forwarded {0};
    std::mutex m_mutex;
    std::vector<int> m_open;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};

} // namespace test
