#pragma once

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/user.h"
#include "domain/params/form_params.h"
#include "domain/params/list_params.h"

// The signed-in account and the staff of the current store.
class UserApi {
public:
    explicit UserApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<LoginResponse> login(LoginParams params);
    QCoro::Task<RegisterResponse> registerUser(RegisterFormData form);
    QCoro::Task<User> getAuthUser();
    QCoro::Task<User> updateProfile(User user);
    QCoro::Task<bool> changePassword(ChangePasswordFormData form);
    QCoro::Task<bool> checkIn();
    QCoro::Task<bool> checkOut();
    QCoro::Task<UsersResponse> getUsers(GetUsersParams params);
    QCoro::Task<UsersResponse> getStoreUsers();
    QCoro::Task<User> insert(User user);
    QCoro::Task<User> update(User user);
    // Removes the user from the current store; the account stays.
    QCoro::Task<bool> remove(User user);
    QCoro::Task<bool> addOrChangeRole(AddOrChangeRoleFormData form);

private:
    ApiClient& m_client;
};
