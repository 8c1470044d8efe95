#include "core/modules/network_services.h"

#include "core/modules/optional_module.h"

#include <QPromise>

namespace {

bool g_simulatedMissing = false;
// Set while the module is held.
std::unique_ptr<QPromise<void>> g_held;

} // namespace

NetworkServices* networkServices()
{
    if (g_simulatedMissing)
        return nullptr;
    static NetworkServices* const services = [] {
        auto* entry
            = optional_module::function<NetworkServicesEntry>("network", "pos_network_services");
        return entry ? entry() : nullptr;
    }();
    return services;
}

void simulateMissingNetworkModule(bool missing)
{
    g_simulatedMissing = missing;
}

void holdNetworkModule()
{
    if (g_held)
        return;
    g_held = std::make_unique<QPromise<void>>();
    g_held->start();
}

void allowNetworkModule()
{
    if (!g_held)
        return;
    // Taken first: a waiter resumed by finish() may ask again.
    const std::unique_ptr<QPromise<void>> held = std::move(g_held);
    held->finish();
}

QFuture<void> networkModuleAllowed()
{
    return g_held ? g_held->future() : QtFuture::makeReadyFuture();
}
