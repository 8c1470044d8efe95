/*
 * Uses RequestInterceptor's own test, so the overlay is hidden only where it was shown; then the
 * failure's response is published.
 */
#include "data/network/interceptors/error_interceptor.h"

#include "data/network/interceptors/request_interceptor.h"

void ErrorInterceptor::onError(const ApiRequest& request, const ApiException& failure)
{
    if (RequestInterceptor::shouldShowLoading(request))
        m_loading.hide();
    m_eventBus.publish(ErrorEvent {failure.response()});
}
