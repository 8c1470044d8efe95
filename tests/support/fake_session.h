/*
 * Every answer comes from a public field, and each coroutine counts its call and finishes at once.
 * logout clears loggedIn and forgetStoredSignIn clears currentStore, so later checks on the
 * session see the change.
 */
#pragma once

#include "core/session/app_session.h"

// A session whose flags a test sets and whose calls it counts.
class FakeSession final : public AppSession {
public:
    bool loggedIn = false;
    bool currentStore = false;
    bool checkIn = false;
    // Stays nullopt until setHasConnection is called, so a test can tell no call apart from a call
    // with false.
    std::optional<bool> hasConnection;
    int pushes = 0;
    int logouts = 0;
    int forgets = 0;

    bool isLoggedIn() const override { return loggedIn; }
    bool hasCurrentStore() const override { return currentStore; }
    bool isCheckIn() const override { return checkIn; }
    void setHasConnection(bool value) override { hasConnection = value; }
    QCoro::Task<void> sendTempData() override
    {
        ++pushes;
        co_return;
    }
    QCoro::Task<void> logout() override
    {
        ++logouts;
        loggedIn = false;
        co_return;
    }
    QCoro::Task<void> forgetStoredSignIn() override
    {
        ++forgets;
        currentStore = false;
        co_return;
    }
};
