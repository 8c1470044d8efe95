/*
 * Account and staff calls over ApiClient. Login wraps its request so that any failure passes
 * through signInFailed, which rewrites one failure kind. The other calls follow the usual pattern:
 * build an address, await one request, read the answer. Several calls do not read the answer and
 * return true once the request completes.
 */
#include "data/network/api/user_api.h"

#include <exception>
#include <optional>

#include "core/http/api_exception.h"
#include "core/i18n/app_localizations.h"
#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

namespace {

// A sign-in changes nothing the cashier made: an answer that was lost, could not be read or
// redirected elsewhere means only that nobody was signed in, never that a change may have been
// saved.
[[noreturn]] void signInFailed(std::exception_ptr error)
{
    // Every path leaves by throwing, as [[noreturn]] requires. Any exception that is not an
    // ApiException escapes this try unchanged.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        // Only OutcomeUnknown is rewritten. Any other ApiException is rethrown as it came.
        if (failure.kind() != ApiException::Kind::OutcomeUnknown)
            throw;
        const int status = failure.statusCode();
        // Example: an OutcomeUnknown failure with status 302 becomes BadResponse and keeps its
        // message and response.
        if (status >= 300 && status <= 399)
            throw ApiException(
                ApiException::Kind::BadResponse, failure.message(), failure.response());
        // Any other status of this kind, say 504, becomes a user-facing message that says the
        // sign-in answer was lost.
        throw UserMessageError(translate("sign_in_answer_lost").toStdString());
    }
}

} // namespace

QCoro::Task<LoginResponse> UserApi::login(LoginParams params)
{
    const QString address = m_client.url(QStringLiteral("/login"));
    ApiBody body = params.toJson();
    // Set only if the post succeeds. failure is set only if it throws, so exactly one of the two
    // ends up filled.
    std::optional<ApiResponse> r;
    std::exception_ptr failure;
    try {
        // Awaited into a local of its own: under GCC 12 a failure of `r = co_await ...` was
        // seen to pass this handler by.
        ApiResponse answer = co_await m_client.post(address, std::move(body));
        r = std::move(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is dealt with outside the catch block, after the awaited call has fully unwound.
    if (failure)
        signInFailed(failure);
    // Reached only when no exception was stored, so r holds a value here.
    co_return apiAnswer::whole<LoginResponse>(*r);
}

QCoro::Task<RegisterResponse> UserApi::registerUser(RegisterFormData form)
{
    const QString address = m_client.url(QStringLiteral("/register"));
    ApiBody body = form.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::whole<RegisterResponse>(r);
}

QCoro::Task<User> UserApi::getAuthUser()
{
    const QString address = m_client.url(QStringLiteral("/user"));
    const ApiResponse r = co_await m_client.get(address);
    co_return apiAnswer::data<User>(r);
}

QCoro::Task<User> UserApi::updateProfile(User user)
{
    const QString address = m_client.url(QStringLiteral("/update-profile"));
    ApiBody body = user.toJson();
    const ApiResponse r = co_await m_client.put(address, std::move(body));
    co_return apiAnswer::data<User>(r);
}

QCoro::Task<bool> UserApi::changePassword(ChangePasswordFormData form)
{
    const QString address = m_client.url(QStringLiteral("/change-password"));
    ApiBody body = form.toJson();
    // The answer is not read; true means only that the awaited request completed.
    co_await m_client.post(address, std::move(body));
    co_return true;
}

QCoro::Task<bool> UserApi::checkIn()
{
    const QString address = m_client.url(QStringLiteral("/check-in"));
    // A POST with no body, and the answer is not read; checkOut works the same way.
    co_await m_client.post(address);
    co_return true;
}

QCoro::Task<bool> UserApi::checkOut()
{
    const QString address = m_client.url(QStringLiteral("/check-out"));
    co_await m_client.post(address);
    co_return true;
}

QCoro::Task<UsersResponse> UserApi::getUsers(GetUsersParams params)
{
    const QString address = m_client.url(QStringLiteral("/users"));
    const auto query = params.toQuery();
    const ApiResponse r = co_await m_client.get(address, query);
    co_return apiAnswer::whole<UsersResponse>(r);
}

QCoro::Task<UsersResponse> UserApi::getStoreUsers()
{
    const QString address = m_client.url(QStringLiteral("/users/store-users"));
    const ApiResponse r = co_await m_client.get(address);
    co_return apiAnswer::whole<UsersResponse>(r);
}

QCoro::Task<User> UserApi::insert(User user)
{
    const QString address = m_client.url(QStringLiteral("/users"));
    ApiBody body = user.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::created(apiAnswer::whole<User>(r));
}

QCoro::Task<User> UserApi::update(User user)
{
    const QString address = m_client.url(Endpoints::updateUser(user.id));
    ApiBody body = user.toJson();
    const ApiResponse r = co_await m_client.put(address, std::move(body));
    co_return apiAnswer::whole<User>(r);
}

QCoro::Task<bool> UserApi::remove(User user)
{
    Json body = Json::object();
    // The user is named in the body of a DELETE to a fixed path, not in the address.
    body["user_id"] = json::write(user.id);
    const QString address = m_client.url(QStringLiteral("/users/remove-from-store"));
    co_await m_client.deleteRequest(address, body);
    co_return true;
}

QCoro::Task<bool> UserApi::addOrChangeRole(AddOrChangeRoleFormData form)
{
    const QString address = m_client.url(QStringLiteral("/users/add-or-change-role"));
    // The body comes from toJsonFormData, not from toJson.
    ApiBody body = form.toJsonFormData();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    // The result is whatever apiAnswer::success reads from the answer.
    co_return apiAnswer::success(r);
}
