#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

// The field errors of one sign-in or registration form; an absent text means no error.
class FormErrorStore : public QObject {
    Q_OBJECT
public:
    explicit FormErrorStore(QObject* parent = nullptr) : QObject(parent) { }

    const std::optional<QString>& name() const { return m_name; }
    const std::optional<QString>& email() const { return m_email; }
    const std::optional<QString>& password() const { return m_password; }
    const std::optional<QString>& confirmPassword() const { return m_confirmPassword; }
    const std::optional<QString>& phone() const { return m_phone; }

    void setEmail(const std::optional<QString>& error);
    void setPassword(const std::optional<QString>& error);
    void setConfirmPassword(const std::optional<QString>& error);

    // Sign-in is held back by a password error only: the account field also takes phone
    // numbers, which are no e-mail addresses.
    bool hasErrorsInLogin() const { return m_password.has_value(); }
    bool hasErrorsInRegister() const;
    bool hasErrorInForgotPassword() const { return m_email.has_value(); }

    QString toString() const;

signals:
    void emailChanged();
    void passwordChanged();
    void confirmPasswordChanged();
    // Emitted with every field error change, for the computed values above.
    void errorsChanged();

private:
    std::optional<QString> m_name;
    std::optional<QString> m_email;
    std::optional<QString> m_password;
    std::optional<QString> m_confirmPassword;
    std::optional<QString> m_phone;
};

// The fields of the sign-in and registration forms, validated as the user types.
class FormStore : public QObject {
    Q_OBJECT
public:
    explicit FormStore(std::unique_ptr<FormErrorStore> errorStore, QObject* parent = nullptr);
    ~FormStore() override;

    FormErrorStore& errorStore() { return *m_errorStore; }
    const FormErrorStore& errorStore() const { return *m_errorStore; }

    const std::optional<QString>& name() const { return m_name; }
    const QString& email() const { return m_email; }
    const QString& password() const { return m_password; }
    const QString& confirmPassword() const { return m_confirmPassword; }
    const std::optional<QString>& phone() const { return m_phone; }
    bool success() const { return m_success; }

    void setName(const QString& value);
    void setEmail(const QString& value);
    void setPassword(const QString& value);
    void setConfirmPassword(const QString& value);
    void setPhone(const QString& value);

    void validateEmail(const QString& value);
    void validatePassword(const QString& value);
    void validateConfirmPassword(const QString& value);

    bool canLogin() const;
    bool canRegister() const;
    bool canForgetPassword() const;

    QString toString() const;

    static bool isEmail(const QString& text);

signals:
    void nameChanged();
    void emailChanged();
    void passwordChanged();
    void confirmPasswordChanged();
    void phoneChanged();

private:
    std::unique_ptr<FormErrorStore> m_errorStore;
    std::optional<QString> m_name;
    QString m_email;
    QString m_password;
    QString m_confirmPassword;
    std::optional<QString> m_phone;
    bool m_success = false;
};
