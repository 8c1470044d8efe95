#pragma once

#include <condition_variable>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include <httplib.h>

#include "support/fake_backend/fake_backend.h"
#include "support/fake_backend/fake_backend_state.h"

namespace test {

// Holds the answers to some requests until a test opens it (FakeBackend::closeGate).
struct AnswerGate {
    std::string method;
    std::string pathContains;
    int waiting = 0;
    bool open = false;
    // Holds the request before it is worked out rather than its answer.
    bool beforeWorking = false;
    // How many more requests it holds; -1 for all.
    int remaining = -1;
};

// Rewrites the answers to some requests (FakeBackend::rewriteAnswers).
struct AnswerRewrite {
    std::string method;
    std::string pathContains;
    FakeBackend::Rewrite rewrite;
};

struct FakeBackend::Impl {
    httplib::Server server;
    std::thread thread;
    std::string host;
    int port = 0;
    State state;
    std::vector<RecordedRequest> requests;
    int answering = 0; // requests received and not yet answered
    Failure failure;
    std::set<std::string> refusedUploads;
    std::map<int, AnswerGate> gates;
    AnswerRewrite rewrite;
    int lastGate = 0;
    bool stopping = false;
    std::condition_variable wake;
};

void registerRoutes(FakeBackend::Impl& impl);

} // namespace test
