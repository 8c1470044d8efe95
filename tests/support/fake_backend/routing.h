#pragma once

// What the route files of the fake back end share: the call a handler receives, route
// registration, the record helpers and the generic collection routes. Each area of the back end
// registers its endpoints in its own <area>_routes.cpp; registerRoutes (fake_backend_routes.cpp)
// calls them in order. Every handler runs on a server thread with the state locked.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_backend/fake_backend_impl.h"

namespace test {

// ---------------------------------------------------------------- one request

struct Call {
    const httplib::Request& req;
    httplib::Response& res;
    FakeBackend::Impl& impl;
    State& state;
    Json body = Json::object();
    qint64 userId = 0;
    qint64 storeId = 0;
    // How a paged answer to this call is malformed (Failure::Kind::RepeatedPage and after).
    Failure::Kind pageFault = Failure::Kind::None;

    qint64 pathId(int index = 1) const { return std::stoll(req.matches[index].str()); }
    bool hasQuery(const char* name) const { return req.has_param(name); }
    std::string query(const char* name) const { return req.get_param_value(name); }
    std::optional<qint64> queryInt(const char* name) const;
    std::vector<Json>& list(const char* name) { return state.collection(storeId, name); }
    std::string baseUrl() const { return "http://" + impl.host + ":" + std::to_string(impl.port); }
};

using Handler = std::function<void(Call&)>;

// Registers a handler for "GET", "POST", "PUT" or "DELETE" on a path pattern (a regular
// expression matched against the whole path; groups are read with Call::pathId). The request
// is recorded, the failure switch applied, the bearer token checked unless `needsAuth` is
// false, and the JSON or multipart body parsed into Call::body before the handler runs.
void route(FakeBackend::Impl& impl, const char* method, const std::string& pattern, Handler handler,
    bool needsAuth = true);

void reply(httplib::Response& res, int status, const Json& body);
// Compresses a JSON answer for a client that accepts brotli, at a web server's on-the-fly level
// (answer_encoding.cpp).
void compressJsonAnswer(const httplib::Request& req, httplib::Response& res);
void reply(Call& call, const Json& body, int status = 200);
void fail(Call& call, int status, const std::string& message);

// ---------------------------------------------------------------- records

// A member as text, whatever its JSON type; empty when absent or null.
std::string text(const Json& record, const char* key);
// A member as a number; 0 when absent, null or not a number.
double number(const Json& record, const char* key);
std::optional<qint64> integer(const Json& record, const char* key);

// Whether any of the keys holds the search text, without regard to case; an empty search
// matches every record.
bool matchesSearch(const Json& record, const std::string& search,
    const std::vector<std::string>& keys = {"name", "phone", "email", "barcode"});
Json* findIn(std::vector<Json>& list, qint64 id);
// Stores what the client sent as the back end would: a server id, times, the store, and no
// pending sync mark. Appends it to `collection` unless that is null.
Json accept(Call& call, Json record, const char* collection);
// Applies changes to a stored record and answers the stored form.
Json mergeInto(Json& stored, const Json& changes);
bool removeFrom(std::vector<Json>& list, qint64 id);
std::vector<Json> filtered(
    const std::vector<Json>& list, const std::function<bool(const Json&)>& keep);
// The records `keep` accepts, not copied: a long list is paged without copying every record.
std::vector<const Json*> matching(
    const std::vector<Json>& list, const std::function<bool(const Json&)>& keep);

// One page of items in the back end's envelope ("page" and `perPageKey` from the query).
Json paged(Call& call, const std::vector<Json>& items, qint64 defaultPerPage = 20,
    const char* perPageKey = "per_page");
// The same of `total` items, of which only the page's are made, by `item`.
Json paged(Call& call, qint64 total, const std::function<Json(size_t)>& item,
    qint64 defaultPerPage = 20, const char* perPageKey = "per_page");

// The day ("yyyy-MM-dd") of a "yyyy-MM-dd HH:mm:ss" text or of a "dd/MM/yyyy" text.
std::string dayOf(const std::string& dateTime);
// Whether the record's "created_at" lies within the query's "start_date" and "end_date".
bool inDateRange(Call& call, const Json& record);
// The record with its "user" beside its "user_id".
Json withUser(Call& call, Json record);

// Whether a test asked for this uploaded record to be refused (FakeBackend::refuseUploads).
bool refused(const Call& call, const Json& record);

// Registers "POST <path>": a list of records made offline under "data", each applied by its
// "sync_type" to the store's collection; answered as {"successes": [...], "errors": [...]},
// where the records a test refused (FakeBackend::refuseUploads) are errors.
void sendTempRoute(FakeBackend::Impl& impl, const std::string& path, const char* collection);

// ---------------------------------------------------------------- generic collections

// The plain list, insert, update and delete of one of a store's collections:
// GET /api/<name>, POST /api/<name>, PUT (or POST) /api/<name>/<id>, DELETE /api/<name>/<id>.
struct CollectionOptions {
    // The path below "/api/" and the name of the store's collection.
    std::string name;
    // The list answers one page of the envelope; otherwise {"data": [every record]}.
    bool paged = false;
    qint64 perPage = 50;
    // The members the "search" query looks in.
    std::vector<std::string> searchKeys = {"name", "phone", "email", "barcode"};
    // An insert answers the stored record itself; otherwise {"data": record}.
    bool insertAnswersRecord = false;
    // Updates arrive as POST (a multipart form with "_method"); otherwise as PUT.
    bool updateByPost = false;
    // A delete answers {"success": removed}; otherwise {"message": "Deleted."}.
    bool deleteAnswersSuccess = true;
    // Members the back end does not keep: dropped from what is inserted or updated.
    std::vector<std::string> dropped {};
    // Which records the list answers (every one when unset).
    std::function<bool(const Call&, const Json&)> keep {};
};

void collectionRoutes(FakeBackend::Impl& impl, const CollectionOptions& options);

// ---------------------------------------------------------------- the areas

void accountRoutes(FakeBackend::Impl& impl); // sign-in, registration, profile, staff
void storeRoutes(FakeBackend::Impl& impl); // stores, store roles, store settings
void productRoutes(FakeBackend::Impl& impl); // products, barcode look-up, stock
void customerRoutes(FakeBackend::Impl& impl);
void orderRoutes(FakeBackend::Impl& impl);
void printerRoutes(FakeBackend::Impl& impl);
void categoryRoutes(FakeBackend::Impl& impl);
// A category as the back end answers it: with its "printer" and its "products_count".
Json categoryWithDetails(Call& call, Json category);
void reportRoutes(FakeBackend::Impl& impl);
// Answers every other request like the back end answers an unknown route; registered last.
void fallbackRoutes(FakeBackend::Impl& impl);

} // namespace test
