#pragma once

#include <functional>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "domain/repositories/store_repository.h"
#include "presentation/store/store/store_store.h"

class CurrentContext;
class SaleStore;
class PreferenceStore;
class StoreStore;
class UserStore;

// What to do with the records made offline before a sign-out deletes them.
enum class UnsentRecordsChoice {
    syncAndLogout, // push them; sign out only when the back end took every one
    logoutWithoutSync, // sign out and delete them with the rest of the local data
};

// How a sign-out ended.
enum class SignOutResult {
    signedOut, // the account, the store and the local records are gone: show the login screen
    kept, // the question was closed: nothing changed
    pushFailed, // the push, or the copy of what it left, failed: still signed in, records kept
};

// Signing out as a flow outside any widget: it runs on the stores alone, goes on when the
// screen that started it is gone, and is tested without a window. The screen gives the one
// question it may ask (what about the unsent records? none: keep everything) and the way to
// tell the person why the sign-out stopped, and shows the login screen on signedOut.
struct SignOutFlow {
    StoreStore& stores;
    UserStore& users;
    SaleStore& sale;
    PreferenceStore& preferences;
    // Who works where: the flow forgets the store there.
    CurrentContext& context;

    using AskWhatToDo = std::function<QCoro::Task<std::optional<UnsentRecordsChoice>>()>;
    // The text for the person (the push's failure text, a translated sentence for records the
    // back end refused, or for records set aside) and how it is shown.
    using Tell = std::function<void(const QString& text, Telling how)>;

    // Offers to push the records made offline, when there are any, then signs out.
    QCoro::Task<SignOutResult> run(AskWhatToDo ask, Tell tell = {}) const;
    // Forgets the current store, the sale, the sign-in, the local records and the chosen
    // language, so the next start asks for the language, then the sign-in. Unsent records are
    // first copied into a set-aside file (given back); when that fails it throws and nothing
    // has changed.
    QCoro::Task<UnsentRecords> signOut() const;
};

// The stored sign-in alone: "isLoggedIn" false, no stored current store, nobody checked in.
// The one place that writes these keys at a sign-out.
void forgetStoredSignIn(PreferenceStore& preferences);
