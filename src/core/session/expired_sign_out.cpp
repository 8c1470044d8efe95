#include "core/session/expired_sign_out.h"

#include <QPointer>

#include "core/async/detach.h"
#include "core/session/app_session.h"
#include "core/store/failure.h"

ExpiredSignOut::ExpiredSignOut(AppSession& session, ShowLogin showLogin, QObject* parent)
    : QObject(parent), m_session(session), m_showLogin(std::move(showLogin))
{
    connect(&SessionExpiry::instance(), &SessionExpiry::expired, this, [this] {
        // Answers to calls made before the sign-out may still come in: they belong to the
        // account already signed out.
        if (!m_signingOut && m_session.isLoggedIn())
            detach(signOut());
    });
}

QCoro::Task<void> ExpiredSignOut::signOut()
{
    QPointer<ExpiredSignOut> self(this);
    m_signingOut = true;
    AppSession& session = m_session;
    std::exception_ptr failure;
    try {
        co_await session.logout();
        co_await session.forgetStoredSignIn();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_signingOut = false;
    // The login screen even so: the back end refuses this sign-in whatever is left here.
    if (m_showLogin)
        m_showLogin();
    if (failure)
        std::rethrow_exception(failure);
}
