#include "data/network/interceptors/request_interceptor.h"

QCoro::Task<void> RequestInterceptor::onRequest(ApiRequest& request)
{
    request.headers.putIfAbsent("Accept", "application/json");
    if (shouldShowLoading(request))
        m_loading.show();
    co_return;
}

bool RequestInterceptor::shouldShowLoading(const ApiRequest& request)
{
    static const QString quietReads[] = {QStringLiteral("api/user")};
    const QString address = request.url.toString();
    if (request.method.toLower() == "get") {
        for (const QString& fragment : quietReads) {
            if (address.contains(fragment))
                return false;
        }
    }
    return !address.contains(QStringLiteral("send-temp"));
}

void ResponseInterceptor::onResponse(const ApiRequest& request, const ApiResponse&)
{
    if (RequestInterceptor::shouldShowLoading(request))
        m_loading.hide();
}
