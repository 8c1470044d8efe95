#pragma once

#include <functional>
#include <memory>

#include <QString>

#include <QCoro/QCoroTask>

class StoreStore;
class UserStore;
struct User;

// How a staff check-in ended.
enum class CheckInResult {
    notSignedIn, // the sign-in failed (the user store holds why): the terminal's account stays
    notCheckedIn, // signed in as the staff member, but the check-in was not recorded
    checkedIn, // checked in and the current store read again with the member's permissions
};

// A staff member's check-in on a shared terminal as a flow outside any widget: sign in as the
// member, record the check-in with the member's token, then read the current store again with
// the member's role. The screen restarts the screen tree on checkedIn; the flow goes on when
// the screen is gone and is tested without a window.
struct CheckInFlow {
    UserStore& users;
    StoreStore& stores;

    // A translated text for the person when the check-in itself failed.
    using Tell = std::function<void(const QString& text)>;

    // Signs in with the member's e-mail, or the phone when there is no e-mail.
    QCoro::Task<CheckInResult> run(
        std::shared_ptr<User> member, QString password, Tell tell = {}) const;
};
