// Serves the demo back end on 127.0.0.1:8787 (or --port N) until interrupted.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <unistd.h>

#include "support/fake_backend/demo_seed.h"
#include "support/fake_backend/fake_backend.h"

namespace {

// Set only by the signal handler and read by the wait loop; volatile sig_atomic_t is the type a
// handler may set.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 8787;
    // Stopping one short of argc ensures a value follows --port; a later --port wins, and text
    // atoi cannot read gives port 0.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    try {
        test::FakeBackend backend("127.0.0.1", port);
        const test::DemoAccount account = test::seedDemo(backend, DEMO_PICTURES_DIR);
        backend.setRequireAuth(true);
        std::printf("Demo back end at %s\n", backend.baseUrl().toUtf8().constData());
        std::printf("Sign in as %s with the password %s\n", account.email.c_str(),
            account.password.c_str());
        std::fflush(stdout);
        // pause returns after each caught signal, and the flag decides whether to keep waiting.
        while (!stopRequested)
            ::pause();
    } catch (const std::exception& e) {
        // A std::exception from starting or seeding the back end ends the program with status 1.
        std::fprintf(stderr, "demo back end: %s\n", e.what());
        return 1;
    }
    return 0;
}
