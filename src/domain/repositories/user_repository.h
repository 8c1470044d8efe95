#pragma once

#include <QCoro/QCoroTask>

#include "domain/entities/user.h"
#include "domain/params/form_params.h"
#include "domain/params/list_params.h"

// Sign-in, the signed-in account kept on this terminal, staff check-in and the store's staff.
class UserRepository {
public:
    virtual ~UserRepository() = default;

    // Neither stores the token nor the user: the sign-in state does, through the saves below.
    virtual QCoro::Task<LoginResponse> login(LoginParams params) = 0;
    virtual QCoro::Task<RegisterResponse> registerUser(RegisterFormData form) = 0;

    virtual QCoro::Task<bool> isLoggedIn() = 0;
    virtual QCoro::Task<void> saveIsLoggedIn(bool loggedIn) = 0;
    virtual QCoro::Task<void> saveAuthToken(QString token) = 0;
    virtual QCoro::Task<void> saveAuthUser(User user) = 0;
    // The signed-in account as the back end knows it; also kept as the stored account.
    virtual QCoro::Task<User> getAuthUser() = 0;
    // The stored account; a user with every field absent when none is stored.
    virtual QCoro::Task<User> authUser() = 0;
    // The stored check-in flag, read at once; false when absent.
    virtual bool isCheckIn() const = 0;
    // Checks the signed-in staff member in (true) or out (false) on the back end, then keeps
    // the flag; a failed request leaves the flag as it was.
    virtual QCoro::Task<bool> setCheckIn(bool checkIn) = 0;

    virtual QCoro::Task<UsersResponse> getUsers(GetUsersParams params) = 0;
    virtual QCoro::Task<UsersResponse> getStoreUsers() = 0;
    virtual QCoro::Task<User> insert(User user) = 0;
    virtual QCoro::Task<User> update(User user) = 0;
    virtual QCoro::Task<User> updateProfile(User user) = 0;
    virtual QCoro::Task<bool> changePassword(ChangePasswordFormData form) = 0;
    virtual QCoro::Task<bool> addOrChangeRole(AddOrChangeRoleFormData form) = 0;
    // Takes the user out of the current store; the account itself stays.
    virtual QCoro::Task<bool> remove(User user) = 0;
};
