#pragma once

// A back end that answers at once: an HTTP server in front of the fake back end that keeps the
// answers to GET requests as the fake back end sent them (compressed), and answers the same
// request again from what it kept, built and compressed nothing. The fake back end builds each
// page and compresses it on request; a client that waits for that meets colder caches and its
// transfer costs more, which makes every ratio to that transfer smaller than a shop meets it.
//
// Pages are prepared before the clock: prepare() asks for each of them once. A request that finds
// nothing kept (another method, another page, a client that does not accept the kept coding) is
// passed to the fake back end and counted; "/bench/unprepared" answers how many were passed on
// since the last preparation, so a benchmark can tell that its figures were all answered at once.

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace bench {

class PreparedBackend {
public:
    // In front of the fake back end listening on loopback at `backendPort`.
    explicit PreparedBackend(int backendPort) : m_backend("127.0.0.1", backendPort)
    {
        m_backend.set_decompress(false);
        m_backend.set_url_encode(false);
        m_backend.set_keep_alive(true);
        m_server.set_tcp_nodelay(true);
        m_server.Get("/bench/unprepared", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::to_string(m_unprepared.load()), "text/plain");
        });
        const auto answer
            = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
        m_server.Get(".*", answer);
        m_server.Post(".*", answer);
        m_server.Put(".*", answer);
        m_server.Delete(".*", answer);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port < 0)
            std::abort();
        // Bound and listening already: a request made before the thread accepts waits for it.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

    ~PreparedBackend()
    {
        m_server.stop();
        m_thread.join();
    }

    PreparedBackend(const PreparedBackend&) = delete;
    PreparedBackend& operator=(const PreparedBackend&) = delete;

    int port() const { return m_port; }

    // Asks for each path once with the headers a client of the program sends, so that the
    // answers are kept; then counts passed-on requests from zero.
    void prepare(const std::vector<std::string>& paths, const httplib::Headers& headers)
    {
        httplib::Client client("127.0.0.1", m_port);
        client.set_decompress(false);
        client.set_url_encode(false);
        httplib::Headers asked = headers;
        asked.emplace("Accept-Encoding", "gzip, deflate, br");
        for (const std::string& path : paths) {
            const httplib::Result answer = client.Get(path, asked);
            if (!answer || answer->status != 200)
                std::abort();
        }
        m_unprepared = 0;
    }

private:
    struct Kept {
        std::string body;
        std::string contentType;
        std::string contentEncoding;
    };

    // The request as the back end tells it apart: its path and query (decoded, so the client's
    // choice of escapes does not matter), the store and the signed-in user.
    static std::string keyOf(const httplib::Request& req)
    {
        std::string key = req.path;
        for (const auto& [name, value] : req.params)
            key += '\n' + name + '=' + value;
        key += "\nstore " + req.get_header_value("X-Store-ID");
        key += "\nauth " + req.get_header_value("Authorization");
        return key;
    }

    // The kept coding is the fake back end's answer to a client that accepts brotli.
    static bool acceptsBrotli(const httplib::Request& req)
    {
        return req.get_header_value("Accept-Encoding").find("br") != std::string::npos;
    }

    void serve(const httplib::Request& req, httplib::Response& res)
    {
        const bool keepable = req.method == "GET" && acceptsBrotli(req);
        if (keepable) {
            std::lock_guard lock(m_mutex);
            const auto kept = m_kept.find(keyOf(req));
            if (kept != m_kept.end()) {
                answerWith(kept->second, 200, res);
                return;
            }
        }
        ++m_unprepared;
        const Kept passed = passOn(req, res);
        if (keepable && res.status == 200) {
            std::lock_guard lock(m_mutex);
            m_kept.emplace(keyOf(req), passed);
        }
    }

    static void answerWith(const Kept& kept, int status, httplib::Response& res)
    {
        res.status = status;
        res.body = kept.body;
        res.set_header("Content-Type", kept.contentType);
        if (!kept.contentEncoding.empty())
            res.set_header("Content-Encoding", kept.contentEncoding);
    }

    Kept passOn(const httplib::Request& req, httplib::Response& res)
    {
        httplib::Request forwarded;
        forwarded.method = req.method;
        forwarded.path = req.target;
        forwarded.body = req.body;
        for (const auto& [name, value] : req.headers) {
            if (name != "Host" && name != "Content-Length" && name != "Connection"
                && name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR"
                && name != "LOCAL_PORT")
                forwarded.headers.emplace(name, value);
        }
        std::lock_guard lock(m_backendMutex);
        const httplib::Result answer = m_backend.send(forwarded);
        if (!answer) {
            res.status = 502;
            return {};
        }
        const Kept passed {answer->body, answer->get_header_value("Content-Type"),
            answer->get_header_value("Content-Encoding")};
        answerWith(passed, answer->status, res);
        return passed;
    }

    httplib::Server m_server;
    httplib::Client m_backend;
    std::mutex m_backendMutex;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<std::string, Kept> m_kept;
    std::atomic<int> m_unprepared {0};
};

} // namespace bench
