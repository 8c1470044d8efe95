#include "data/network/interceptors/error_interceptor.h"

void ErrorInterceptor::onError(const ApiRequest&, const ApiException& failure)
{
    m_loading.hide();
    m_eventBus.publish(ErrorEvent {failure.response()});
}
