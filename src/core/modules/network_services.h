#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QFuture>

class Connectivity;
class QObject;
class HttpTransport;
class NetworkPrinterConnector;
class PictureFetcher;

// Everything that talks over Qt Network: HTTP, picture downloads, the system's view of the
// network and raw TCP printing. It is the module pos_network, so that starting the program does
// not load Qt Network: the program loads it on a thread of its own once the first screen has
// been painted, or at the first use before that. The objects it makes belong to the caller.
class NetworkServices {
public:
    virtual ~NetworkServices() = default;

    virtual std::unique_ptr<HttpTransport> httpTransport() = 0;
    // Downloads any address it is given: the caller decides which addresses may load.
    virtual std::unique_ptr<PictureFetcher> pictureFetcher() = 0;
    virtual std::unique_ptr<Connectivity> connectivity() = 0;
    // One raw TCP job or reach check at a time is up to the caller: it queues nothing itself.
    virtual std::unique_ptr<NetworkPrinterConnector> tcpPrinter(
        std::chrono::milliseconds connectTimeout, std::chrono::milliseconds stallTimeout)
        = 0;
};

using NetworkServicesEntry = NetworkServices*();

// The module's services, loaded on the first call. Null when the module cannot be loaded (the
// log says why, once): the program then works offline.
NetworkServices* networkServices();

// The module's part held in `part`, made by `make(NetworkServices&)` the first time it is asked
// for; null (and asked again next time) while the module cannot be loaded.
template <class Part, class Make> Part* networkPart(std::unique_ptr<Part>& part, Make make)
{
    if (!part) {
        if (NetworkServices* services = networkServices())
            part = make(*services);
    }
    return part.get();
}

// While the program starts: from holdNetworkModule() until allowNetworkModule(), requests of the
// HTTP client wait instead of loading the module, so that the first paint comes first (a store
// chosen on an earlier run is asked for while the object graph is built). Nothing holds it
// otherwise. networkModuleAllowed() is finished unless it is held.
void holdNetworkModule();
void allowNetworkModule();
QFuture<void> networkModuleAllowed();
// Loads the module, with Qt Network and the system libraries it needs, on a thread of its own
// (a few hundred milliseconds that the main thread would otherwise stand still), then lets the
// held requests go and runs `loaded` on the thread of `context`. Requests made meanwhile wait
// for it, when the module is held, so the first of them finds it loaded.
void loadNetworkModuleInBackground(QObject* context, std::function<void()> loaded = {});

// Tests: answer null from now on, as when the module is missing (true), or load it again (false).
void simulateMissingNetworkModule(bool missing);
