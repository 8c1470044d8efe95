#include "presentation/user/store/user_store.h"

#include <QPointer>
#include <QStringList>

#include "core/async/detach.h"
#include "utils/api_error_util.h"
#include "utils/widgets/common_widget.h"

namespace {

void toastFailure(std::exception_ptr error)
{
    CommonWidget::toast(shouldTranslateValue(ApiErrorUtil::handleError(error)));
}

// Coroutines here never hold a temporary inside a co_await expression: GCC 12 may destroy such
// a temporary twice. Arguments are built in named locals first.

// Diagnostics never show a password.
QString describe(const std::shared_ptr<User>& user)
{
    if (!user)
        return QStringLiteral("null");
    Json j = user->toJson();
    j.erase("password");
    return QString::fromStdString(j.dump());
}

template <class T> QString describe(const std::optional<T>& value)
{
    return value ? QString::fromStdString(value->toJson().dump()) : QStringLiteral("null");
}

QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

UserStore::UserStore(UseCases useCases, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)),
      m_saving(m_errorStore.get())
{
    connect(&m_saving, &StoreAction::loadingChanged, this, &UserStore::savingChanged);
    m_successTimer.setSingleShot(true);
    m_successTimer.setInterval(successPulseMsecs);
    connect(&m_successTimer, &QTimer::timeout, this, &UserStore::onSuccessSettled);

    m_isCheckIn = m_useCases.isCheckIn.call();
    detach(loadLoginStatus());
    detach(loadAuthUser());
}

UserStore::~UserStore() = default;

QCoro::Task<void> UserStore::loadLoginStatus()
{
    QPointer<UserStore> self(this);
    const bool loggedIn = co_await m_useCases.isLoggedIn.call();
    if (self)
        setLoggedIn(loggedIn);
}

QCoro::Task<void> UserStore::loadAuthUser()
{
    QPointer<UserStore> self(this);
    const std::uint64_t before = m_authUserChanges;
    User user = co_await m_useCases.getAuthUser.call();
    // A sign-in that finished meanwhile holds the newer account; the start-up answer is stale.
    if (self && m_authUserChanges == before)
        setAuthUser(std::make_shared<User>(std::move(user)));
    if (self) {
        m_authUserLoaded = true;
        emit authUserLoaded();
    }
}

