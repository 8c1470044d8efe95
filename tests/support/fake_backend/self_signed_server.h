#pragma once

#include <memory>

#include <QString>

namespace test {

// An HTTPS server on 127.0.0.1 whose certificate is self-signed with a key made at start;
// a client that validates certificates must refuse it. Answers every GET with {}.
class SelfSignedServer {
public:
    SelfSignedServer();
    ~SelfSignedServer();
    SelfSignedServer(const SelfSignedServer&) = delete;
    SelfSignedServer& operator=(const SelfSignedServer&) = delete;

    // "https://127.0.0.1:<port>/api"
    QString baseUrl() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace test
