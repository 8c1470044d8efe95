/*
 * Keeps secrets in a std::map for the life of the object. Every call completes without suspending;
 * write overwrites an existing key, and write and remove always answer true.
 */
#include "platform/secret_store.h"

QCoro::Task<std::optional<QString>> MemorySecretStore::read(const QString& key)
{
    const auto found = m_secrets.find(key);
    if (found == m_secrets.end())
        co_return std::nullopt;
    // A copy: QCoro 0.8 moves from an lvalue handed to co_return.
    co_return std::optional<QString>(found->second);
}

QCoro::Task<bool> MemorySecretStore::write(const QString& key, const QString& value)
{
    m_secrets[key] = value;
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(const QString& key)
{
    // Erasing a key that is absent changes nothing and still answers true.
    m_secrets.erase(key);
    co_return true;
}