void UserStore::setAuthUser(std::shared_ptr<User> user)
{
    ++m_authUserChanges;
    m_authUser = std::move(user);
    emit authUserChanged();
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

void UserStore::setHasConnection(bool hasConnection)
{
    m_hasConnection = hasConnection;
    emit hasConnectionChanged();
}

void UserStore::setSuccess(bool success)
{
    if (m_success == success)
        return;
    m_success = success;
    emit successChanged();
    m_successTimer.start();
}

void UserStore::onSuccessSettled()
{
    if (m_success == m_successSeen)
        return;
    m_successSeen = m_success;
    setSuccess(false);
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

QCoro::Task<void> UserStore::keepSignIn(std::shared_ptr<User> user, std::optional<QString> token)
{
    User saved = user ? *user : User {};
    co_await m_useCases.saveLoginStatus.call(true);
    co_await m_useCases.saveAuthUser.call(std::move(saved));
    QString tokenText = token.value_or(QString());
    co_await m_useCases.saveToken.call(std::move(tokenText));
}

QCoro::Task<bool> UserStore::login(QString emailOrPhone, QString password)
{
    const std::uint64_t stamp = m_loginFuture.start();
    emit loginFutureChanged();
    emit isLoadingChanged();
    std::exception_ptr failure;
    try {
        LoginParams params {emailOrPhone, password};
        LoginResponse answer = co_await m_useCases.login.call(std::move(params));
        if (m_loginFuture.fulfil(stamp, answer)) {
            emit loginFutureChanged();
            emit isLoadingChanged();
        }
        setAuthUser(answer.data);
        co_await keepSignIn(answer.data, answer.token);
        setLoggedIn(true);
        setSuccess(true);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_loginFuture.reject(stamp)) {
        emit loginFutureChanged();
        emit isLoadingChanged();
    }
    toastFailure(failure);
    setLoggedIn(false);
    setSuccess(false);
    std::rethrow_exception(failure);
}

QCoro::Task<bool> UserStore::registerUser(
    QString confirmPassword, QString email, QString name, QString password, QString phone)
{
    const std::uint64_t stamp = m_registerFuture.start();
    emit registerFutureChanged();
    RegisterFormData form {name, email, phone, password, confirmPassword};
    try {
        RegisterResponse answer = co_await m_useCases.registerUser.call(std::move(form));
        if (m_registerFuture.fulfil(stamp, answer))
            emit registerFutureChanged();
        setUser(answer.user);
        setAuthUser(answer.user);
        co_await keepSignIn(answer.user, answer.token);
        setLoggedIn(true);
        setSuccess(true);
        co_return true;
    } catch (...) {
        if (m_registerFuture.reject(stamp))
            emit registerFutureChanged();
        toastFailure(std::current_exception());
    }
    setLoggedIn(false);
    setSuccess(false);
    co_return false;
}

QCoro::Task<void> UserStore::logout()
{
    setLoggedIn(false);
    clearStoreUsers();
    co_await m_useCases.saveLoginStatus.call(false);
}

QCoro::Task<bool> UserStore::checkIn()
{
    const bool result = co_await m_useCases.setUserCheckIn.call(true);
    setCheckIn(true);
    co_return result;
}

QCoro::Task<bool> UserStore::checkOut()
{
    // Cleared in memory first: a rebuild of the root view while the save runs must not bring
    // the home grid back.
    setCheckIn(false);
    const bool saved = co_await m_useCases.setUserCheckIn.call(false);
    co_return saved;
}

void UserStore::clearStoreUsers()
{
    m_storeUsersResponse.reset();
    m_usersResponse.reset();
    m_filteredUsers.clear();
    emit storeUsersResponseChanged();
    emit usersResponseChanged();
}

QCoro::Task<void> UserStore::getStoreUsers()
{
    setSuccess(false);
    const std::uint64_t stamp = m_fetchUsersFuture.start();
    emit fetchUsersFutureChanged();
    emit isLoadingChanged();
    detach(fetchStoreUsers(stamp));
    co_return;
}

QCoro::Task<void> UserStore::fetchStoreUsers(std::uint64_t stamp)
{
    QPointer<UserStore> self(this);
    std::optional<UsersResponse> answer;
    try {
        answer = co_await m_useCases.getStoreUsers.call();
    } catch (...) {
        if (!self)
            co_return;
        if (m_fetchUsersFuture.reject(stamp)) {
            emit fetchUsersFutureChanged();
            emit isLoadingChanged();
        }
        toastFailure(std::current_exception());
        setSuccess(true);
        co_return;
    }
    if (!self)
        co_return;
    if (m_fetchUsersFuture.fulfil(stamp, answer)) {
        emit fetchUsersFutureChanged();
        emit isLoadingChanged();
    }
    m_storeUsersResponse = std::move(answer);
    emit storeUsersResponseChanged();
    setSuccess(true);
}

QCoro::Task<UsersResponse> UserStore::getUsers()
{
    setSuccess(false);
    try {
        GetUsersParams params;
        UsersResponse answer = co_await m_useCases.getUsers.call(std::move(params));
        m_usersResponse = answer;
        emit usersResponseChanged();
        setSuccess(true);
        co_return answer;
    } catch (...) {
        toastFailure(std::current_exception());
    }
    setSuccess(true);
    co_return UsersResponse {};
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

QCoro::Task<bool> UserStore::changePassword(
    QString currentPassword, QString newPassword, QString confirmNewPassword)
{
    ChangePasswordFormData form {currentPassword, newPassword, confirmNewPassword};
    try {
        co_return co_await m_useCases.changePassword.call(std::move(form));
    } catch (...) {
        toastFailure(std::current_exception());
        throw;
    }
}

QCoro::Task<User> UserStore::updateProfile()
{
    User record = m_authUser ? *m_authUser : User {};
    try {
        User answer = co_await m_useCases.updateUserProfile.call(std::move(record));
        detach(m_useCases.saveAuthUser.call(answer));
        co_return answer;
    } catch (...) {
        toastFailure(std::current_exception());
        throw;
    }
}

QString UserStore::toString() const
{
    QStringList usersText;
    for (const auto& user : m_filteredUsers)
        usersText << describe(user);
    const QStringList lines {
        QStringLiteral("fetchUsersFuture: ") + m_fetchUsersFuture.toString(),
        QStringLiteral("usersResponse: ") + describe(m_usersResponse),
        QStringLiteral("storeUsersResponse: ") + describe(m_storeUsersResponse),
        QStringLiteral("filteredUsers: [") + usersText.join(QStringLiteral(", ")) + u']',
        QStringLiteral("authUser: ") + describe(m_authUser),
        QStringLiteral("user: ") + describe(m_user),
        QStringLiteral("role: ")
            + (m_role ? QString::fromStdString(m_role->toJson().dump()) : QStringLiteral("null")),
        QStringLiteral("success: ") + describe(m_success),
        QStringLiteral("hasConnection: ") + describe(m_hasConnection),
        QStringLiteral("loginFuture: ") + m_loginFuture.toString(),
        QStringLiteral("registerFuture: ") + m_registerFuture.toString(),
        QStringLiteral("isLoading: ") + describe(isLoading()),
    };
    return lines.join(u'\n');
}
