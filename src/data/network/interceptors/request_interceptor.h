#pragma once

#include "core/http/interceptor.h"
#include "core/http/loading_indicator.h"

// Asks for JSON answers, keeps the terminal's own members out of every body and shows the
// loading overlay for the requests that warrant it.
class RequestInterceptor final : public Interceptor {
public:
    explicit RequestInterceptor(LoadingIndicator& loading) : m_loading(loading) { }

    QCoro::Task<void> onRequest(ApiRequest& request) override;

    // Reading the signed-in account and the staff lists, the order displays' polls, and every
    // upload of records made offline, run without the overlay.
    static bool shouldShowLoading(const ApiRequest& request);
    // Drops "image_upload" and "avatar_upload" at any depth of a JSON body or a form.
    static void removeLocalOnlyMembers(ApiBody& body);

private:
    LoadingIndicator& m_loading;
};

// Hides the loading overlay on the answer of every request that showed it; the overlay counts,
// so hiding it for a request that did not show it would end another request's overlay.
class ResponseInterceptor final : public Interceptor {
public:
    explicit ResponseInterceptor(LoadingIndicator& loading) : m_loading(loading) { }

    void onResponse(const ApiRequest& request, const ApiResponse& response) override;

private:
    LoadingIndicator& m_loading;
};
