#pragma once

#include <optional>

#include <QDialog>
#include <QString>

#include <QCoro/QCoroTask>

class OrderStore;
class StoreStore;
class UserStore;
class QLabel;
class QPushButton;

// Asks what to do with records made offline before they are lost with the sign-out. Its answer
// is "sync_and_logout", "logout_without_sync", or none when it was closed.
class LogoutGuardDialog : public QDialog {
    Q_OBJECT
public:
    explicit LogoutGuardDialog(QWidget* parent = nullptr);

    const std::optional<QString>& answer() const { return m_answer; }
    QPushButton* syncAndLogoutButton() const { return m_syncAndLogout; }
    QPushButton* logoutWithoutSyncButton() const { return m_logoutWithoutSync; }

private:
    void answerWith(const QString& answer);

    std::optional<QString> m_answer;
    QPushButton* m_syncAndLogout;
    QPushButton* m_logoutWithoutSync;
};

// Signs out, first offering to push the records made offline when there are any. A push that
// does not fully succeed keeps the account signed in and shows why.
QCoro::Task<void> handleLogout(
    QWidget* context, OrderStore& orderStore, StoreStore& storeStore, UserStore& userStore);

// Forgets the current store, the sale, the sign-in, the local records and the chosen language,
// then leaves the login screen alone on the navigation stack.
QCoro::Task<void> logout(
    QWidget* context, OrderStore& orderStore, StoreStore& storeStore, UserStore& userStore);
