#pragma once

#include <functional>

#include <QObject>

#include <QCoro/QCoroTask>

class AppSession;

// Signs out when the back end no longer knows the sign-in: on SessionExpiry::expired() it logs
// out, forgets the stored sign-in ("isLoggedIn" false, no stored current store) and then shows
// the login screen alone, so Back cannot return to the signed-out account's screens. Expiries
// told while a sign-out runs, or when nobody is signed in any more, belong to that sign-out: a
// burst of refused calls signs out once.
class ExpiredSignOut : public QObject {
    Q_OBJECT
public:
    using ShowLogin = std::function<void()>;

    ExpiredSignOut(AppSession& session, ShowLogin showLogin, QObject* parent = nullptr);

    bool signingOut() const { return m_signingOut; }

private:
    QCoro::Task<void> signOut();

    AppSession& m_session;
    ShowLogin m_showLogin;
    bool m_signingOut = false;
};
