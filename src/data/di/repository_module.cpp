#include "data/di/repository_module.h"

#include "core/di/service_locator.h"
#include "data/preferences/in_memory_device_settings.h"

QCoro::Task<void> RepositoryModule::configureRepositoryModuleInjection()
{
    // The device settings live in memory until the preference file is wired in.
    locator.registerSingleton<DeviceSettings>(std::make_unique<InMemoryDeviceSettings>());
    co_return;
}
