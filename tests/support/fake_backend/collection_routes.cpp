// The plain list, insert, update and delete shared by the store's simple collections.

#include "support/fake_backend/routing.h"

namespace test {

// Each collection gets four routes under /api/<name>; the options choose the list filter, paging,
// the shape of the answers, the update verb and the fields never stored.
void collectionRoutes(FakeBackend::Impl& impl, const CollectionOptions& options)
{
    const std::string path = "/api/" + options.name;
    const std::string one = path + R"(/(\d+))";
    route(impl, "GET", path, [options](Call& call) {
        // A record is listed when it matches the search over searchKeys and, when a keep predicate
        // is set, that predicate as well.
        std::vector<Json> items = filtered(call.list(options.name.c_str()), [&](const Json& r) {
            return matchesSearch(r, call.query("search"), options.searchKeys)
                && (!options.keep || options.keep(call, r));
        });
        if (options.paged)
            reply(call, paged(call, items, options.perPage));
        else
            reply(call, Json {{"data", items}});
    });
    // Removes the options.dropped keys from a copy of the body; insert and update both use it, so
    // those fields are never stored from a request.
    const auto kept = [options](Json body) {
        for (const std::string& key : options.dropped)
            body.erase(key);
        return body;
    };
    route(impl, "POST", path, [options, kept](Call& call) {
        Json stored = accept(call, kept(call.body), options.name.c_str());
        reply(call, options.insertAnswersRecord ? stored : Json {{"data", stored}});
    });
    route(impl, options.updateByPost ? "POST" : "PUT", one, [options, kept](Call& call) {
        Json* record = findIn(call.list(options.name.c_str()), call.pathId());
        if (!record)
            return fail(call, 404, "Not found.");
        // Update answers the merged record itself, unwrapped, whatever insertAnswersRecord says.
        reply(call, mergeInto(*record, kept(call.body)));
    });
    route(impl, "DELETE", one, [options](Call& call) {
        // Deleting an unknown id still answers normally; only the success form shows whether
        // anything was removed.
        const bool removed = removeFrom(call.list(options.name.c_str()), call.pathId());
        if (options.deleteAnswersSuccess)
            reply(call, Json {{"success", removed}});
        else
            reply(call, Json {{"message", "Deleted."}});
    });
}

} // namespace test
