#include "core/modules/network_services.h"

#include "core/modules/optional_module.h"

namespace {

bool g_simulatedMissing = false;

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
