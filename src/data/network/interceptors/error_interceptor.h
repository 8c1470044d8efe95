#pragma once

#include "core/http/event_bus.h"
#include "core/http/interceptor.h"
#include "core/http/loading_indicator.h"

// Hides the loading overlay after the failure of a request that showed it, and publishes the
// failure on the event bus.
class ErrorInterceptor final : public Interceptor {
public:
    ErrorInterceptor(LoadingIndicator& loading, EventBus& eventBus)
        : m_loading(loading), m_eventBus(eventBus)
    { }

    void onError(const ApiRequest& request, const ApiException& failure) override;

private:
    LoadingIndicator& m_loading;
    EventBus& m_eventBus;
};
