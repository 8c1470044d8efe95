/*
 * Declares the sign-up screen built on AuthScreen: text fields for name, email, password, its
 * confirmation and phone, a sign-up button and a login button, with sign-up run as an asynchronous
 * QCoro task.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "presentation/login/auth_screen.h"

class QPushButton;
class RoundedButtonWidget;
class TextFieldWidget;

// Creates an account and signs it in. Name and phone are optional.
class RegisterScreen : public AuthScreen {
    Q_OBJECT
public:
    explicit RegisterScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    QCoro::Task<void> signUp();
    void showFieldError(TextFieldWidget* field, const std::optional<QString>& error);

    TextFieldWidget* m_name;
    TextFieldWidget* m_email;
    TextFieldWidget* m_password;
    TextFieldWidget* m_confirmPassword;
    TextFieldWidget* m_phone;
    RoundedButtonWidget* m_signUpButton;
    QPushButton* m_loginButton;
};
