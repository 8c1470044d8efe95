#include "presentation/user/user_session.h"

#include "data/preferences/preference_store.h"
#include "presentation/context/current_context.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/sign_out_flow.h"
#include "presentation/user/store/user_store.h"

bool UserSession::isLoggedIn() const
{
    return m_userStore.isLoggedIn();
}

bool UserSession::hasCurrentStore() const
{
    return m_context.store() != nullptr;
}

bool UserSession::isCheckIn() const
{
    return m_userStore.isCheckIn();
}

void UserSession::setHasConnection(bool hasConnection)
{
    m_context.setConnection(hasConnection);
}

QCoro::Task<void> UserSession::sendTempData()
{
    // The reconnection push: refused records stay stored for the next one.
    co_await m_storeStore.sendTempData();
}

QCoro::Task<void> UserSession::logout()
{
    // The store stays the previous person's: whoever signs in next enters a store anew.
    m_context.setStore(nullptr);
    co_await m_userStore.logout();
}

QCoro::Task<void> UserSession::forgetStoredSignIn()
{
    ::forgetStoredSignIn(m_preferences);
    co_return;
}
