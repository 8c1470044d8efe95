#pragma once

#include <QCoro/QCoroTask>

#include "core/http/api_exception.h"
#include "core/http/api_request.h"
#include "core/http/api_response.h"

// A stage around every request of ApiClient. Hooks see the exchange and may add headers;
// none of them answers a request itself, turns a failure into a success or drops a failure.
class Interceptor {
public:
    virtual ~Interceptor() = default;

    virtual QCoro::Task<void> onRequest(ApiRequest& request)
    {
        Q_UNUSED(request);
        co_return;
    }
    virtual void onResponse(const ApiRequest& request, const ApiResponse& response)
    {
        Q_UNUSED(request);
        Q_UNUSED(response);
    }
    virtual void onError(const ApiRequest& request, const ApiException& failure)
    {
        Q_UNUSED(request);
        Q_UNUSED(failure);
    }
};
