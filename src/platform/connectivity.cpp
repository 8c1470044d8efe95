#include "platform/connectivity.h"

#include "core/modules/network_services.h"

SystemConnectivity::SystemConnectivity(QObject* parent) : Connectivity(parent)
{ }

SystemConnectivity::~SystemConnectivity() = default;

void SystemConnectivity::start()
{
    if (m_started)
        return;
    m_started = true;
    if (NetworkServices* services = networkServices())
        m_link = services->connectivity();
    if (!m_link) {
        emit connectivityChanged(ConnectivityResult::None);
        return;
    }
    connect(
        m_link.get(), &Connectivity::connectivityChanged, this, &Connectivity::connectivityChanged);
    m_link->start();
}
