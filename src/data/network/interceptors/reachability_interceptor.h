#pragma once

#include "core/http/interceptor.h"

class Connectivity;

// Tells the connectivity stream what each request showed of the network: an answer came, or no
// connection could be made. Told after the request has ended, never inside it.
class ReachabilityInterceptor final : public Interceptor {
public:
    explicit ReachabilityInterceptor(Connectivity& connectivity) : m_connectivity(connectivity) { }

    void onResponse(const ApiRequest& request, const ApiResponse& response) override;
    void onError(const ApiRequest& request, const ApiException& failure) override;

private:
    void tell(bool reached);

    Connectivity& m_connectivity;
};
