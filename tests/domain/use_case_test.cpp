/*
 * Tests the generic UseCase wrapper, which binds a repository and one of its member functions and
 * forwards call arguments to it. It also tests two sign-in use cases. A small counter repository,
 * with one operation that takes an argument and one that takes none, shows that calls use virtual
 * dispatch and that exceptions reach the caller unchanged. A user repository stub throws for every
 * operation the sign-in tests should not reach.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "domain/usecases/category_use_cases.h"
#include "domain/usecases/currency_use_cases.h"
#include "domain/usecases/customer_use_cases.h"
#include "domain/usecases/ingredient_use_cases.h"
#include "domain/usecases/order_use_cases.h"
#include "domain/usecases/printer_use_cases.h"
#include "domain/usecases/product_use_cases.h"
#include "domain/usecases/report_use_cases.h"
#include "domain/usecases/setting_use_cases.h"
#include "domain/usecases/store_use_cases.h"
#include "domain/usecases/supplier_use_cases.h"
#include "domain/usecases/table_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "support/await.h"

namespace {

// A repository with one operation of each arity, dispatched virtually as the real ones are.
class CounterRepository {
public:
    virtual ~CounterRepository() = default;
    // Throws before the total changes, so a rejected amount leaves the state as it was; the
    // exception surfaces when the task is awaited.
    virtual QCoro::Task<qint64> add(qint64 amount)
    {
        if (amount < 0)
            throw std::invalid_argument("negative");
        total += amount;
        co_return total;
    }
    virtual QCoro::Task<qint64> current() { co_return total; }

    qint64 total = 0;
};

// Doubles the amount before the base adds it, so a call through the base member pointer that lands
// here shows that dispatch is virtual.
class DoublingRepository final : public CounterRepository {
public:
    QCoro::Task<qint64> add(qint64 amount) override { return CounterRepository::add(2 * amount); }
};

// As used here, the arguments are the repository type, the result type, the argument type (void
// for none) and the member to call.
class AddUseCase final
    : public UseCase<CounterRepository, qint64, qint64, &CounterRepository::add> {
public:
    using UseCase::UseCase;
};

class CurrentUseCase final
    : public UseCase<CounterRepository, qint64, void, &CounterRepository::current> {
public:
    using UseCase::UseCase;
};

TEST(UseCaseTest, ForwardsToTheImplementationAndPassesFailuresOn)
{
    DoublingRepository repository;
    AddUseCase add(repository);
    CurrentUseCase current(repository);

    // The 5 is doubled to 10 and added to a total of 0, and the current total then reads 10.
    EXPECT_EQ(test::await(add.call(5)), 10);
    EXPECT_EQ(test::await(current.call()), 10);
    // The -1 doubles to -2 and is rejected, so the total stays 10.
    EXPECT_THROW(test::await(add.call(-1)), std::invalid_argument);
    EXPECT_EQ(repository.total, 10);
}

// Only what the sign-in use cases touch; every other operation must not be reached.
class SignInRepository final : public UserRepository {
public:
    QCoro::Task<LoginResponse> login(LoginParams) override { throw unexpected(); }
    QCoro::Task<RegisterResponse> registerUser(RegisterFormData) override { throw unexpected(); }
    QCoro::Task<bool> isLoggedIn() override { throw unexpected(); }
    QCoro::Task<void> saveIsLoggedIn(bool) override { throw unexpected(); }
    QCoro::Task<void> saveAuthToken(QString) override { throw unexpected(); }
    QCoro::Task<void> saveAuthUser(User) override { throw unexpected(); }
    // With no server user set, the fetch fails, and the use case must absorb that failure.
    QCoro::Task<User> getAuthUser() override
    {
        if (!serverUser)
            throw std::runtime_error("unreachable");
        co_return *serverUser;
    }
    // The stored account, returned when the server fetch fails.
    QCoro::Task<User> authUser() override { co_return storedUser; }
    bool isCheckIn() const override { return checkIn; }
    QCoro::Task<bool> setCheckIn(bool) override { throw unexpected(); }
    QCoro::Task<UsersResponse> getUsers(GetUsersParams) override { throw unexpected(); }
    QCoro::Task<UsersResponse> getStoreUsers() override { throw unexpected(); }
    QCoro::Task<User> insert(User) override { throw unexpected(); }
    QCoro::Task<User> update(User) override { throw unexpected(); }
    QCoro::Task<User> updateProfile(User) override { throw unexpected(); }
    QCoro::Task<bool> changePassword(ChangePasswordFormData) override { throw unexpected(); }
    QCoro::Task<bool> addOrChangeRole(AddOrChangeRoleFormData) override { throw unexpected(); }
    QCoro::Task<bool> remove(User) override { throw unexpected(); }

    std::optional<User> serverUser;
    User storedUser;
    bool checkIn = false;

private:
    // Built to be thrown, so reaching any operation outside the test fails it with this message.
    static std::logic_error unexpected() { return std::logic_error("not part of this test"); }
};

TEST(UseCaseTest, AuthUserFallsBackToTheStoredAccountOnAnyFailure)
{
    SignInRepository repository;
    repository.storedUser.name = QStringLiteral("Stored");
    GetAuthUserUseCase getAuthUser(repository);

    // With no server user, the failure is swallowed and the stored account comes back.
    EXPECT_EQ(test::await(getAuthUser.call()).name, QStringLiteral("Stored"));

    repository.serverUser = User {};
    repository.serverUser->name = QStringLiteral("Server");
    // Once the server answers, its user is returned instead of the stored one.
    EXPECT_EQ(test::await(getAuthUser.call()).name, QStringLiteral("Server"));
}

TEST(UseCaseTest, CheckInIsAnsweredWithoutWaiting)
{
    SignInRepository repository;
    IsCheckInUseCase isCheckIn(repository);
    // call returns a bool directly rather than a task, since the repository answers isCheckIn
    // synchronously.
    EXPECT_FALSE(isCheckIn.call());
    repository.checkIn = true;
    EXPECT_TRUE(isCheckIn.call());
}

} // namespace
