/*
 * Sets up the program's real object graph for presentation tests, against a fake back end and a
 * temporary folder. Calls go in this order: seedOwner adds a user to the back end and keeps its id
 * and token. signIn writes that sign-in into a fresh preference store. buildGraph then wires data
 * sources, API clients, repositories, use cases and stores, registering them in the global locator
 * or keeping them in m_owned. showApp puts a RestartWidget that builds MyApp into a main window,
 * which app, navigator and screen read back. TearDown destroys the window, then the locator, then
 * the owned objects, newest first.
 */
#pragma once

// The real screens over the real stores, use cases and repositories, registered in the locator
// as the program registers them: the HTTP client against the fake back end on loopback, the
// local database and the preferences in a temporary folder, a connectivity stream the test
// drives. The root view runs in a main window.

#include <gtest/gtest.h>

#include <memory>

#include <QMainWindow>
#include <QTemporaryDir>

#include "app/my_app.h"
#include "app/restart_widget.h"
#include "core/di/service_locator.h"
#include "core/http/api_client.h"
#include "core/local_db/local_database_client.h"
#include "core/session/app_session.h"
#include "data/local/category_data_source.h"
#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/local/product_data_source.h"
#include "data/local/store_data_source.h"
#include "data/local/table_data_source.h"
#include "data/network/interceptors/auth_interceptor.h"
#include "data/preferences/in_memory_device_settings.h"
#include "data/preferences/preference_store.h"
#include "data/preferences/shared_preference_helper.h"
#include "data/repositories/category_repository_impl.h"
#include "data/repositories/customer_repository_impl.h"
#include "data/repositories/order_repository_impl.h"
#include "data/repositories/product_repository_impl.h"
#include "data/repositories/store_repository_impl.h"
#include "data/repositories/table_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "platform/connectivity.h"
#include "platform/secret_store.h"
#include "presentation/category/store/category_store.h"
#include "presentation/order/store/order_store.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/setting/store/theme_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/store/user_store.h"
#include "presentation/user/user_session.h"
#include "support/await.h"
#include "support/fake_backend/fake_backend.h"
#include "utils/widgets/navigator.h"

class AppGraphTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The window goes first because its screens refer to stores that the locator still holds
        // at this point.
        window.reset();
        // The client's connections close before the back end stops; the stores go before the
        // use cases and repositories they hold.
        locator.reset();
        // pop_back destroys the newest object first, so repositories and APIs go before the data
        // sources, client and database they refer to. Clearing the vector would not fix that
        // order.
        while (!m_owned.empty())
            m_owned.pop_back();
    }

    // Seeds the owner, signs the terminal in as them with the store selected and checked in.
    qint64 seedOwner()
    {
        // Keeps the user's id in owner and a token for it in token; signIn and storeFor read both,
        // so this must run before them.
        owner
            = backend.addUser(Json {{"name", "Dara"}, {"email", "dara@shop.test"}}, "secret-pass");
        token = QString::fromStdString(backend.issueToken(owner));
        return owner;
    }

    // The stored sign-in the program finds at start.
    void signIn(std::optional<qint64> storeId, bool checkedIn)
    {
        // Each call builds a new preference file, p.json in the temporary folder, and a new helper
        // over it and the in-memory secrets. It dereferences backend.user(owner), so seedOwner
        // must have run.
        preferenceStore
            = std::make_unique<PreferenceStore>(folder.filePath(QStringLiteral("p.json")));
        preferences = std::make_unique<SharedPreferenceHelper>(*preferenceStore, secrets);
        test::await(preferences->saveIsLoggedIn(true));
        test::await(preferences->saveAuthToken(token));
        test::await(preferences->saveUser(User::fromJson(*backend.user(owner))));
        // The saved store comes from the back end's own list, so it carries the role and
        // permissions the list gives the owner.
        if (storeId)
            test::await(preferences->saveStore(storeFor(*storeId)));
        test::await(preferences->setCheckIn(checkedIn));
    }

    // A store as the owner's store list shows it: with their role and permissions.
    StoreModel storeFor(qint64 storeId)
    {
        // Uses a throwaway client whose interceptor supplies only the token, with no store id and
        // no language, so the request lists every store of the owner.
        ApiClientConfig config;
        config.baseUrl = backend.baseUrl();
        ApiClient client(config);
        client.addInterceptors({std::make_shared<AuthInterceptor>(AuthInterceptor::Providers {
            [this]() -> QCoro::Task<std::optional<QString>> { co_return token; },
            []() -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; },
            []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }})});
        StoreApi api(client);
        const StoresResponse stores = test::await(api.getStores());
        // A response without a data list is treated as an empty one and ends in the failure below.
        for (const auto& store : stores.data.value_or(std::vector<std::shared_ptr<StoreModel>> {}))
            if (store->id == storeId)
                return *store;
        // ADD_FAILURE marks the test failed but lets it go on, with a default-built StoreModel as
        // the result.
        ADD_FAILURE() << "no store " << storeId;
        return {};
    }

    void buildGraph()
    {
        // Clearing the locator first matters because use() reuses any use case already registered.
        // Without it, a second buildGraph would hand the new stores use cases bound to the
        // previous repositories.
        locator.reset();
        locator.registerSingleton<DeviceSettings>(
            std::make_unique<InMemoryDeviceSettings>(QStringLiteral("en"), false));
        auto fakeConnectivity = std::make_unique<FakeConnectivity>();
        // A non-owning pointer kept for tests to drive the connection state; it is valid until the
        // locator is reset.
        connectivity = fakeConnectivity.get();
        locator.registerSingleton<Connectivity>(std::move(fakeConnectivity));

        // The database is owned through m_owned and every data source below holds a reference to
        // it, so it must be destroyed after them, which the newest-first teardown ensures.
        database = &own(test::await(LocalDatabaseClient::provideDatabase(folder.path())));
        auto& stores = own(std::make_unique<StoreDataSource>(*database));
        auto& products = own(std::make_unique<ProductDataSource>(*database));
        auto& customers = own(std::make_unique<CustomerDataSource>(*database));
        auto& orders = own(std::make_unique<OrderDataSource>(*database));
        auto& categories = own(std::make_unique<CategoryDataSource>(*database));
        auto& tables = own(std::make_unique<TableDataSource>(*database));

        ApiClientConfig config;
        config.baseUrl = backend.baseUrl();
        // The client is registered in the locator, while the seven API objects that reference it
        // sit in m_owned.
        auto& client = reg(std::make_unique<ApiClient>(config));
        // The interceptor lambdas capture the raw helper, so signIn must have run before
        // buildGraph (preferences would be null otherwise), and the helper must outlive the
        // client.
        auto* helper = preferences.get();
        client.addInterceptors({std::make_shared<AuthInterceptor>(
            AuthInterceptor::Providers {[helper] { return helper->authToken(); },
                [helper]() -> QCoro::Task<std::optional<qint64>> {
                    const auto store = co_await helper->getStore();
                    // With no saved store the request carries no store id.
                    co_return store ? store->id : std::nullopt;
                },
                []() -> QCoro::Task<std::optional<QString>> {
                    // The language is fixed rather than read from the device settings.
                    co_return std::optional<QString>(QStringLiteral("en"));
                }})});
        auto& storeApi = own(std::make_unique<StoreApi>(client));
        auto& userApi = own(std::make_unique<UserApi>(client));
        auto& orderApi = own(std::make_unique<OrderApi>(client));
        auto& productApi = own(std::make_unique<ProductApi>(client));
        auto& customerApi = own(std::make_unique<CustomerApi>(client));
        auto& categoryApi = own(std::make_unique<CategoryApi>(client));
        auto& tableApi = own(std::make_unique<TableApi>(client));

        // The store repository gets every data source except tables, plus the store API.
        auto& storeRepo = own(std::make_unique<StoreRepositoryImpl>(
            *preferences, stores, customers, products, orders, categories, storeApi));
        auto& userRepo = own(std::make_unique<UserRepositoryImpl>(*preferences, userApi));
        auto& orderRepo = own(std::make_unique<OrderRepositoryImpl>(orders, orderApi));
        auto& productRepo = own(std::make_unique<ProductRepositoryImpl>(products, productApi));
        auto& customerRepo = own(std::make_unique<CustomerRepositoryImpl>(customers, customerApi));
        auto& categoryRepo = own(std::make_unique<CategoryRepositoryImpl>(categories, categoryApi));
        auto& tableRepo = own(std::make_unique<TableRepositoryImpl>(tables, tableApi));

        // Theme and language stores share the one DeviceSettings registered above.
        auto& settings = locator.get<DeviceSettings>();
        locator.registerSingleton(std::make_unique<ThemeStore>(settings));
        locator.registerSingleton(std::make_unique<LanguageStore>(settings));

        // Each use case is built once per type through use(). A type named by two stores, such as
        // SendTempOrdersUseCase in StoreStore and OrderStore, or the category use cases in
        // OrderStore and CategoryStore, resolves to the same instance.
        auto& storeStore = reg(std::make_unique<StoreStore>(
            StoreStore::UseCases {use<GetStoresUseCase>(storeRepo), use<GetStoreUseCase>(storeRepo),
                use<GetLocalStoreUseCase>(storeRepo), use<SaveLocalStoreUseCase>(storeRepo),
                use<InsertStoreUseCase>(storeRepo), use<UpdateStoreUseCase>(storeRepo),
                use<UpdateStoreSettingUseCase>(storeRepo), use<DeleteStoreUseCase>(storeRepo),
                use<GetStoreRolesUseCase>(storeRepo), use<HasUnsyncDataUseCase>(storeRepo),
                use<SendTempProductsUseCase>(productRepo),
                use<SendTempCustomersUseCase>(customerRepo), use<SendTempOrdersUseCase>(orderRepo),
                use<ClearLocalDataUseCase>(storeRepo), use<SyncProductsUseCase>(productRepo),
                use<SyncCustomersUseCase>(customerRepo)},
            std::make_unique<ErrorStore>()));
        auto& userStore = reg(std::make_unique<UserStore>(
            UserStore::UseCases {use<GetAuthUserUseCase>(userRepo), use<GetUsersUseCase>(userRepo),
                use<GetStoreUsersUseCase>(userRepo), use<IsLoggedInUseCase>(userRepo),
                use<SaveLoginStatusUseCase>(userRepo), use<SaveAuthUserUseCase>(userRepo),
                use<SaveTokenUseCase>(userRepo), use<LoginUseCase>(userRepo),
                use<RegisterUseCase>(userRepo), use<InsertUserUseCase>(userRepo),
                use<UpdateUserUseCase>(userRepo), use<UpdateUserProfileUseCase>(userRepo),
                use<ChangePasswordUseCase>(userRepo), use<DeleteUserUseCase>(userRepo),
                use<AddOrChangeRoleUseCase>(userRepo), use<SetUserCheckInUseCase>(userRepo),
                use<IsCheckInUseCase>(userRepo)},
            std::make_unique<ErrorStore>()));
        locator.registerSingleton(std::make_unique<OrderStore>(use<GetOrdersUseCase>(orderRepo),
            use<GetProductsUseCase>(productRepo), use<GetProductsLocalUseCase>(productRepo),
            use<InsertOrderUseCase>(orderRepo), use<DeleteOrderUseCase>(orderRepo),
            use<GetTempOrdersUseCase>(orderRepo), use<SendTempOrdersUseCase>(orderRepo),
            use<GetCustomersUseCase>(customerRepo), use<GetCustomersLocalUseCase>(customerRepo),
            use<GetCategoriesUseCase>(categoryRepo), use<GetCategoriesLocalUseCase>(categoryRepo),
            use<AddPaymentUseCase>(orderRepo), use<GetTablesLocalUseCase>(tableRepo),
            use<GetTablesUseCase>(tableRepo), std::make_unique<ErrorStore>()));
        locator.registerSingleton(std::make_unique<CategoryStore>(
            use<GetCategoriesUseCase>(categoryRepo), use<GetCategoriesLocalUseCase>(categoryRepo),
            use<InsertCategoryUseCase>(categoryRepo), use<UpdateCategoryUseCase>(categoryRepo),
            use<DeleteCategoryUseCase>(categoryRepo), std::make_unique<ErrorStore>()));
        // The session reads the user and store stores and the raw preference store; both stores
        // must be registered before this point.
        locator.registerSingleton<AppSession>(
            std::make_unique<UserSession>(userStore, storeStore, *preferenceStore));
        // The stores read the stored sign-in when they start.
        const bool storeSaved = test::await(preferences->getStore()).has_value();
        // EXPECT rather than ASSERT: a timeout marks the test failed but buildGraph still returns.
        // The wait also requires a signed-in user, so buildGraph expects signIn to have run.
        EXPECT_TRUE(test::waitUntil([&] {
            return userStore.isLoggedIn() && userStore.authUser()
                && (storeStore.currentStore() != nullptr) == storeSaved;
        }));
    }

    void showApp(QSize size = {1280, 720})
    {
        window = std::make_unique<QMainWindow>();
        window->resize(size);
        // The RestartWidget gets a factory for MyApp, and the window takes ownership of it through
        // setCentralWidget.
        restart = new RestartWidget([] { return new MyApp; });
        window->setCentralWidget(restart);
        window->show();
    }

    // Returns null when the restart widget's child is not a MyApp. navigator() and screen()
    // dereference it, so they need showApp to have run.
    MyApp* app() const { return qobject_cast<MyApp*>(restart->child()); }
    Navigator* navigator() const { return app()->navigator(); }
    template <class Screen> Screen* screen() const
    {
        // Null when the top screen is not of type Screen, so tests can assert on which screen is
        // showing.
        return qobject_cast<Screen*>(navigator()->currentWidget());
    }

    // Requests of one method whose path ends with `path`, oldest first.
    std::vector<test::RecordedRequest> requestsTo(const char* method, const char* path) const
    {
        // Matches the method exactly and the whole path after the "/api" prefix. For example,
        // ("GET", "/stores") matches only the path "/api/stores".
        std::vector<test::RecordedRequest> found;
        for (auto& request : backend.requests())
            if (request.method == method && request.path == std::string("/api") + path)
                found.push_back(request);
        return found;
    }

    test::FakeBackend backend;
    QTemporaryDir folder;
    // Zero until seedOwner runs.
    qint64 owner = 0;
    QString token;
    MemorySecretStore secrets;
    std::unique_ptr<PreferenceStore> preferenceStore;
    std::unique_ptr<SharedPreferenceHelper> preferences;
    // Points into m_owned; valid until TearDown empties it.
    LocalDatabaseClient* database = nullptr;
    FakeConnectivity* connectivity = nullptr;
    std::unique_ptr<QMainWindow> window;
    // Owned by the window as its central widget; the pointer dangles once the window is reset.
    RestartWidget* restart = nullptr;

private:
    template <class T> T& reg(std::unique_ptr<T> object)
    {
        // The reference is taken before the move, which leaves object empty.
        T& reference = *object;
        locator.registerSingleton(std::move(object));
        return reference;
    }

    // The locator owns every object of the graph, under its own type.
    template <class T> T& own(std::unique_ptr<T> object)
    {
        T& reference = *object;
        // Converting to shared_ptr<void> keeps T's deleter, so the right destructor runs when the
        // entry is popped.
        m_owned.push_back(std::shared_ptr<T>(std::move(object)));
        return reference;
    }
    template <class UseCase, class Repository> UseCase& use(Repository& repository)
    {
        // Registration is by type only. A later call with another repository returns the instance
        // built from the first one.
        if (!locator.isRegistered<UseCase>())
            locator.registerSingleton(std::make_unique<UseCase>(repository));
        return locator.get<UseCase>();
    }

    // Destroyed newest first by TearDown.
    std::vector<std::shared_ptr<void>> m_owned;
};
