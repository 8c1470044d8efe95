#include "domain/di/use_case_module.h"

#include "core/di/service_locator.h"

QCoro::Task<void> UseCaseModule::configureUseCaseModuleInjection()
{
    // Groups in this order: user, store, product, currency, order, customer, ingredient,
    // supplier, category, table, setting, report, printer.
    co_return;
}
