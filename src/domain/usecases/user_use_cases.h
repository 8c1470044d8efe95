#pragma once

// Sign-in, the signed-in account, staff check-in and the store's staff. Each use case hands its
// argument to one UserRepository operation; the two exceptions say so.

#include "core/usecase/use_case.h"
#include "domain/repositories/user_repository.h"

template <class Result, class Params, auto Op>
using UserUseCase = UseCase<UserRepository, Result, Params, Op>;

class LoginUseCase final : public UserUseCase<LoginResponse, LoginParams, &UserRepository::login> {
public:
    using UseCase::UseCase;
};

class RegisterUseCase final
    : public UserUseCase<RegisterResponse, RegisterFormData, &UserRepository::registerUser> {
public:
    using UseCase::UseCase;
};

class IsLoggedInUseCase final : public UserUseCase<bool, void, &UserRepository::isLoggedIn> {
public:
    using UseCase::UseCase;
};

class SaveLoginStatusUseCase final
    : public UserUseCase<void, bool, &UserRepository::saveIsLoggedIn> {
public:
    using UseCase::UseCase;
};

class SaveTokenUseCase final : public UserUseCase<void, QString, &UserRepository::saveAuthToken> {
public:
    using UseCase::UseCase;
};

class SaveAuthUserUseCase final : public UserUseCase<void, User, &UserRepository::saveAuthUser> {
public:
    using UseCase::UseCase;
};

// The signed-in account from the back end; when that fails for any reason, the account stored
// on this terminal (a user with every field absent when none is stored). Never fails because
// of the back end.
class GetAuthUserUseCase final {
public:
    explicit GetAuthUserUseCase(UserRepository& repository) : m_repository(repository) { }

    QCoro::Task<User> call();

private:
    UserRepository& m_repository;
};

// The signed-in account stored on this terminal, read at once without the back end (a user with
// every field absent when none is stored).
class GetStoredAuthUserUseCase final : public UserUseCase<User, void, &UserRepository::authUser> {
public:
    using UseCase::UseCase;
};

// The stored check-in flag, answered at once; false on a fresh installation.
class IsCheckInUseCase final {
public:
    explicit IsCheckInUseCase(UserRepository& repository) : m_repository(repository) { }

    bool call() const { return m_repository.isCheckIn(); }

private:
    UserRepository& m_repository;
};

class SetUserCheckInUseCase final : public UserUseCase<bool, bool, &UserRepository::setCheckIn> {
public:
    using UseCase::UseCase;
};

class GetUsersUseCase final
    : public UserUseCase<UsersResponse, GetUsersParams, &UserRepository::getUsers> {
public:
    using UseCase::UseCase;
};

class GetStoreUsersUseCase final
    : public UserUseCase<UsersResponse, void, &UserRepository::getStoreUsers> {
public:
    using UseCase::UseCase;
};

class InsertUserUseCase final : public UserUseCase<User, User, &UserRepository::insert> {
public:
    using UseCase::UseCase;
};

class UpdateUserUseCase final : public UserUseCase<User, User, &UserRepository::update> {
public:
    using UseCase::UseCase;
};

class UpdateUserProfileUseCase final
    : public UserUseCase<User, User, &UserRepository::updateProfile> {
public:
    using UseCase::UseCase;
};

class ChangePasswordUseCase final
    : public UserUseCase<bool, ChangePasswordFormData, &UserRepository::changePassword> {
public:
    using UseCase::UseCase;
};

class AddOrChangeRoleUseCase final
    : public UserUseCase<bool, AddOrChangeRoleFormData, &UserRepository::addOrChangeRole> {
public:
    using UseCase::UseCase;
};

// Takes the user out of the current store; the account itself is not deleted.
class DeleteUserUseCase final : public UserUseCase<bool, User, &UserRepository::remove> {
public:
    using UseCase::UseCase;
};
