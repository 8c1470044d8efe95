#pragma once

#include <QCoro/QCoroTask>

#include "core/widgets/form_parts.h"
#include "core/widgets/screen.h"

class QPushButton;
class TextFieldWidget;
class UserStore;

// Creates or edits the staff account in UserStore::user(): name, e-mail, password and phone.
// Registered as a route; the employee screens invite people instead of opening it.
class UserCUScreen : public Screen {
    Q_OBJECT
public:
    explicit UserCUScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    bool isNew() const;
    QCoro::Task<void> save();

    UserStore& m_users;
    QPushButton* m_save;
    TextFieldWidget* m_name;
    TextFieldWidget* m_email;
    TextFieldWidget* m_password;
    TextFieldWidget* m_phone;
    FormParts::Writes m_writes;
};
