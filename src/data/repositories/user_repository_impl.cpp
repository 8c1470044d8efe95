/*
 * Implements the user repository. Sign-in, registration and user management go to the user API,
 * while login state, token, the signed-in user and the check-in flag go through the preference
 * helper. Sign-in and registration answers have their token checked before they are returned. A
 * signed-in user fetched from the API is stored by a write that is started but not awaited, so the
 * caller gets the user before that write has finished.
 */
#include "data/repositories/user_repository_impl.h"

#include "core/http/api_exception.h"
#include "core/http/http_headers.h"
#include "core/i18n/app_localizations.h"
#include "data/repositories/repository_support.h"

namespace {

// A sign-in answer whose token no request header could carry as it is (a line break in it
// would write headers of the answer's choosing into every later request): nothing of it is
// kept, and the sign-in fails saying so.
void requireSendableToken(const std::optional<QString>& token)
{
    // An absent or empty token passes unchecked; only a token that HttpHeaders::carriable rejects
    // once "Bearer " is put before it makes the call throw.
    if (token && !token->isEmpty() && !HttpHeaders::carriable("Bearer " + token->toUtf8()))
        throw UserMessageError(translate("sign_in_token_unusable").toStdString());
}

// Owns the user while the unawaited write runs; the helper only borrows it.
QCoro::Task<bool> keepUser(SharedPreferenceHelper& preferences, User user)
{
    co_return co_await preferences.saveUser(user);
}

} // namespace

QCoro::Task<LoginResponse> UserRepositoryImpl::login(LoginParams params)
{
    LoginResponse answer = co_await m_api.login(std::move(params));
    // A throw here means the caller never receives the answer, so nothing from it can be saved.
    requireSendableToken(answer.token);
    co_return answer;
}

QCoro::Task<RegisterResponse> UserRepositoryImpl::registerUser(RegisterFormData form)
{
    RegisterResponse answer = co_await m_api.registerUser(std::move(form));
    requireSendableToken(answer.token);
    co_return answer;
}

QCoro::Task<bool> UserRepositoryImpl::isLoggedIn()
{
    co_return co_await m_preferences.isLoggedIn();
}

QCoro::Task<void> UserRepositoryImpl::saveIsLoggedIn(bool loggedIn)
{
    co_await m_preferences.saveIsLoggedIn(loggedIn);
}

QCoro::Task<void> UserRepositoryImpl::saveAuthToken(QString token)
{
    co_await m_preferences.saveAuthToken(token);
}

QCoro::Task<void> UserRepositoryImpl::saveAuthUser(User user)
{
    co_await m_preferences.saveUser(user);
}

QCoro::Task<User> UserRepositoryImpl::getAuthUser()
{
    User user = co_await m_api.getAuthUser();
    // A copy made through JSON is handed to keepUser, which owns it while the write runs; the
    // write is only started, so this returns the user without waiting for it.
    repository::startWrite(keepUser(m_preferences, User::fromJson(user.toJson())));
    co_return user;
}

QCoro::Task<User> UserRepositoryImpl::authUser()
{
    co_return co_await m_preferences.authUser();
}

bool UserRepositoryImpl::isCheckIn() const
{
    return m_preferences.checkIn();
}

QCoro::Task<bool> UserRepositoryImpl::setCheckIn(bool checkIn)
{
    // The API call comes first: if it throws, the local flag is never touched.
    if (checkIn)
        co_await m_api.checkIn();
    else
        co_await m_api.checkOut();
    // The local write is started but not awaited; true comes back as soon as it has been started.
    repository::startWrite(m_preferences.setCheckIn(checkIn));
    co_return true;
}

QCoro::Task<UsersResponse> UserRepositoryImpl::getUsers(GetUsersParams params)
{
    co_return co_await m_api.getUsers(std::move(params));
}

QCoro::Task<UsersResponse> UserRepositoryImpl::getStoreUsers()
{
    co_return co_await m_api.getStoreUsers();
}

QCoro::Task<User> UserRepositoryImpl::insert(User user)
{
    co_return co_await m_api.insert(std::move(user));
}

QCoro::Task<User> UserRepositoryImpl::update(User user)
{
    co_return co_await m_api.update(std::move(user));
}

QCoro::Task<User> UserRepositoryImpl::updateProfile(User user)
{
    co_return co_await m_api.updateProfile(std::move(user));
}

QCoro::Task<bool> UserRepositoryImpl::changePassword(ChangePasswordFormData form)
{
    co_return co_await m_api.changePassword(std::move(form));
}

QCoro::Task<bool> UserRepositoryImpl::addOrChangeRole(AddOrChangeRoleFormData form)
{
    co_return co_await m_api.addOrChangeRole(std::move(form));
}

QCoro::Task<bool> UserRepositoryImpl::remove(User user)
{
    co_return co_await m_api.remove(std::move(user));
}
