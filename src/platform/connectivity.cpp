/*
 * Turns request outcomes into connectivity notifications and forwards the system's view from the
 * network module's own Connectivity.
 */
#include "platform/connectivity.h"

#include "core/modules/network_services.h"

void Connectivity::requestReached(bool reached)
{
    // Only a change from the last reported state notifies; a reached back end reports Other, as no
    // network kind is known here.
    if (reached != hasConnection())
        emit connectivityChanged(reached ? ConnectivityResult::Other : ConnectivityResult::None);
}

SystemConnectivity::SystemConnectivity(QObject* parent) : Connectivity(parent)
{ }

SystemConnectivity::~SystemConnectivity() = default;

void SystemConnectivity::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!networkPart(m_link, [](NetworkServices& services) { return services.connectivity(); })) {
        emit connectivityChanged(ConnectivityResult::None);
        return;
    }
    connect(
        m_link.get(), &Connectivity::connectivityChanged, this, &Connectivity::connectivityChanged);
    m_link->start();
}
