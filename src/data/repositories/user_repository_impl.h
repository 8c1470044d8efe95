/*
 * Declares the user repository over two borrowed collaborators: the preference helper for what the
 * terminal keeps about the signed-in user, and the user API for everything sent to the back end.
 */
#pragma once

#include "data/network/api/user_api.h"
#include "data/preferences/shared_preference_helper.h"
#include "domain/repositories/user_repository.h"

class UserRepositoryImpl final : public UserRepository {
public:
    UserRepositoryImpl(SharedPreferenceHelper& preferences, UserApi& api)
        : m_preferences(preferences), m_api(api)
    { }

    QCoro::Task<LoginResponse> login(LoginParams params) override;
    QCoro::Task<RegisterResponse> registerUser(RegisterFormData form) override;

    QCoro::Task<bool> isLoggedIn() override;
    QCoro::Task<void> saveIsLoggedIn(bool loggedIn) override;
    QCoro::Task<void> saveAuthToken(QString token) override;
    QCoro::Task<void> saveAuthUser(User user) override;
    /* Asks the API and also stores the answer; authUser only reads the stored user. */
    QCoro::Task<User> getAuthUser() override;
    QCoro::Task<User> authUser() override;
    /* The one synchronous member: it reads the check-in flag straight from preferences. */
    bool isCheckIn() const override;
    QCoro::Task<bool> setCheckIn(bool checkIn) override;

    QCoro::Task<UsersResponse> getUsers(GetUsersParams params) override;
    QCoro::Task<UsersResponse> getStoreUsers() override;
    QCoro::Task<User> insert(User user) override;
    QCoro::Task<User> update(User user) override;
    QCoro::Task<User> updateProfile(User user) override;
    QCoro::Task<bool> changePassword(ChangePasswordFormData form) override;
    QCoro::Task<bool> addOrChangeRole(AddOrChangeRoleFormData form) override;
    QCoro::Task<bool> remove(User user) override;

private:
    SharedPreferenceHelper& m_preferences;
    UserApi& m_api;
};
