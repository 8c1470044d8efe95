#pragma once

#include <condition_variable>
#include <set>
#include <thread>
#include <vector>

#include <httplib.h>

#include "support/fake_backend/fake_backend.h"
#include "support/fake_backend/fake_backend_state.h"

namespace test {

struct FakeBackend::Impl {
    httplib::Server server;
    std::thread thread;
    std::string host;
    int port = 0;
    State state;
    std::vector<RecordedRequest> requests;
    Failure failure;
    std::set<std::string> refusedUploads;
    bool stopping = false;
    std::condition_variable wake;
};

void registerRoutes(FakeBackend::Impl& impl);

} // namespace test
