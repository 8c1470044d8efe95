#include "presentation/user/store/user_store.h"

#include <QStringList>

#include "core/async/detach.h"
#include "presentation/context/current_context.h"

namespace {

// Coroutines here never hold a temporary inside a co_await expression: GCC 12 may destroy such
// a temporary twice. Arguments are built in named locals first.

// The three saves of a sign-in, each awaited: login flag, account, token.
QCoro::Task<void> keepSignIn(
    UserUseCases useCases, std::shared_ptr<User> user, std::optional<QString> token)
{
    User saved = user ? *user : User {};
    co_await useCases.saveLoginStatus.call(true);
    co_await useCases.saveAuthUser.call(std::move(saved));
    QString tokenText = token.value_or(QString());
    co_await useCases.saveToken.call(std::move(tokenText));
}

// The work of a sign-in: the request, then the sign-in kept. Touches no store.
QCoro::Task<std::shared_ptr<User>> signInWork(UserUseCases useCases, LoginParams params)
{
    LoginResponse answer = co_await useCases.login.call(std::move(params));
    co_await keepSignIn(useCases, answer.data, answer.token);
    std::shared_ptr<User> user = answer.data;
    co_return user;
}

QCoro::Task<std::shared_ptr<User>> registerWork(UserUseCases useCases, RegisterFormData form)
{
    RegisterResponse answer = co_await useCases.registerUser.call(std::move(form));
    co_await keepSignIn(useCases, answer.user, answer.token);
    std::shared_ptr<User> user = answer.user;
    co_return user;
}

QCoro::Task<User> updateProfileWork(UserUseCases useCases, User record)
{
    User answer = co_await useCases.updateUserProfile.call(std::move(record));
    // The stored account follows the answer; its write is not waited for.
    detach(useCases.saveAuthUser.call(answer));
    co_return answer;
}

// A sign-in's outcome as its callers see it: true when done.
ActionOutcome<bool> signInOutcome(const ActionOutcome<std::shared_ptr<User>>& outcome)
{
    ActionOutcome<bool> result;
    result.status = outcome.status;
    result.error = outcome.error;
    result.failure = outcome.failure;
    if (outcome.ok())
        result.value = true;
    return result;
}

// Diagnostics never show a password.
QString userStoreDescribe(const std::shared_ptr<User>& user)
{
    if (!user)
        return QStringLiteral("null");
    Json j = user->toJson();
    j.erase("password");
    return QString::fromStdString(j.dump());
}

template <class T> QString userStoreDescribe(const std::optional<T>& value)
{
    return value ? QString::fromStdString(value->toJson().dump()) : QStringLiteral("null");
}

QString userStoreDescribe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

UserStore::UserStore(UserUseCases useCases, CurrentContext& context,
    std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_context(context), m_errorStore(std::move(errorStore))
{
    connect(&m_signingIn, &StoreAction::loadingChanged, this, &UserStore::isLoadingChanged);
    connect(&m_fetchingStaff, &StoreAction::loadingChanged, this, &UserStore::isLoadingChanged);
    connect(&m_registering, &StoreAction::loadingChanged, this, &UserStore::registeringChanged);
    connect(&m_saving, &StoreAction::loadingChanged, this, &UserStore::savingChanged);
    connect(&m_account, &StoreAction::loadingChanged, this, &UserStore::updatingAccountChanged);

    m_isCheckIn = m_useCases.isCheckIn.call();
    detach(loadLoginStatus());
    detach(loadAuthUser());
}

UserStore::~UserStore() = default;

QCoro::Task<void> UserStore::loadLoginStatus()
{
    QCoro::Task<bool> work = m_useCases.isLoggedIn.call();
    co_await m_starting.run(std::move(work), [this](bool loggedIn) { setLoggedIn(loggedIn); });
}

QCoro::Task<void> UserStore::loadAuthUser()
{
    // Signed out there is no account to ask for: the back end would only answer
    // "Unauthenticated.", and the request would read the token store for nothing.
    QCoro::Task<bool> signedIn = m_useCases.isLoggedIn.call();
    const bool loggedIn = co_await std::move(signedIn);
    if (!loggedIn) {
        m_authUserLoaded = true;
        emit authUserLoaded();
        co_return;
    }
    // The account kept on this terminal, at once: who sells is known from the start whatever the
    // network does (a back end that does not answer holds the request below for its whole
    // time-out). The back end's copy takes its place when it comes.
    const std::uint64_t beforeStored = m_authUserChanges;
    QCoro::Task<User> reading = m_useCases.getStoredAuthUser.call();
    const User stored = co_await std::move(reading);
    if (m_authUserChanges == beforeStored && stored.id)
        setAuthUser(std::make_shared<User>(stored));
    const std::uint64_t before = m_authUserChanges;
    QCoro::Task<User> work = m_useCases.getAuthUser.call();
    const ActionOutcome<User> outcome
        = co_await m_starting.run(std::move(work), [this, before](const User& user) {
              // A sign-in that finished meanwhile holds the newer account; this one is stale.
              if (m_authUserChanges == before)
                  setAuthUser(std::make_shared<User>(user));
          });
    if (outcome.status == ActionStatus::abandoned)
        co_return;
    m_authUserLoaded = true;
    emit authUserLoaded();
}

void UserStore::setAuthUser(std::shared_ptr<User> user)
{
    ++m_authUserChanges;
    m_context.setUser(std::move(user));
}

void UserStore::setUser(std::shared_ptr<User> user)
{
    m_user = std::move(user);
    emit userChanged();
}

void UserStore::setRole(std::shared_ptr<StoreRole> role)
{
    m_role = std::move(role);
    emit roleChanged();
}

void UserStore::setLoggedIn(bool loggedIn)
{
    m_isLoggedIn = loggedIn;
    emit isLoggedInChanged();
}

void UserStore::setCheckIn(bool checkIn)
{
    m_isCheckIn = checkIn;
    emit isCheckInChanged();
}

void UserStore::signedIn(const std::shared_ptr<User>& user)
{
    setAuthUser(user);
    setLoggedIn(true);
}

QCoro::Task<ActionOutcome<bool>> UserStore::login(QString emailOrPhone, QString password)
{
    // Whatever was typed, an e-mail address or a phone number, goes out as the e-mail.
    LoginParams params {emailOrPhone, password};
    QCoro::Task<std::shared_ptr<User>> work = signInWork(m_useCases, std::move(params));
    ActionOutcome<std::shared_ptr<User>> outcome = co_await m_signingIn.run(
        std::move(work), [this](const std::shared_ptr<User>& user) { signedIn(user); });
    if (outcome.status == ActionStatus::failed)
        setLoggedIn(false);
    ActionOutcome<bool> result = signInOutcome(outcome);
    co_return result;
}

QCoro::Task<ActionOutcome<bool>> UserStore::registerUser(
    QString confirmPassword, QString email, QString name, QString password, QString phone)
{
    RegisterFormData form {name, email, phone, password, confirmPassword};
    QCoro::Task<std::shared_ptr<User>> work = registerWork(m_useCases, std::move(form));
    ActionOutcome<std::shared_ptr<User>> outcome
        = co_await m_registering.run(std::move(work), [this](const std::shared_ptr<User>& user) {
              setUser(user);
              signedIn(user);
          });
    if (outcome.status == ActionStatus::failed)
        setLoggedIn(false);
    ActionOutcome<bool> result = signInOutcome(outcome);
    co_return result;
}

QCoro::Task<void> UserStore::logout()
{
    setLoggedIn(false);
    // The next person signs in and checks in on their own: nothing of this account's check-in
    // or token may serve them (the token would travel with their sign-in).
    setCheckIn(false);
    clearStoreUsers();
    co_await m_useCases.saveLoginStatus.call(false);
    co_await m_useCases.saveToken.call(QString());
}

QCoro::Task<ActionOutcome<bool>> UserStore::checkIn()
{
    QCoro::Task<bool> work = m_useCases.setUserCheckIn.call(true);
    return m_checking.run(std::move(work), [this](bool) { setCheckIn(true); });
}

QCoro::Task<ActionOutcome<bool>> UserStore::checkOut()
{
    // Cleared in memory first: a rebuild of the root view while the save runs must not bring
    // the home grid back.
    setCheckIn(false);
    QCoro::Task<bool> work = m_useCases.setUserCheckIn.call(false);
    return m_checking.run(std::move(work));
}

void UserStore::clearStoreUsers()
{
    // An answer still on its way belongs to the account or store being left.
    m_fetchingStaff.supersede();
    m_storeUsersResponse.reset();
    m_usersResponse.reset();
    m_filteredUsers.clear();
    emit storeUsersResponseChanged();
    emit usersResponseChanged();
    // The staff record and the role held by the staff forms belong to the same store and
    // account: a role chosen by an owner must not wait for a manager elsewhere.
    setUser(nullptr);
    setRole(nullptr);
}

QCoro::Task<ActionOutcome<UsersResponse>> UserStore::getStoreUsers()
{
    QCoro::Task<UsersResponse> work = m_useCases.getStoreUsers.call();
    return m_fetchingStaff.run(std::move(work), [this](const UsersResponse& answer) {
        m_storeUsersResponse = answer;
        emit storeUsersResponseChanged();
    });
}

QCoro::Task<ActionOutcome<UsersResponse>> UserStore::getUsers()
{
    GetUsersParams params;
    QCoro::Task<UsersResponse> work = m_useCases.getUsers.call(std::move(params));
    return m_fetchingUsers.run(std::move(work), [this](const UsersResponse& answer) {
        m_usersResponse = answer;
        emit usersResponseChanged();
    });
}

QCoro::Task<ActionOutcome<User>> UserStore::insert()
{
    User sent = m_user ? *m_user : User {};
    QCoro::Task<User> work = m_useCases.insertUser.call(std::move(sent));
    return m_saving.run(std::move(work));
}

QCoro::Task<ActionOutcome<User>> UserStore::update()
{
    User sent = m_user ? *m_user : User {};
    QCoro::Task<User> work = m_useCases.updateUser.call(std::move(sent));
    return m_saving.run(std::move(work));
}

QCoro::Task<ActionOutcome<bool>> UserStore::remove()
{
    User sent = m_user ? *m_user : User {};
    QCoro::Task<bool> work = m_useCases.deleteUser.call(std::move(sent));
    return m_saving.run(std::move(work));
}

QCoro::Task<ActionOutcome<bool>> UserStore::addOrChangeRole(
    std::shared_ptr<StoreRole> role, std::optional<QString> emailOrPhone)
{
    AddOrChangeRoleFormData form {m_user, std::move(role), std::move(emailOrPhone)};
    QCoro::Task<bool> work = m_useCases.addOrChangeRole.call(std::move(form));
    return m_saving.run(std::move(work));
}

QCoro::Task<ActionOutcome<bool>> UserStore::changePassword(
    QString currentPassword, QString newPassword, QString confirmNewPassword)
{
    ChangePasswordFormData form {currentPassword, newPassword, confirmNewPassword};
    QCoro::Task<bool> work = m_useCases.changePassword.call(std::move(form));
    return m_account.run(std::move(work));
}

QCoro::Task<ActionOutcome<User>> UserStore::updateProfile()
{
    const std::shared_ptr<User> signedIn = m_context.user();
    User record = signedIn ? *signedIn : User {};
    QCoro::Task<User> work = updateProfileWork(m_useCases, std::move(record));
    return m_account.run(std::move(work));
}

QString UserStore::toString() const
{
    QStringList usersText;
    for (const auto& user : m_filteredUsers)
        usersText << userStoreDescribe(user);
    const QStringList lines {
        QStringLiteral("fetchingStaff: ") + userStoreDescribe(m_fetchingStaff.loading()),
        QStringLiteral("usersResponse: ") + userStoreDescribe(m_usersResponse),
        QStringLiteral("storeUsersResponse: ") + userStoreDescribe(m_storeUsersResponse),
        QStringLiteral("filteredUsers: [") + usersText.join(QStringLiteral(", ")) + u']',
        QStringLiteral("authUser: ") + userStoreDescribe(m_context.user()),
        QStringLiteral("user: ") + userStoreDescribe(m_user),
        QStringLiteral("role: ")
            + (m_role ? QString::fromStdString(m_role->toJson().dump()) : QStringLiteral("null")),
        QStringLiteral("hasConnection: ") + userStoreDescribe(m_context.hasConnection()),
        QStringLiteral("signingIn: ") + userStoreDescribe(signingIn()),
        QStringLiteral("registering: ") + userStoreDescribe(registering()),
        QStringLiteral("isLoading: ") + userStoreDescribe(isLoading()),
    };
    return lines.join(u'\n');
}
