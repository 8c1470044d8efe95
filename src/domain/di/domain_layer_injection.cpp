/*
 * The domain layer's setup consists only of the use case module's registration.
 */
#include "domain/di/domain_layer_injection.h"

#include "domain/di/use_case_module.h"

QCoro::Task<void> DomainLayerInjection::configureDomainLayerInjection()
{
    co_await UseCaseModule::configureUseCaseModuleInjection();
}
