/*
 * Starts the presentation layer's dependency setup by awaiting the store module's configuration.
 */
#include "presentation/di/presentation_layer_injection.h"

#include "presentation/di/store_module.h"

QCoro::Task<void> PresentationLayerInjection::configurePresentationLayerInjection()
{
    co_await StoreModule::configureStoreModuleInjection();
}
