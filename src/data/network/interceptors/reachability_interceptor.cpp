#include "data/network/interceptors/reachability_interceptor.h"

#include <QMetaObject>

#include "platform/connectivity.h"

void ReachabilityInterceptor::onResponse(const ApiRequest&, const ApiResponse&)
{
    tell(true);
}

void ReachabilityInterceptor::onError(const ApiRequest&, const ApiException& failure)
{
    // Any answer, a refusal too, came over the network.
    if (failure.response()) {
        tell(true);
        return;
    }
    // Only a connection that could not be made says the network is gone: a time-out after
    // sending or a refused certificate says nothing of it.
    const ApiException::Kind kind = failure.kind();
    if (kind == ApiException::Kind::ConnectionError
        || kind == ApiException::Kind::ConnectionTimeout)
        tell(false);
}

void ReachabilityInterceptor::tell(bool reached)
{
    // Queued: what follows the news (a screen built again) waits until the request has ended.
    Connectivity* connectivity = &m_connectivity;
    QMetaObject::invokeMethod(
        connectivity, [connectivity, reached] { connectivity->requestReached(reached); },
        Qt::QueuedConnection);
}
