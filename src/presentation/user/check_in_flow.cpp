#include "presentation/user/check_in_flow.h"

#include "core/i18n/app_localizations.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"

QCoro::Task<CheckInResult> CheckInFlow::run(
    std::shared_ptr<User> member, QString password, Tell tell) const
{
    // Copied into the frame: the flow object may be a temporary of the caller.
    UserStore& userStore = users;
    StoreStore& storeStore = stores;
    QString identifier = member && member->email
        ? *member->email
        : (member ? member->phone.value_or(QString()) : QString());
    const ActionOutcome<bool> signedIn
        = co_await userStore.login(std::move(identifier), std::move(password));
    // Checking in after a sign-in that did not happen would record the previous account.
    if (!signedIn.ok())
        co_return CheckInResult::notSignedIn;
    const ActionOutcome<bool> checkedIn = co_await userStore.checkIn();
    if (!checkedIn.ok() || !*checkedIn.value) {
        if (tell && checkedIn.status != ActionStatus::abandoned)
            tell(translate("check_in_failed"));
        co_return CheckInResult::notCheckedIn;
    }
    // A failed refresh keeps the stored copy of the store; the check-in stands all the same.
    co_await storeStore.init();
    co_return CheckInResult::checkedIn;
}
