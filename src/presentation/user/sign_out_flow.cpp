#include "presentation/user/sign_out_flow.h"
#include "presentation/context/current_context.h"

#include <QDebug>

#include "core/i18n/app_localizations.h"
#include "core/store/failure.h"
#include "data/preferences/preference_store.h"
#include "data/preferences/shared_preference_helper.h"
#include "domain/entities/user.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"

namespace {

// Why the sign-out stopped: the failure's own text, or a sentence for a refused upload.
QString refusedUploadText(const SendTempResult& result)
{
    if (const RefusedRecords* refused = std::get_if<RefusedRecords>(&result))
        return translate(
            "unsent_records_refused", {{QStringLiteral("count"), QString::number(refused->count)}});
    if (const QString* failure = std::get_if<QString>(&result))
        return *failure;
    return translate("unsent_records_left");
}

// What waits for the account signing out: the sales and payments of unknown outcome kept for
// it, named with it, or nothing.
QCoro::Task<QString> keptInDoubtText(SaleStore& sale, std::shared_ptr<User> account)
{
    if (!account || !account->id)
        co_return QString();
    qint64 kept = 0;
    try {
        kept = co_await sale.keptInDoubtFor(*account->id);
    } catch (...) {
        qWarning().noquote() << "records in doubt not read at the sign-out:"
                             << Failure::of(std::current_exception()).text;
    }
    if (kept == 0)
        co_return QString();
    const QString name = account->name.value_or(QString::number(*account->id));
    co_return translate("kept_in_doubt_for", {{QStringLiteral("name"), name}});
}

} // namespace

QCoro::Task<SignOutResult> SignOutFlow::run(AskWhatToDo ask, Tell tell) const
{
    // Copied into the frame: the flow object may be a temporary of the caller.
    const SignOutFlow flow = *this;
    std::shared_ptr<User> account = flow.context.user();
    const QString waiting = co_await keptInDoubtText(flow.sale, std::move(account));
    bool refused = false;
    const bool unsynced = co_await flow.stores.hasUnsyncData();
    if (unsynced) {
        const std::optional<UnsentRecordsChoice> choice = co_await ask();
        if (!choice)
            co_return SignOutResult::kept;
        if (*choice == UnsentRecordsChoice::syncAndLogout) {
            const SendTempResult pushed = co_await flow.stores.sendTempData();
            // Records the back end refuses can never be sent: they are set aside with the rest.
            refused = std::holds_alternative<RefusedRecords>(pushed);
            if (!isSendTempAccepted(pushed) && !refused) {
                if (tell)
                    tell(refusedUploadText(pushed), Telling::failure);
                co_return SignOutResult::pushFailed;
            }
        }
    }
    UnsentRecords setAside;
    try {
        setAside = co_await flow.signOut();
    } catch (...) {
        // The copy could not be written: nothing was deleted, and the account stays.
        if (tell)
            tell(Failure::of(std::current_exception()).text, Telling::failure);
        co_return SignOutResult::pushFailed;
    }
    if (!tell)
        co_return SignOutResult::signedOut;
    // One message: the second would cover the first.
    if (setAside.total() > 0) {
        QString text = unsentRecordsSetAsideText(setAside, refused);
        if (!waiting.isEmpty())
            text += QStringLiteral("\n\n") + waiting;
        tell(text, Telling::setAside);
    } else if (!waiting.isEmpty()) {
        tell(waiting, Telling::inDoubt);
    }
    co_return SignOutResult::signedOut;
}

QCoro::Task<UnsentRecords> SignOutFlow::signOut() const
{
    const SignOutFlow flow = *this;
    // Before anything changes: without a copy of the unsent records nothing is deleted.
    const UnsentRecords setAside = co_await flow.stores.setAsideUnsentRecords();
    flow.context.setStore(nullptr);
    flow.sale.reset();
    co_await flow.users.logout();
    co_await flow.stores.clearLocalData();
    forgetStoredSignIn(flow.preferences);
    // The language chooser comes first again at the next start.
    flow.preferences.remove(QString::fromLatin1(SharedPreferenceHelper::currentLanguageKey));
    co_return setAside;
}

void forgetStoredSignIn(PreferenceStore& preferences)
{
    preferences.setBool(QString::fromLatin1(SharedPreferenceHelper::isLoggedInKey), false);
    preferences.remove(QString::fromLatin1(SharedPreferenceHelper::storeKey));
    preferences.setBool(QString::fromLatin1(SharedPreferenceHelper::checkInKey), false);
}
