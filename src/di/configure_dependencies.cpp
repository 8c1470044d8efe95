/*
 * Runs the three layer registrations one after another, each awaited before the next, so the use
 * cases can look up the repositories the data layer has registered.
 */
#include "di/configure_dependencies.h"

#include "data/di/data_layer_injection.h"
#include "domain/di/domain_layer_injection.h"
#include "presentation/di/presentation_layer_injection.h"

QCoro::Task<void> configureDependencies()
{
    co_await DataLayerInjection::configureDataLayerInjection();
    co_await DomainLayerInjection::configureDomainLayerInjection();
    co_await PresentationLayerInjection::configurePresentationLayerInjection();
}
