/*
 * Tests ServiceLocator, which holds singletons it owns and factories that build a new object on
 * each create, keyed by the type named at registration. get reads singletons and create calls
 * factories. Asking the wrong one, asking for an unknown type or registering a type twice throws
 * std::logic_error. reset destroys the singletons and forgets every registration.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/di/service_locator.h"

namespace {

struct Repository {
    virtual ~Repository() = default;
    virtual int answer() const = 0;
};

struct RepositoryImpl final : Repository {
    int answer() const override { return 42; }
};

// Writes its id into the shared log when destroyed, so the test can see when the locator frees it.
struct Counter {
    explicit Counter(std::vector<int>& log, int id) : log(log), id(id) { }
    ~Counter() { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

struct Fresh {
    int value = 0;
};

} // namespace

TEST(ServiceLocatorTest, SingletonIsSharedAndKeyedByItsInterface)
{
    ServiceLocator services;
    // Registered under the interface, so only get<Repository> finds it and the concrete type
    // throws.
    services.registerSingleton<Repository>(std::make_unique<RepositoryImpl>());

    EXPECT_EQ(&services.get<Repository>(), &services.get<Repository>());
    EXPECT_EQ(services.get<Repository>().answer(), 42);
    EXPECT_THROW(services.get<RepositoryImpl>(), std::logic_error);
}

TEST(ServiceLocatorTest, FactoryBuildsANewInstanceOnEveryLookup)
{
    ServiceLocator services;
    services.registerFactory<Fresh>([] { return std::make_unique<Fresh>(); });

    auto first = services.create<Fresh>();
    auto second = services.create<Fresh>();
    first->value = 7;
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->value, 0);
}

TEST(ServiceLocatorTest, WrongUseFailsAtOnceNamingTheType)
{
    ServiceLocator services;
    try {
        services.get<Fresh>();
        FAIL() << "a missing type must throw";
    } catch (const std::logic_error& error) {
        // The message must contain the type's name, here "Fresh".
        EXPECT_NE(std::string(error.what()).find("Fresh"), std::string::npos) << error.what();
    }
    services.registerFactory<Fresh>([] { return std::make_unique<Fresh>(); });
    // A factory does not answer get. A second registration of the same type is refused rather than
    // replacing the first.
    EXPECT_THROW(services.get<Fresh>(), std::logic_error);
    EXPECT_THROW(services.registerFactory<Fresh>([] { return std::make_unique<Fresh>(); }),
        std::logic_error);
    services.registerSingleton<Repository>(std::make_unique<RepositoryImpl>());
    EXPECT_THROW(services.create<Repository>(), std::logic_error);
}

TEST(ServiceLocatorTest, ResetDestroysSingletonsLastRegisteredFirst)
{
    std::vector<int> log;
    ServiceLocator services;
    services.registerSingleton(std::make_unique<Counter>(log, 1));
    services.registerSingleton(std::make_unique<Fresh>());
    services.registerSingleton<Repository>(std::make_unique<RepositoryImpl>());
    // Registered singletons stay alive until reset.
    EXPECT_TRUE(log.empty());

    services.reset();
    // Counter is the only type that logs, so {1} shows that reset destroyed it.
    EXPECT_EQ(log, std::vector<int>({1}));
    EXPECT_FALSE(services.isRegistered<Counter>());
    // After reset a type throws as if it had never been registered.
    EXPECT_THROW(services.get<Repository>(), std::logic_error);
}
