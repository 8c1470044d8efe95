#pragma once

// The sentinel for checks that an action changed nothing: instead of waiting a fixed time,
// wait until what the action set going has run its course.

#include "support/await.h"
#include "support/fake_backend/fake_backend.h"

namespace test {

// Runs what the last action queued, waits until the back end has answered every request it
// received, and runs what those answers queued. False when the back end stays busy (a closed
// gate, a delay) past the timeout.
inline bool settle(
    const FakeBackend& backend, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    processPending();
    if (!waitUntil([&] { return backend.idle(); }, timeout))
        return false;
    processPending();
    return true;
}

} // namespace test
