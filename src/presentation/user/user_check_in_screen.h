#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/user.h"

class CurrentContext;
class QLabel;
class QMenu;
class QToolButton;
class RecordListBody;
class SaleStore;
class StoreStore;
class UserStore;

// The staff picker of a shared counter: a staff member chooses their name, types their
// password, and the terminal signs in as them, checks them in and restarts into the home
// screen.
class UserCheckInScreen : public Screen {
    Q_OBJECT
public:
    // From this width the welcome panel stands beside the staff list.
    static constexpr int desktopWidth = 1100;
    static constexpr int restartDelayMsecs = 500;

    explicit UserCheckInScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStaff();
    void showAddButton();
    void addStaff();
    QCoro::Task<void> askPassword(std::shared_ptr<User> user);
    // The check-in steps; true when the member is checked in and the restart is under way.
    QCoro::Task<bool> checkIn(std::shared_ptr<User> user);
    QWidget* buildWelcomePanel();

    UserStore& m_userStore;
    StoreStore& m_storeStore;
    CurrentContext& m_context;
    SaleStore& m_saleStore;
    QToolButton* m_refresh;
    QMenu* m_menu;
    QAction* m_logout;
    QWidget* m_welcome;
    RecordTableModel<User>* m_model;
    RecordTableView* m_list;
    RecordListBody* m_body;
    QLabel* m_welcomeText;
    QToolButton* m_add;
    // The password typed into the check-in dialog, kept across its openings until cancelled or
    // used.
    QString m_password;
    // A dialog is open or a check-in runs: a second row opens nothing.
    bool m_busy = false;
};
