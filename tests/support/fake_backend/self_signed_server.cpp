/*
 * Runs an HTTPS server on a background thread, using a throwaway key and certificate written into
 * a temporary folder. The constructor makes the files first, because the server loads them from
 * disk. It then binds a free loopback port, starts listening on the thread and waits until the
 * server runs; the destructor stops the server and joins the thread. Impl declares the folder
 * first, so the files are removed only after the server that reads them.
 */
#include "support/fake_backend/self_signed_server.h"

#include <stdexcept>
#include <thread>

#include <QTemporaryDir>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace test {

namespace {

// Writes a throwaway P-256 key and a one-day self-signed certificate for 127.0.0.1.
void writeKeyAndCertificate(const std::string& keyPath, const std::string& certPath)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert)
        throw std::runtime_error("cannot make a test key");
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Setting the issuer to the subject's own name and signing with the same key make the
    // certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());

    FILE* keyFile = std::fopen(keyPath.c_str(), "wb");
    FILE* certFile = std::fopen(certPath.c_str(), "wb");
    if (keyFile)
        PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (certFile)
        PEM_write_X509(certFile, cert);
    if (keyFile)
        std::fclose(keyFile);
    if (certFile)
        std::fclose(certFile);
    // Both objects are freed once written; from here on the server works only from the PEM files
    // on disk.
    X509_free(cert);
    EVP_PKEY_free(key);
}

} // namespace

struct SelfSignedServer::Impl {
    QTemporaryDir folder;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
};

SelfSignedServer::SelfSignedServer() : m_impl(std::make_unique<Impl>())
{
    const std::string keyPath = m_impl->folder.filePath(QStringLiteral("key.pem")).toStdString();
    const std::string certPath = m_impl->folder.filePath(QStringLiteral("cert.pem")).toStdString();
    writeKeyAndCertificate(keyPath, certPath);
    // Built only after the files exist, since it loads the certificate and key from these paths.
    m_impl->server = std::make_unique<httplib::SSLServer>(certPath.c_str(), keyPath.c_str());
    if (!m_impl->server->is_valid())
        throw std::runtime_error("cannot start the HTTPS test server");
    // The pattern .* matches every path, so any GET, under /api or not, gets an empty JSON object.
    m_impl->server->Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    // Binding before listening picks a free port now, so baseUrl is right as soon as the
    // constructor returns.
    m_impl->port = m_impl->server->bind_to_any_port("127.0.0.1");
    // The thread holds a raw pointer; the unique_ptr in Impl keeps the server alive until the
    // destructor has joined the thread.
    m_impl->thread = std::thread([server = m_impl->server.get()] { server->listen_after_bind(); });
    // Yields until the server runs, so a request made right after construction does not find a
    // closed port.
    while (!m_impl->server->is_running())
        std::this_thread::yield();
}

SelfSignedServer::~SelfSignedServer()
{
    // Stopping first makes listen_after_bind return, so the join below can finish.
    m_impl->server->stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

QString SelfSignedServer::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1/api").arg(m_impl->port);
}

} // namespace test
