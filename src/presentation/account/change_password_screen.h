#pragma once

#include <QCoro/QCoroTask>

#include "core/widgets/screen.h"

class CurrentContext;
class QPushButton;
class QToolButton;
class TextFieldWidget;
class UserStore;

// Sets or changes the signed-in account's password. The back end judges length and match; the
// form checks nothing itself.
class ChangePasswordScreen : public Screen {
    Q_OBJECT
public:
    explicit ChangePasswordScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    struct Row {
        QWidget* box;
        TextFieldWidget* field;
        QToolButton* toggle;
    };
    Row addRow(const char* name);
    bool hasPassword() const;
    void showUser();
    QCoro::Task<void> save();

    UserStore& m_users;
    CurrentContext& m_context;
    QPushButton* m_save;
    Row m_current;
    Row m_new;
    Row m_confirm;
};
