#include "platform/connectivity.h"

#include <QDebug>
#include <QNetworkInformation>

namespace {

bool loadAnyBackend()
{
    if (QNetworkInformation::instance())
        return true;
    for (const QString& name : QNetworkInformation::availableBackends()) {
        if (QNetworkInformation::loadBackendByName(name))
            return true;
    }
    return false;
}

ConnectivityResult resultOf(const QNetworkInformation& information)
{
    using Reachability = QNetworkInformation::Reachability;
    const Reachability reachability = information.reachability();
    if (reachability == Reachability::Disconnected)
        return ConnectivityResult::None;
    switch (information.transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectivityResult::Wifi;
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectivityResult::Ethernet;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectivityResult::Mobile;
    default:
        return ConnectivityResult::Other;
    }
}

} // namespace

void SystemConnectivity::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!loadAnyBackend()) {
        qInfo() << "no network information backend; the network counts as present";
        return;
    }
    const QNetworkInformation* information = QNetworkInformation::instance();
    connect(
        information, &QNetworkInformation::reachabilityChanged, this, &SystemConnectivity::report);
    connect(information, &QNetworkInformation::transportMediumChanged, this,
        &SystemConnectivity::report);
    // Present is what everything assumed so far; only its absence is news.
    if (information->reachability() == QNetworkInformation::Reachability::Disconnected)
        report();
}

void SystemConnectivity::report()
{
    emit connectivityChanged(resultOf(*QNetworkInformation::instance()));
}
