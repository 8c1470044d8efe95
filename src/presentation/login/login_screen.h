#pragma once

#include <QCoro/QCoroTask>

#include "presentation/login/auth_screen.h"

class QPushButton;
class RoundedButtonWidget;
class TextFieldWidget;

// Signs an account in with its e-mail address or phone number and password.
class LoginScreen : public AuthScreen {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;

private:
    // Back to the screen beneath, the language chooser when it opened this one.
    void leave();
    QCoro::Task<void> login();

    TextFieldWidget* m_identifier;
    TextFieldWidget* m_password;
    RoundedButtonWidget* m_loginButton;
    QPushButton* m_registerButton;
};
