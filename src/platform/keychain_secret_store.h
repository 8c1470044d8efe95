#pragma once

#include "platform/secret_store.h"

// Secrets in the platform's keychain (secret service, Windows credential store). When no
// keychain answers, secrets are kept in memory for the run only and never written elsewhere.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<bool> write(const QString& key, const QString& value) override;
    QCoro::Task<bool> remove(const QString& key) override;

    // False once the keychain failed to answer; secrets then live in memory.
    bool keychainAvailable() const { return m_available; }

private:
    void fallBackToMemory(const QString& reason);

    QString m_service;
    bool m_available = true;
    MemorySecretStore m_memory;
};
