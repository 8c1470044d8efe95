#include "data/di/local_module.h"

#include "core/di/service_locator.h"

QCoro::Task<void> LocalModule::configureLocalModuleInjection()
{
    // In this order: the preference store (awaited), SharedPreferenceHelper, the local
    // database client (awaited), then the data sources of its collections.
    co_return;
}
