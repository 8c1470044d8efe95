/*
 * Exposes the Qt network implementations through NetworkServices: each method builds a new object
 * through its factory function, and pos_network_services hands out one static instance.
 */
#include "core/modules/network_services.h"

#include "core/http/http_transport.h"
#include "core/http/picture_fetcher.h"
#include "modules/network/network_parts.h"
#include "platform/connectivity.h"
#include "platform/printing/network_printer_connector.h"

namespace {

class QtNetworkServices final : public NetworkServices {
public:
    std::unique_ptr<HttpTransport> httpTransport() override { return makeQtHttpTransport(); }
    std::unique_ptr<PictureFetcher> pictureFetcher() override { return makeQtPictureFetcher(); }
    std::unique_ptr<Connectivity> connectivity() override { return makeInformationConnectivity(); }
    std::unique_ptr<NetworkPrinterConnector> tcpPrinter(
        std::chrono::milliseconds connectTimeout, std::chrono::milliseconds stallTimeout) override
    {
        return makeTcpSocketPrinter(connectTimeout, stallTimeout);
    }
};

} // namespace

extern "C" Q_DECL_EXPORT NetworkServices* pos_network_services()
{
    // One instance for the program's lifetime; callers get a non-owning pointer.
    static QtNetworkServices services;
    return &services;
}
