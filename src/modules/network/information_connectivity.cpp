/*
 * Reports network presence and medium from QNetworkInformation. start loads whatever backend the
 * system offers, then wires reachability and medium changes to report, which maps the current
 * state through resultOf into connectivityChanged. Without a backend nothing is ever emitted.
 */
#include "platform/connectivity.h"

#include <QDebug>
#include <QNetworkInformation>

#include "modules/network/network_parts.h"

namespace {

bool loadAnyBackend()
{
    // An already loaded backend is reused; otherwise the first one that loads wins, in the order
    // availableBackends lists them.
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
    // Disconnected wins over the medium; any other reachability, unknown included, is classified
    // by medium, and an unlisted medium gives Other.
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

// The system's view through QNetworkInformation, whose backend (with the system libraries it
// loads) is loaded by start().
class InformationConnectivity final : public Connectivity {
public:
    void start() override
    {
        if (!loadAnyBackend()) {
            qInfo() << "no network information backend; the network counts as present";
            return;
        }
        const QNetworkInformation* information = QNetworkInformation::instance();
        connect(information, &QNetworkInformation::reachabilityChanged, this,
            &InformationConnectivity::report);
        connect(information, &QNetworkInformation::transportMediumChanged, this,
            &InformationConnectivity::report);
        // Present is what everything assumed so far; only its absence is news.
        if (information->reachability() == QNetworkInformation::Reachability::Disconnected)
            report();
    }

private:
    // Reads the instance afresh; start connects this slot only after a backend has loaded, so the
    // instance exists here.
    void report() { emit connectivityChanged(resultOf(*QNetworkInformation::instance())); }
};

} // namespace

std::unique_ptr<Connectivity> makeInformationConnectivity()
{
    return std::make_unique<InformationConnectivity>();
}
