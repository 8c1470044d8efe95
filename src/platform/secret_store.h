#pragma once

#include <map>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

// Protected per-user storage for secrets (the access token).
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(const QString& key) = 0;
    // Answers whether the secret is held (for the run at least).
    virtual QCoro::Task<bool> write(const QString& key, const QString& value) = 0;
    virtual QCoro::Task<bool> remove(const QString& key) = 0;
};

// Keeps secrets for the run only: tests, and machines without a secret service.
class MemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<bool> write(const QString& key, const QString& value) override;
    QCoro::Task<bool> remove(const QString& key) override;

private:
    std::map<QString, QString> m_secrets;
};
