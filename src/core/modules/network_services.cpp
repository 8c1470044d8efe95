#include "core/modules/network_services.h"

#include "core/modules/optional_module.h"

#include <memory>
#include <utility>

#include <QPromise>

namespace {

bool g_simulatedMissing = false;
// Set while the module is held. Not destroyed at exit: a promise left unfinished then would
// cancel its waiters after the application is gone.
QPromise<void>* g_held = nullptr;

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
    g_held = new QPromise<void>();
    g_held->start();
}

void allowNetworkModule()
{
    if (!g_held)
        return;
    // Taken first: a waiter resumed by finish() may ask again.
    const std::unique_ptr<QPromise<void>> held(std::exchange(g_held, nullptr));
    held->finish();
}

void loadNetworkModuleInBackground(QObject* context, std::function<void()> loaded)
{
    optional_module::loadInBackground("network", context, [loaded = std::move(loaded)] {
        allowNetworkModule();
        if (loaded)
            loaded();
    });
}

QFuture<void> networkModuleAllowed()
{
    return g_held ? g_held->future() : QtFuture::makeReadyFuture();
}
