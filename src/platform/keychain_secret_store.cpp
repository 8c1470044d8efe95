/*
 * Stores secrets in the platform keychain through QtKeychain jobs awaited as coroutines, and moves
 * to an in-memory store for the rest of the run once the keychain proves unusable. Each call
 * builds a local job that run() starts and awaits. The job's error then decides whether the answer
 * comes from the keychain or from m_memory, and whether m_available is switched off. Nothing in
 * this class sets m_available back to true, so after the switch every call goes to m_memory alone.
 */
#include "platform/keychain_secret_store.h"

#include <memory>

#include <QDebug>

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

template <class JobType> QCoro::Task<QKeychain::Error> run(JobType& job)
{
    // The job lives in the caller's coroutine frame, so it must not delete itself when it
    // finishes.
    job.setAutoDelete(false);
    // Keeps QtKeychain from falling back to unprotected storage when no keychain answers; that
    // case reaches this class as an error instead.
    job.setInsecureFallback(false);
    // The awaitable is made before start(), so a finished signal emitted while starting is still
    // caught.
    auto finished = qCoro(&job, &QKeychain::Job::finished);
    job.start();
    co_await std::move(finished);
    co_return job.error();
}

bool keychainMissing(QKeychain::Error error)
{
    // Only these four errors count as "no keychain". Any other error is a failure of that one
    // call, and the keychain stays in use.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::OtherError || error == QKeychain::AccessDenied;
}

// Why no keychain answered, as the person at the terminal can act on it. Without a secret
// service the keychain's own text is "Unknown error" or names a missing D-Bus service.
QString unavailableReason(QKeychain::Error error, const QString& text)
{
    // A blank keychain text adds nothing. For example, OtherError with "" gives "no secret service
    // is running on this desktop", and with "x" the same words followed by " (x)".
    const QString detail = text.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(text);
    switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::OtherError:
        return QStringLiteral("no secret service is running on this desktop") + detail;
    case QKeychain::NotImplemented:
        return QStringLiteral("this system offers no keychain") + detail;
    case QKeychain::AccessDenied:
        return QStringLiteral("the keychain refused access") + detail;
    default:
        break;
    }
    return QStringLiteral("the keychain failed") + detail;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service))
{ }

void KeychainSecretStore::fallBackToMemory(const QString& reason)
{
    // Warns only on the first switch; later calls find m_available already false.
    if (m_available)
        qWarning().noquote() << "keychain unavailable, secrets kept for this run only:" << reason;
    m_available = false;
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(const QString& key)
{
    if (m_available) {
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(key);
        const QKeychain::Error error = co_await run(job);
        if (error == QKeychain::NoError)
            co_return job.textData();
        // The keychain works but lacks the key, so memory is asked and the keychain stays in use.
        if (error == QKeychain::EntryNotFound)
            co_return co_await m_memory.read(key);
        // Unlike write and remove, read switches to memory on any error other than NoError and
        // EntryNotFound, not only the four "missing" ones.
        fallBackToMemory(unavailableReason(error, job.errorString()));
    }
    co_return co_await m_memory.read(key);
}

QCoro::Task<bool> KeychainSecretStore::write(const QString& key, const QString& value)
{
    if (m_available) {
        QKeychain::WritePasswordJob job(m_service);
        job.setKey(key);
        job.setTextData(value);
        const QKeychain::Error error = co_await run(job);
        if (error == QKeychain::NoError) {
            // Drops any copy of the key held in memory, so it does not linger next to the
            // keychain's copy.
            co_await m_memory.remove(key);
            co_return true;
        }
        // A missing keychain sends the value to memory, and write still answers true. Any other
        // error reports false and leaves the keychain in use.
        if (keychainMissing(error))
            fallBackToMemory(unavailableReason(error, job.errorString()));
        else
            co_return false;
    }
    co_return co_await m_memory.write(key, value);
}

QCoro::Task<bool> KeychainSecretStore::remove(const QString& key)
{
    // Memory is cleared first, whether or not the keychain is used.
    co_await m_memory.remove(key);
    if (!m_available)
        co_return true;
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    const QKeychain::Error error = co_await run(job);
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        co_return true;
    if (keychainMissing(error))
        fallBackToMemory(unavailableReason(error, job.errorString()));
    // After a switch this is true, because the memory copy is already gone. Any other failure
    // leaves m_available true and so answers false.
    co_return !m_available;
}
