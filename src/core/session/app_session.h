#pragma once

#include <QCoro/QCoroTask>

// What the application shell needs of the sign-in and store state: the flags that choose the
// first screen, the connectivity flag, the push of records made offline, and the sign-out on
// an "unauthenticated." answer.
class AppSession {
public:
    virtual ~AppSession() = default;

    virtual bool isLoggedIn() const = 0;
    virtual bool hasCurrentStore() const = 0;
    virtual bool isCheckIn() const = 0;

    virtual void setHasConnection(bool hasConnection) = 0;
    // Pushes the records made offline; reports its own failures.
    virtual QCoro::Task<void> sendTempData() = 0;

    // Signs the account out in memory and in the stored login flag, forgetting the current
    // store, the check-in and the token.
    virtual QCoro::Task<void> logout() = 0;
    // Forgets the stored sign-in: "isLoggedIn" false, no stored current store.
    virtual QCoro::Task<void> forgetStoredSignIn() = 0;
};

// The session of a terminal where nobody has signed in; it serves until the sign-in and store
// state take its place.
class SignedOutSession final : public AppSession {
public:
    bool isLoggedIn() const override { return false; }
    bool hasCurrentStore() const override { return false; }
    bool isCheckIn() const override { return false; }
    void setHasConnection(bool) override { }
    QCoro::Task<void> sendTempData() override { co_return; }
    QCoro::Task<void> logout() override { co_return; }
    QCoro::Task<void> forgetStoredSignIn() override { co_return; }
};
