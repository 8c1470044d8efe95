#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class AppBar;
#include "core/widgets/confirm_dialog.h"
class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedLayout;
class QToolButton;
class OrderStore;
class StoreStore;
class UserStore;
struct User;

// The staff picker of a shared counter: a staff member chooses their name, types their
// password, and the terminal signs in as them, checks them in and restarts into the home
// screen.
class UserCheckInScreen : public QWidget {
    Q_OBJECT
public:
    // From this width the welcome panel stands beside the staff list.
    static constexpr int desktopWidth = 1100;
    static constexpr int restartDelayMsecs = 500;

    explicit UserCheckInScreen(QWidget* parent = nullptr);

    QListWidget* staffList() const { return m_list; }
    QToolButton* addButton() const { return m_add; }
    // The check-in dialog that is open, if any.
    ConfirmDialog* checkInDialog() const { return m_dialog; }
    const QString& passwordText() const { return m_password; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void showStaff();
    void refreshAddButton();
    void placeAddButton();
    void updateLayout();
    void openCheckInDialog(std::shared_ptr<User> user);
    QCoro::Task<void> checkIn(std::shared_ptr<User> user);
    QWidget* buildWelcomePanel();

    UserStore& m_userStore;
    StoreStore& m_storeStore;
    OrderStore& m_orderStore;
    AppBar* m_appBar;
    QToolButton* m_refresh;
    QToolButton* m_menu;
    QWidget* m_welcome;
    QWidget* m_listCard;
    QListWidget* m_list;
    QLabel* m_empty;
    QLabel* m_welcomeText;
    QToolButton* m_add;
    QPointer<ConfirmDialog> m_dialog;
    // The password typed into the check-in dialog, kept across its openings until cancelled or
    // used.
    QString m_password;
    bool m_busy = false;
};
