/*
 * Registers one singleton per repository in the service locator, each under its interface, and
 * builds each one from objects the locator already holds: data sources, API clients and the
 * SharedPreferenceHelper. Each constructor argument is fetched from the locator right here. So
 * whatever registers those objects has to have run before this is awaited. The repositories
 * receive references and callbacks into those shared objects, not copies of the settings.
 */
#include "data/di/repository_module.h"

#include "core/di/service_locator.h"
#include "data/local/category_data_source.h"
#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/local/printer_data_source.h"
#include "data/local/product_data_source.h"
#include "data/local/store_data_source.h"
#include "data/local/table_data_source.h"
#include "data/repositories/category_repository_impl.h"
#include "data/repositories/currency_repository_impl.h"
#include "data/repositories/customer_repository_impl.h"
#include "data/repositories/ingredient_repository_impl.h"
#include "data/repositories/order_repository_impl.h"
#include "data/repositories/printer_repository_impl.h"
#include "data/repositories/product_repository_impl.h"
#include "data/repositories/report_repository_impl.h"
#include "data/repositories/setting_repository_impl.h"
#include "data/repositories/store_repository_impl.h"
#include "data/repositories/supplier_repository_impl.h"
#include "data/repositories/table_repository_impl.h"
#include "data/repositories/user_repository_impl.h"

QCoro::Task<void> RepositoryModule::configureRepositoryModuleInjection()
{
    // One preferences instance is shared by the user, store, order and setting repositories. The
    // order repository's callbacks capture it by reference, so it must stay in the locator for as
    // long as that repository lives.
    auto& preferences = locator.get<SharedPreferenceHelper>();
    locator.registerSingleton<UserRepository>(
        std::make_unique<UserRepositoryImpl>(preferences, locator.get<UserApi>()));
    locator.registerSingleton<StoreRepository>(
        std::make_unique<StoreRepositoryImpl>(preferences, locator.get<StoreDataSource>(),
            locator.get<CustomerDataSource>(), locator.get<ProductDataSource>(),
            locator.get<OrderDataSource>(), locator.get<CategoryDataSource>(),
            locator.get<TableDataSource>(), locator.get<StoreApi>()));
    locator.registerSingleton<ProductRepository>(std::make_unique<ProductRepositoryImpl>(
        locator.get<ProductDataSource>(), locator.get<ProductApi>()));
    locator.registerSingleton<CurrencyRepository>(
        std::make_unique<CurrencyRepositoryImpl>(locator.get<CurrencyApi>()));
    // The order repository gets the current store id and the signed-in user as callbacks. Each
    // call reads the preferences again, so a later store switch or sign-in is seen without
    // rebuilding the repository.
    locator.registerSingleton<OrderRepository>(std::make_unique<OrderRepositoryImpl>(
        locator.get<OrderDataSource>(), locator.get<WriteInDoubtDataSource>(),
        locator.get<OrderApi>(),
        [&preferences]() -> QCoro::Task<std::optional<qint64>> {
            // No saved store gives nullopt, and so does a saved store whose id is unset.
            const std::optional<StoreModel> store = co_await preferences.getStore();
            co_return store ? store->id : std::nullopt;
        },
        [&preferences]() -> QCoro::Task<std::optional<User>> {
            // authUser gives a User by value, so this callback never yields nullopt.
            const User account = co_await preferences.authUser();
            co_return account;
        }));
    locator.registerSingleton<CustomerRepository>(std::make_unique<CustomerRepositoryImpl>(
        locator.get<CustomerDataSource>(), locator.get<CustomerApi>()));
    locator.registerSingleton<IngredientRepository>(
        std::make_unique<IngredientRepositoryImpl>(locator.get<IngredientApi>()));
    locator.registerSingleton<SupplierRepository>(
        std::make_unique<SupplierRepositoryImpl>(locator.get<SupplierApi>()));
    locator.registerSingleton<CategoryRepository>(std::make_unique<CategoryRepositoryImpl>(
        locator.get<CategoryDataSource>(), locator.get<CategoryApi>()));
    locator.registerSingleton<TableRepository>(std::make_unique<TableRepositoryImpl>(
        locator.get<TableDataSource>(), locator.get<TableApi>()));
    // The language, theme and printer state read the device settings through this one.
    locator.registerSingleton<DeviceSettings>(std::make_unique<SettingRepositoryImpl>(preferences));
    locator.registerSingleton<ReportRepository>(
        std::make_unique<ReportRepositoryImpl>(locator.get<ReportApi>()));
    locator.registerSingleton<PrinterRepository>(std::make_unique<PrinterRepositoryImpl>(
        locator.get<PrinterDataSource>(), locator.get<PrinterApi>()));
    co_return;
}
