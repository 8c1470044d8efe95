#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "core/widgets/confirm_dialog.h"
#include "presentation/user/sign_out_flow.h"

class SaleStore;
class StoreStore;
class UserStore;

// Asks what to do with records made offline before they are lost with the sign-out: push them
// first ("sync_and_logout", Enter) or drop them ("logout_without_sync"); closing it answers
// nothing.
class LogoutGuardDialog : public ConfirmDialog {
    Q_OBJECT
public:
    // Says how many records of each kind a sign-out without sync deletes (a copy is kept).
    LogoutGuardDialog(const UnsentRecords& unsent, QWidget* parent);

    QCoro::Task<std::optional<UnsentRecordsChoice>> choose();

private:
    bool m_withoutSync = false;
};

// Signs out, first offering to push the records made offline when there are any. A push that
// does not fully succeed keeps the account signed in and shows why.
QCoro::Task<void> handleLogout(
    QWidget* context, SaleStore& saleStore, StoreStore& storeStore, UserStore& userStore);

// Forgets the current store, the sale, the sign-in, the local records and the chosen language,
// then leaves the login screen alone on the navigation stack.
QCoro::Task<void> logout(
    QWidget* context, SaleStore& saleStore, StoreStore& storeStore, UserStore& userStore);
