#include "data/network/api/user_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<LoginResponse> UserApi::login(LoginParams params)
{
    const ApiResponse r
        = co_await m_client.post(m_client.url(QStringLiteral("/login")), params.toJson());
    co_return apiAnswer::whole<LoginResponse>(r);
}

QCoro::Task<RegisterResponse> UserApi::registerUser(RegisterFormData form)
{
    const ApiResponse r
        = co_await m_client.post(m_client.url(QStringLiteral("/register")), form.toJson());
    co_return apiAnswer::whole<RegisterResponse>(r);
}

QCoro::Task<User> UserApi::getAuthUser()
{
    const ApiResponse r = co_await m_client.get(m_client.url(QStringLiteral("/user")));
    co_return apiAnswer::data<User>(r);
}

QCoro::Task<User> UserApi::updateProfile(User user)
{
    const ApiResponse r
        = co_await m_client.put(m_client.url(QStringLiteral("/update-profile")), user.toJson());
    co_return apiAnswer::data<User>(r);
}

QCoro::Task<bool> UserApi::changePassword(ChangePasswordFormData form)
{
    co_await m_client.post(m_client.url(QStringLiteral("/change-password")), form.toJson());
    co_return true;
}

QCoro::Task<bool> UserApi::checkIn()
{
    co_await m_client.post(m_client.url(QStringLiteral("/check-in")));
    co_return true;
}

QCoro::Task<bool> UserApi::checkOut()
{
    co_await m_client.post(m_client.url(QStringLiteral("/check-out")));
    co_return true;
}

QCoro::Task<UsersResponse> UserApi::getUsers(GetUsersParams params)
{
    const ApiResponse r
        = co_await m_client.get(m_client.url(QStringLiteral("/users")), params.toQuery());
    co_return apiAnswer::whole<UsersResponse>(r);
}

QCoro::Task<UsersResponse> UserApi::getStoreUsers()
{
    const ApiResponse r = co_await m_client.get(m_client.url(QStringLiteral("/users/store-users")));
    co_return apiAnswer::whole<UsersResponse>(r);
}

QCoro::Task<User> UserApi::insert(User user)
{
    const ApiResponse r
        = co_await m_client.post(m_client.url(QStringLiteral("/users")), user.toJson());
    co_return apiAnswer::whole<User>(r);
}

QCoro::Task<User> UserApi::update(User user)
{
    const ApiResponse r
        = co_await m_client.put(m_client.url(Endpoints::updateUser(user.id)), user.toJson());
    co_return apiAnswer::whole<User>(r);
}

QCoro::Task<bool> UserApi::remove(User user)
{
    Json body = Json::object();
    body["user_id"] = json::write(user.id);
    co_await m_client.deleteRequest(m_client.url(QStringLiteral("/users/remove-from-store")), body);
    co_return true;
}

QCoro::Task<bool> UserApi::addOrChangeRole(AddOrChangeRoleFormData form)
{
    const ApiResponse r = co_await m_client.post(
        m_client.url(QStringLiteral("/users/add-or-change-role")), form.toJsonFormData());
    co_return apiAnswer::success(r);
}
