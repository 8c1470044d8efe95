// Stores, their roles and their settings.

#include "support/fake_backend/routing.h"

namespace test {

// Registers the store routes on the fake backend; every handler reads and changes call.state,
// which all routes share, and answers through reply or fail.
void storeRoutes(FakeBackend::Impl& impl)
{
    // Lists only the stores whose member set holds the calling user, each shaped by storeFor for
    // that user, then passes the list to paged with 50.
    route(impl, "GET", "/api/stores", [](Call& call) {
        std::vector<Json> stores;
        for (const Json& store : call.state.stores) {
            const auto& members = call.state.members[integer(store, "id").value_or(0)];
            if (members.count(call.userId))
                stores.push_back(call.state.storeFor(store, call.userId));
        }
        reply(call, paged(call, stores, 50));
    });
    route(impl, "GET", R"(/api/stores/(\d+))", [](Call& call) {
        const Json* store = call.state.findStore(call.pathId());
        if (!store)
            return fail(call, 404, "Store not found.");
        reply(call, Json {{"data", call.state.storeFor(*store, call.userId)}});
    });
    // The client's id and image_upload are dropped. The uuid comes from nextId as it stands before
    // addStore, e.g. nextId 7 gives store-7. The reply looks the store up again by the id that
    // addStore returns.
    route(impl, "POST", "/api/stores", [](Call& call) {
        Json store = call.body;
        store.erase("id");
        store.erase("image_upload");
        store["uuid"] = "store-" + std::to_string(call.state.nextId);
        const qint64 id = call.state.addStore(store, call.userId);
        reply(call, Json {{"data", call.state.storeFor(*call.state.findStore(id), call.userId)}});
    });
    // Role, permissions and both currencies are taken out of the changes, so this route cannot
    // alter them; currencies change only through the setting route. sync_type is removed after the
    // merge.
    route(impl, "POST", R"(/api/stores/(\d+))", [](Call& call) {
        Json* store = call.state.findStore(call.pathId());
        if (!store)
            return fail(call, 404, "Store not found.");
        Json changes = call.body;
        for (const char* key : {"role", "permissions", "primary_currency", "secondary_currency"})
            changes.erase(key);
        mergeInto(*store, changes);
        store->erase("sync_type");
        // Answers with the store itself, not wrapped in data as the GET routes do.
        reply(call, call.state.storeFor(*store, call.userId));
    });
    // An unknown id answers with success false rather than a 404.
    route(impl, "DELETE", R"(/api/stores/(\d+))", [](Call& call) {
        const bool removed = removeFrom(call.state.stores, call.pathId());
        reply(call, Json {{"success", removed}});
    });
    // The pictures of every record, as uploaded; their addresses come in the "_url" members.
    route(
        impl, "GET", "/storage/(uploads/[0-9]+\\.png)",
        [](Call& call) {
            // matches[1] is the captured uploads/<n>.png part, which is the key into uploads.
            const auto found = call.state.uploads.find(call.req.matches[1].str());
            if (found == call.state.uploads.end())
                return fail(call, 404, "Not found.");
            call.res.set_content(found->second, "image/png");
        },
        false);
    route(impl, "GET", "/api/store-roles", [](Call& call) {
        reply(call, Json {{"data", call.state.roles}});
    });
    route(impl, "PUT", R"(/api/stores/(\d+)/setting)", [](Call& call) {
        Json* store = call.state.findStore(call.pathId());
        if (!store)
            return fail(call, 404, "Store not found.");
        // For each currency, the <key>_id field picks one from this store's own currencies. An
        // absent or unknown id sets the key to null, e.g. primary_currency_id 3 with no currency 3
        // clears primary_currency.
        auto& currencies = call.state.collection(call.pathId(), "currencies");
        for (const char* key : {"primary_currency", "secondary_currency"}) {
            const std::string idKey = std::string(key) + "_id";
            const auto id = integer(call.body, idKey.c_str());
            const Json* currency = id ? findIn(currencies, *id) : nullptr;
            (*store)[key] = currency ? *currency : Json();
        }
        // These keys change only when the body holds them; absent ones keep their values.
        for (const char* key : {"send_daily_report_at", "auto_print_receipt", "show_print_option",
                 "tax_type", "tax_name", "tax_rate", "tax_description", "bank_name",
                 "bank_account_name", "bank_account_number"}) {
            if (call.body.contains(key))
                (*store)[key] = call.body[key];
        }
        reply(call, Json {{"message", "Setting updated."}});
    });
}

} // namespace test
