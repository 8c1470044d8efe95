#pragma once

// The sentinel for checks that an action changed nothing: instead of waiting a fixed time,
// wait until what the action set going has run its course.

#include <set>

#include "core/http/api_client.h"
#include "support/await.h"
#include "support/fake_backend/fake_backend.h"

namespace test {

// The program's requests from the moment they are sent until the program has taken their
// answer or failure: the back end may have answered while the answer is still on its way.
class RequestsInFlight final : public Interceptor {
public:
    QCoro::Task<void> onRequest(ApiRequest& request) override
    {
        m_open.insert(&request);
        co_return;
    }
    void onResponse(const ApiRequest& request, const ApiResponse&) override
    {
        m_open.erase(&request);
    }
    void onError(const ApiRequest& request, const ApiException&) override
    {
        m_open.erase(&request);
    }
    bool none() const { return m_open.empty(); }

private:
    std::set<const ApiRequest*> m_open;
};

inline std::shared_ptr<RequestsInFlight>& requestsInFlight()
{
    static std::shared_ptr<RequestsInFlight> watched;
    return watched;
}

// Counts the requests of `client` (the program's client of this test) from now on.
inline void watchRequests(ApiClient& client)
{
    requestsInFlight() = std::make_shared<RequestsInFlight>();
    client.addInterceptors({requestsInFlight()});
}

// Runs what the last action queued, waits until the back end has answered every request it
// received and the program has taken every answer, and runs what those answers queued. False
// when the back end stays busy (a closed gate, a delay) past the timeout.
inline bool settle(
    const FakeBackend& backend, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    processPending();
    const bool quiet = waitUntil(
        [&] {
            const auto& watched = requestsInFlight();
            return backend.idle() && (!watched || watched->none());
        },
        timeout);
    if (!quiet)
        return false;
    processPending();
    return true;
}

} // namespace test
