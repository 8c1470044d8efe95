/*
 * Registers the data layer in three awaited steps. The network step reads SharedPreferenceHelper,
 * which the local step registers first.
 */
#include "data/di/data_layer_injection.h"

#include "data/di/local_module.h"
#include "data/di/network_module.h"
#include "data/di/repository_module.h"

QCoro::Task<void> DataLayerInjection::configureDataLayerInjection()
{
    co_await LocalModule::configureLocalModuleInjection();
    co_await NetworkModule::configureNetworkModuleInjection();
    co_await RepositoryModule::configureRepositoryModuleInjection();
}
