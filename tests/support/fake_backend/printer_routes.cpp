// The store's printers.

#include "support/fake_backend/routing.h"

namespace test {

void printerRoutes(FakeBackend::Impl& impl)
{
    route(impl, "GET", "/api/printers", [](Call& call) {
        reply(call, Json {{"data", call.list("printers")}});
    });
}

} // namespace test
