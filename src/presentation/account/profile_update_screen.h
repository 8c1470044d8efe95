/*
 * Declares the profile form screen: the stores it reads and writes, the text fields and help
 * controls it builds, and the fill, help and save steps that its constructor wires together.
 */
#pragma once

#include <QCoro/QCoroTask>

#include "core/widgets/screen.h"

class CurrentContext;
class QLabel;
class QPushButton;
class TextFieldWidget;
class UserStore;

// Edits the signed-in account's name, e-mail address, phone number and chat-service user id.
class ProfileUpdateScreen : public Screen {
    Q_OBJECT
public:
    explicit ProfileUpdateScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    void fill();
    void openHelp();
    QCoro::Task<void> save();

    UserStore& m_users;
    CurrentContext& m_context;
    QPushButton* m_save;
    TextFieldWidget* m_name;
    TextFieldWidget* m_email;
    TextFieldWidget* m_phone;
    TextFieldWidget* m_telegram;
    QLabel* m_info;
    QPushButton* m_help;
};
