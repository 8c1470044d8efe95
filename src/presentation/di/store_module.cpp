#include "presentation/di/store_module.h"

#include "core/di/service_locator.h"
#include "core/session/app_session.h"
#include "core/store/error_store.h"
#include "core/store/form_store.h"
#include "domain/repositories/device_settings.h"
#include "presentation/home/store/home_store.h"
#include "presentation/setting/store/language_store.h"
#include "presentation/setting/store/setting_store.h"
#include "presentation/setting/store/theme_store.h"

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

    // Nobody signs in yet: the shell starts signed out until the sign-in state takes over.
    locator.registerSingleton<AppSession>(std::make_unique<SignedOutSession>());
    co_return;
}
