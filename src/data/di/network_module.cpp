#include "data/di/network_module.h"

#include "core/di/service_locator.h"
#include "platform/connectivity.h"

QCoro::Task<void> NetworkModule::configureNetworkModuleInjection()
{
    locator.registerSingleton<Connectivity>(std::make_unique<SystemConnectivity>());
    // Then, in this order: the event bus, the interceptors, ApiClient and the API classes.
    co_return;
}
