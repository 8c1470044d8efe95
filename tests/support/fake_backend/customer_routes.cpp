// Customers.

#include "support/fake_backend/routing.h"

namespace test {

void customerRoutes(FakeBackend::Impl& impl)
{
    route(impl, "GET", "/api/customers", [](Call& call) {
        // Pages over pointers to the matching customers; the callback yields the record at index i
        // of that list.
        const std::vector<const Json*> customers = matching(call.list("customers"),
            [&](const Json& c) { return matchesSearch(c, call.query("search")); });
        reply(call, paged(call, qint64(customers.size()), [&](size_t i) { return *customers[i]; }));
    });
    route(impl, "POST", "/api/customers", [](Call& call) {
        reply(call, Json {{"data", accept(call, call.body, "customers")}});
    });
    sendTempRoute(impl, "/api/customers/send-temp", "customers");
    // Customers are updated by POST on their id, not PUT; an unknown id gets 404.
    route(impl, "POST", R"(/api/customers/(\d+))", [](Call& call) {
        Json* customer = findIn(call.list("customers"), call.pathId());
        if (!customer)
            return fail(call, 404, "Customer not found.");
        reply(call, mergeInto(*customer, call.body));
    });
    route(impl, "DELETE", R"(/api/customers/(\d+))", [](Call& call) {
        // The answer is "Deleted." whether or not the id existed.
        removeFrom(call.list("customers"), call.pathId());
        reply(call, Json {{"message", "Deleted."}});
    });
}

} // namespace test
