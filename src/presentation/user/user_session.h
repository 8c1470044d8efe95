#pragma once

#include "core/session/app_session.h"

class CurrentContext;
class PreferenceStore;
class StoreStore;
class UserStore;

// The shell's view of the sign-in: the account and check-in flags of UserStore, the current
// store and the connection of the context, and the stored sign-in in the preferences.
class UserSession final : public AppSession {
public:
    UserSession(UserStore& userStore, StoreStore& storeStore, CurrentContext& context,
        PreferenceStore& preferences)
        : m_userStore(userStore), m_storeStore(storeStore), m_context(context),
          m_preferences(preferences)
    { }

    bool isLoggedIn() const override;
    bool hasCurrentStore() const override;
    bool isCheckIn() const override;
    void setHasConnection(bool hasConnection) override;
    QCoro::Task<void> sendTempData() override;
    QCoro::Task<void> logout() override;
    QCoro::Task<void> forgetStoredSignIn() override;

private:
    UserStore& m_userStore;
    StoreStore& m_storeStore;
    CurrentContext& m_context;
    PreferenceStore& m_preferences;
};
