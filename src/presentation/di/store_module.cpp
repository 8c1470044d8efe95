#include "presentation/di/store_module.h"

#include "core/di/service_locator.h"
#include "core/session/app_session.h"
#include "core/store/error_store.h"
#include "core/store/form_store.h"
#include "domain/repositories/device_settings.h"
#include "presentation/home/store/home_store.h"
#include "presentation/order/store/order_store.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/setting/store/setting_store.h"
#include "presentation/setting/store/theme_store.h"

namespace {

// The sale in progress and the order lists, over the use cases of the domain layer.
void registerOrderStore()
{
    locator.registerSingleton(std::make_unique<OrderStore>(locator.get<GetOrdersUseCase>(),
        locator.get<GetProductsUseCase>(), locator.get<GetProductsLocalUseCase>(),
        locator.get<InsertOrderUseCase>(), locator.get<DeleteOrderUseCase>(),
        locator.get<GetTempOrdersUseCase>(), locator.get<SendTempOrdersUseCase>(),
        locator.get<GetCustomersUseCase>(), locator.get<GetCustomersLocalUseCase>(),
        locator.get<GetCategoriesUseCase>(), locator.get<GetCategoriesLocalUseCase>(),
        locator.get<AddPaymentUseCase>(), locator.get<GetTablesLocalUseCase>(),
        locator.get<GetTablesUseCase>(), locator.create<ErrorStore>()));
}

} // namespace

QCoro::Task<void> StoreModule::configureStoreModuleInjection()
{
    locator.registerFactory<ErrorStore>([] { return std::make_unique<ErrorStore>(); });
    locator.registerFactory<FormErrorStore>([] { return std::make_unique<FormErrorStore>(); });
    locator.registerFactory<FormStore>(
        [] { return std::make_unique<FormStore>(locator.create<FormErrorStore>()); });

    auto& settings = locator.get<DeviceSettings>();
    locator.registerSingleton(std::make_unique<HomeStore>());
    locator.registerSingleton(std::make_unique<ThemeStore>(settings));
    locator.registerSingleton(std::make_unique<LanguageStore>(settings));
    locator.registerSingleton(std::make_unique<SettingStore>(settings));
    // The feature stores need the use cases; a graph whose domain layer registers none yet
    // (the shell on its own) goes without them.
    if (locator.isRegistered<GetOrdersUseCase>())
        registerOrderStore();

    // Nobody signs in yet: the shell starts signed out until the sign-in state takes over.
    locator.registerSingleton<AppSession>(std::make_unique<SignedOutSession>());
    co_return;
}
