// The endpoints of the fake back end. Every handler runs on a server thread with the state
// locked.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include <QString>

#include "support/fake_backend/fake_backend_impl.h"

namespace test {

namespace {

// ---------------------------------------------------------------- plumbing

struct Call {
    const httplib::Request& req;
    httplib::Response& res;
    FakeBackend::Impl& impl;
    State& state;
    Json body = Json::object();
    qint64 userId = 0;
    qint64 storeId = 0;

    qint64 pathId(int index = 1) const { return std::stoll(req.matches[index].str()); }
    bool hasQuery(const char* name) const { return req.has_param(name); }
    std::string query(const char* name) const { return req.get_param_value(name); }
    std::optional<qint64> queryInt(const char* name) const
    {
        if (!hasQuery(name))
            return std::nullopt;
        try {
            return std::stoll(query(name));
        } catch (...) {
            return std::nullopt;
        }
    }
    std::vector<Json>& list(const char* name) { return state.collection(storeId, name); }
    std::string baseUrl() const { return "http://" + impl.host + ":" + std::to_string(impl.port); }
};

using Handler = std::function<void(Call&)>;

void reply(httplib::Response& res, int status, const Json& body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void reply(Call& call, const Json& body, int status = 200)
{
    reply(call.res, status, body);
}

void fail(Call& call, int status, const std::string& message)
{
    reply(call.res, status, Json {{"message", message}});
}

std::string rawQuery(const httplib::Request& req)
{
    const auto mark = req.target.find('?');
    return mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
}

RecordedRequest record(const httplib::Request& req)
{
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.rawQuery = rawQuery(req);
    for (const auto& [name, value] : req.headers)
        r.headers.emplace_back(name, value);
    r.body = req.body;
    if (req.get_header_value("Content-Type").rfind("application/json", 0) == 0) {
        try {
            r.json = json::parse(std::string_view(req.body));
        } catch (...) { }
    }
    for (const auto& [name, file] : req.files)
        r.parts.push_back({file.name, file.content, file.filename, file.content_type});
    return r;
}

bool isIntegerKey(const std::string& key)
{
    static const std::set<std::string> keys
        = {"id", "status", "person_count", "products_count", "discount_percentage", "printer_port"};
    return keys.count(key) > 0 || (key.size() > 3 && key.compare(key.size() - 3, 3, "_id") == 0);
}

bool isBooleanKey(const std::string& key)
{
    static const std::set<std::string> keys = {"displays_on_pos", "auto_print_receipt",
        "show_print_option", "has_password", "allow_offline_usage"};
    return keys.count(key) > 0;
}

// A multipart text field as the back end would store it.
Json fieldValue(const std::string& key, const std::string& text)
{
    if (text.empty())
        return Json();
    if (isIntegerKey(key)) {
        if (auto number = json::parseWholeNumber(text))
            return *number;
    }
    if (isBooleanKey(key))
        return text == "true" || text == "1";
    return text;
}

// Puts value at the bracketed name ("data[0][name]") inside root.
void assign(Json& root, const std::string& name, Json value)
{
    std::vector<std::string> keys;
    const auto open = name.find('[');
    keys.push_back(name.substr(0, open));
    static const std::regex segment(R"(\[([^\]]*)\])");
    if (open != std::string::npos) {
        const std::string rest = name.substr(open);
        for (auto it = std::sregex_iterator(rest.begin(), rest.end(), segment);
             it != std::sregex_iterator(); ++it)
            keys.push_back((*it)[1].str());
    }
    Json* node = &root;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        const bool last = i + 1 == keys.size();
        const bool index = !key.empty() && std::all_of(key.begin(), key.end(), ::isdigit);
        if (index) {
            if (!node->is_array())
                *node = Json::array();
            const size_t at = std::stoul(key);
            while (node->size() <= at)
                node->push_back(Json::object());
            node = &(*node)[at];
        } else {
            if (!node->is_object())
                *node = Json::object();
            node = &(*node)[key];
        }
        if (last)
            *node = std::move(value);
    }
}

std::string lastKey(const std::string& name)
{
    const auto open = name.rfind('[');
    if (open == std::string::npos)
        return name;
    return name.substr(open + 1, name.size() - open - 2);
}

Json multipartBody(Call& call)
{
    Json body = Json::object();
    for (const auto& [name, file] : call.req.files) {
        const std::string key = lastKey(name);
        if (!file.filename.empty()) {
            // The picture is kept by name only; its address sits beside it as "<key>_url".
            const std::string stored = "uploads/" + std::to_string(call.state.takeId()) + ".png";
            assign(body, name, stored);
            const std::string urlName = name == key
                ? key + "_url"
                : name.substr(0, name.size() - key.size() - 1) + key + "_url]";
            assign(body, urlName, call.baseUrl() + "/storage/" + stored);
        } else {
            assign(body, name, fieldValue(key, file.content));
        }
    }
    return body;
}

// Whether the failure switch hits this request; a switch with a count turns itself off.
std::optional<Failure> takeFailure(FakeBackend::Impl& impl, const std::string& path)
{
    const Failure f = impl.failure;
    if (f.kind == Failure::Kind::None)
        return std::nullopt;
    if (!f.pathContains.empty() && path.find(f.pathContains) == std::string::npos)
        return std::nullopt;
    if (impl.failure.times > 0 && --impl.failure.times == 0)
        impl.failure = {};
    return f;
}

std::optional<qint64> tokenUser(const State& state, const httplib::Request& req)
{
    const std::string auth = req.get_header_value("Authorization");
    if (auth.rfind("Bearer ", 0) != 0)
        return std::nullopt;
    const auto token = state.tokens.find(auth.substr(7));
    if (token == state.tokens.end())
        return std::nullopt;
    return token->second;
}

void route(FakeBackend::Impl& impl, const char* method, const std::string& pattern, Handler handler,
    bool needsAuth = true)
{
    auto wrapped = [&impl, handler, needsAuth](
                       const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(impl.state.mutex);
        impl.requests.push_back(record(req));
        if (const auto f = takeFailure(impl, req.path)) {
            switch (f->kind) {
            case Failure::Kind::Unauthenticated:
                return reply(res, 401, Json {{"message", "Unauthenticated."}});
            case Failure::Kind::Validation:
                return reply(res, 422, Json {{"message", f->message}, {"errors", Json::object()}});
            case Failure::Kind::ServerError:
                res.status = 500;
                return res.set_content(
                    "<html><body><h1>Server Error</h1></body></html>", "text/html");
            case Failure::Kind::MalformedJson:
                res.status = 200;
                return res.set_content("{\"data\": [", "application/json");
            case Failure::Kind::Delay:
                impl.wake.wait_for(lock, f->delay, [&impl] { return impl.stopping; });
                break;
            case Failure::Kind::None:
                break;
            }
        }
        Call call {req, res, impl, impl.state};
        const std::optional<qint64> userId = tokenUser(impl.state, req);
        if (needsAuth && impl.state.requireAuth && !userId)
            return reply(res, 401, Json {{"message", "Unauthenticated."}});
        call.userId = userId.value_or(0);
        if (req.has_header("X-Store-ID")) {
            try {
                call.storeId = std::stoll(req.get_header_value("X-Store-ID"));
            } catch (...) {
                return reply(res, 422, Json {{"message", "The store id is invalid."}});
            }
        }
        if (req.is_multipart_form_data()) {
            call.body = multipartBody(call);
        } else if (!req.body.empty()) {
            try {
                call.body = json::parse(std::string_view(req.body));
            } catch (...) {
                return reply(res, 400, Json {{"message", "The body is not valid JSON."}});
            }
        }
        try {
            handler(call);
        } catch (const std::exception& e) {
            reply(res, 500, Json {{"message", std::string("Server error: ") + e.what()}});
        }
    };
    const std::string m = method;
    if (m == "GET")
        impl.server.Get(pattern, wrapped);
    else if (m == "POST")
        impl.server.Post(pattern, wrapped);
    else if (m == "PUT")
        impl.server.Put(pattern, wrapped);
    else
        impl.server.Delete(pattern, wrapped);
}

// ---------------------------------------------------------------- records

std::string text(const Json& record, const char* key)
{
    const auto found = record.find(key);
    if (found == record.end() || found->is_null())
        return {};
    if (found->is_string())
        return found->get<std::string>();
    return json::textForm(*found);
}

double number(const Json& record, const char* key)
{
    const auto found = record.find(key);
    if (found == record.end() || found->is_null())
        return 0;
    if (found->is_number())
        return found->get<double>();
    return json::parseDecimal(text(record, key)).value_or(0);
}

std::optional<qint64> integer(const Json& record, const char* key)
{
    const auto found = record.find(key);
    if (found == record.end() || found->is_null())
        return std::nullopt;
    if (found->is_number_integer())
        return found->get<qint64>();
    return json::parseWholeNumber(text(record, key));
}

std::string lower(std::string s)
{
    return QString::fromStdString(s).toLower().toStdString();
}

bool matchesSearch(const Json& record, const std::string& search,
    std::initializer_list<const char*> keys = {"name", "phone", "email", "barcode"})
{
    if (search.empty())
        return true;
    const std::string needle = lower(search);
    for (const char* key : keys) {
        if (lower(text(record, key)).find(needle) != std::string::npos)
            return true;
    }
    return false;
}

Json* findIn(std::vector<Json>& list, qint64 id)
{
    for (Json& record : list) {
        if (integer(record, "id") == id)
            return &record;
    }
    return nullptr;
}

// Stores what the client sent as the back end would: a server id, times, the store, and no
// pending sync mark.
Json accept(Call& call, Json record, const char* collection)
{
    record.erase("_method");
    if (!integer(record, "id"))
        record["id"] = call.state.takeId();
    if (text(record, "created_at").empty())
        record["created_at"] = currentTime();
    record["updated_at"] = currentTime();
    record["store_id"] = call.storeId;
    record["sync_type"] = nullptr;
    record.erase("image_upload");
    record.erase("avatar_upload");
    if (collection)
        call.list(collection).push_back(record);
    return record;
}

Json mergeInto(Json& stored, const Json& changes)
{
    for (const auto& [key, value] : changes.items()) {
        if (key == "_method" || key == "id" || key == "image_upload" || key == "avatar_upload")
            continue;
        stored[key] = value;
    }
    stored["updated_at"] = currentTime();
    stored["sync_type"] = nullptr;
    return stored;
}

bool removeFrom(std::vector<Json>& list, qint64 id)
{
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(),
                   [id](const Json& r) { return integer(r, "id") == id; }),
        list.end());
    return list.size() != before;
}

// One page of items in the back end's envelope.
Json paged(Call& call, const std::vector<Json>& items, qint64 defaultPerPage = 20,
    const char* perPageKey = "per_page")
{
    const qint64 perPage = std::max<qint64>(1, call.queryInt(perPageKey).value_or(defaultPerPage));
    const qint64 total = qint64(items.size());
    const qint64 lastPage = std::max<qint64>(1, (total + perPage - 1) / perPage);
    const qint64 page = std::clamp<qint64>(call.queryInt("page").value_or(1), 1, lastPage + 1);
    Json data = Json::array();
    const qint64 from = (page - 1) * perPage;
    for (qint64 i = from; i < std::min(total, from + perPage); ++i)
        data.push_back(items[size_t(i)]);
    const std::string path = call.baseUrl() + call.req.path;
    const auto pageUrl = [&](qint64 n) { return Json(path + "?page=" + std::to_string(n)); };
    Json links = {{"first", pageUrl(1)}, {"last", pageUrl(lastPage)},
        {"prev", page > 1 ? pageUrl(page - 1) : Json()},
        {"next", page < lastPage ? pageUrl(page + 1) : Json()}};
    Json meta = {{"current_page", page}, {"from", data.empty() ? Json() : Json(from + 1)},
        {"last_page", lastPage}, {"links", Json::array()}, {"path", path}, {"per_page", perPage},
        {"to", data.empty() ? Json() : Json(from + qint64(data.size()))}, {"total", total}};
    return Json {{"data", data}, {"links", links}, {"meta", meta}};
}

std::vector<Json> filtered(
    const std::vector<Json>& list, const std::function<bool(const Json&)>& keep)
{
    std::vector<Json> out;
    std::copy_if(list.begin(), list.end(), std::back_inserter(out), keep);
    return out;
}

// A date of a "yyyy-MM-dd HH:mm:ss" text, or of the same text in "dd/MM/yyyy" form.
std::string dayOf(const std::string& dateTime)
{
    if (dateTime.size() >= 10 && dateTime[2] == '/' && dateTime[5] == '/')
        return dateTime.substr(6, 4) + "-" + dateTime.substr(3, 2) + "-" + dateTime.substr(0, 2);
    return dateTime.substr(0, 10);
}

bool inDateRange(Call& call, const Json& record)
{
    const std::string day = dayOf(text(record, "created_at"));
    const std::string start = call.query("start_date");
    const std::string end = call.query("end_date");
    return (start.empty() || day >= start.substr(0, 10))
        && (end.empty() || day <= end.substr(0, 10));
}

Json withUser(Call& call, Json record)
{
    if (auto id = integer(record, "user_id")) {
        if (const Json* user = call.state.findUser(*id))
            record["user"] = call.state.publicUser(*user);
    }
    return record;
}

// ---------------------------------------------------------------- accounts and staff

void accountRoutes(FakeBackend::Impl& impl)
{
    route(
        impl, "POST", "/api/login",
        [](Call& call) {
            Json* user = call.state.findUserByEmail(text(call.body, "email"));
            if (!user || text(*user, "password") != text(call.body, "password"))
                return fail(call, 422, "These credentials do not match our records.");
            const std::string token = call.state.issueToken(integer(*user, "id").value_or(0));
            reply(call, Json {{"token", token}, {"data", call.state.publicUser(*user)}});
        },
        false);
    route(
        impl, "POST", "/api/register",
        [](Call& call) {
            const std::string email = text(call.body, "email");
            const std::string password = text(call.body, "password");
            if (text(call.body, "name").empty() || email.empty() || password.empty())
                return fail(call, 422, "The name, email and password fields are required.");
            if (password != text(call.body, "confirm_password"))
                return fail(call, 422, "The password confirmation does not match.");
            if (call.state.findUserByEmail(email))
                return fail(call, 422, "The email has already been taken.");
            Json user = {{"name", call.body["name"]}, {"email", email},
                {"phone", call.body.value("phone", Json())}, {"status", 1}};
            const qint64 id = call.state.addUser(user, password);
            reply(call,
                Json {{"token", call.state.issueToken(id)},
                    {"user", call.state.publicUser(*call.state.findUser(id))}});
        },
        false);
    route(impl, "GET", "/api/user", [](Call& call) {
        const Json* user = call.state.findUser(call.userId);
        if (!user)
            return fail(call, 401, "Unauthenticated.");
        reply(call, Json {{"data", call.state.publicUser(*user)}});
    });
    route(impl, "PUT", "/api/update-profile", [](Call& call) {
        Json* found = call.state.findUser(call.userId);
        if (!found)
            return fail(call, 401, "Unauthenticated.");
        Json& user = *found;
        for (const char* key : {"name", "email", "phone"}) {
            if (call.body.contains(key))
                user[key] = call.body[key];
        }
        reply(call, Json {{"data", call.state.publicUser(user)}});
    });
    route(impl, "POST", "/api/change-password", [](Call& call) {
        Json* found = call.state.findUser(call.userId);
        if (!found)
            return fail(call, 401, "Unauthenticated.");
        Json& user = *found;
        if (text(user, "password") != text(call.body, "current_password"))
            return fail(call, 422, "The current password is incorrect.");
        if (text(call.body, "new_password").empty()
            || text(call.body, "new_password") != text(call.body, "confirm_new_password"))
            return fail(call, 422, "The new password confirmation does not match.");
        user["password"] = text(call.body, "new_password");
        reply(call, Json {{"message", "Password changed."}});
    });
    route(impl, "POST", "/api/check-in", [](Call& call) {
        reply(call, Json {{"message", "Checked in."}});
    });
    route(impl, "POST", "/api/check-out", [](Call& call) {
        reply(call, Json {{"message", "Checked out."}});
    });
    route(impl, "GET", "/api/users", [](Call& call) {
        const auto& members = call.state.members[call.storeId];
        const bool ignoreStoreUsers = call.query("ignore_store_users") == "true";
        std::vector<Json> users;
        for (const Json& user : call.state.users) {
            if (ignoreStoreUsers && members.count(integer(user, "id").value_or(0)))
                continue;
            if (matchesSearch(user, call.query("search")))
                users.push_back(call.state.publicUser(user));
        }
        reply(call, paged(call, users));
    });
    route(impl, "GET", "/api/users/store-users", [](Call& call) {
        std::vector<Json> users;
        for (const auto& [id, role] : call.state.members[call.storeId]) {
            if (const Json* user = call.state.findUser(id))
                users.push_back(call.state.staffUser(*user, call.storeId));
        }
        reply(call, paged(call, users, 100));
    });
    route(impl, "POST", "/api/users", [](Call& call) {
        Json user = call.body;
        const std::string password = text(user, "password");
        user.erase("password");
        const qint64 id = call.state.addUser(user, password);
        call.state.members[call.storeId][id] = "sale";
        reply(call, call.state.staffUser(*call.state.findUser(id), call.storeId));
    });
    route(impl, "PUT", R"(/api/users/(\d+))", [](Call& call) {
        Json* user = call.state.findUser(call.pathId());
        if (!user)
            return fail(call, 404, "User not found.");
        Json changes = call.body;
        changes.erase("password");
        mergeInto(*user, changes);
        reply(call, call.state.staffUser(*user, call.storeId));
    });
    route(impl, "DELETE", "/api/users/remove-from-store", [](Call& call) {
        call.state.members[call.storeId].erase(integer(call.body, "user_id").value_or(0));
        reply(call, Json {{"message", "Removed."}});
    });
    route(impl, "POST", "/api/users/add-or-change-role", [](Call& call) {
        Json* user = nullptr;
        if (auto id = integer(call.body, "user_id"))
            user = call.state.findUser(*id);
        if (!user)
            user = call.state.findUserByEmail(text(call.body, "email_or_phone"));
        const auto roleId = integer(call.body, "store_role_id");
        const Json* role = nullptr;
        for (const Json& r : call.state.roles) {
            if (integer(r, "id") == roleId)
                role = &r;
        }
        if (!user || !role)
            return reply(call, Json {{"success", false}});
        call.state.members[call.storeId][integer(*user, "id").value_or(0)] = text(*role, "name");
        reply(call, Json {{"success", true}});
    });
}

// ---------------------------------------------------------------- stores

void storeRoutes(FakeBackend::Impl& impl)
{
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
    route(impl, "POST", "/api/stores", [](Call& call) {
        Json store = call.body;
        store.erase("id");
        store.erase("image_upload");
        store["uuid"] = "store-" + std::to_string(call.state.nextId);
        const qint64 id = call.state.addStore(store, call.userId);
        reply(call, Json {{"data", call.state.storeFor(*call.state.findStore(id), call.userId)}});
    });
    route(impl, "POST", R"(/api/stores/(\d+))", [](Call& call) {
        Json* store = call.state.findStore(call.pathId());
        if (!store)
            return fail(call, 404, "Store not found.");
        Json changes = call.body;
        for (const char* key : {"role", "permissions", "primary_currency", "secondary_currency"})
            changes.erase(key);
        mergeInto(*store, changes);
        store->erase("sync_type");
        reply(call, call.state.storeFor(*store, call.userId));
    });
    route(impl, "DELETE", R"(/api/stores/(\d+))", [](Call& call) {
        const bool removed = removeFrom(call.state.stores, call.pathId());
        reply(call, Json {{"success", removed}});
    });
    route(impl, "GET", "/api/store-roles", [](Call& call) {
        reply(call, Json {{"data", call.state.roles}});
    });
    route(impl, "PUT", R"(/api/stores/(\d+)/setting)", [](Call& call) {
        Json* store = call.state.findStore(call.pathId());
        if (!store)
            return fail(call, 404, "Store not found.");
        auto& currencies = call.state.collection(call.pathId(), "currencies");
        for (const char* key : {"primary_currency", "secondary_currency"}) {
            const std::string idKey = std::string(key) + "_id";
            const auto id = integer(call.body, idKey.c_str());
            const Json* currency = id ? findIn(currencies, *id) : nullptr;
            (*store)[key] = currency ? *currency : Json();
        }
        for (const char* key : {"send_daily_report_at", "auto_print_receipt", "show_print_option",
                 "tax_type", "tax_name", "tax_rate", "tax_description", "bank_name",
                 "bank_account_name", "bank_account_number"}) {
            if (call.body.contains(key))
                (*store)[key] = call.body[key];
        }
        reply(call, Json {{"message", "Setting updated."}});
    });
}

// ---------------------------------------------------------------- catalogue

Json withCategory(Call& call, Json product)
{
    if (auto id = integer(product, "category_id")) {
        if (const Json* category = findIn(call.list("categories"), *id))
            product["category"] = *category;
    }
    return product;
}

// Whether a test asked for this uploaded record to be refused.
bool refused(const Call& call, const Json& record)
{
    return call.impl.refusedUploads.count(text(record, "uuid")) > 0;
}

// Applies one uploaded record of a send-temp list; answers the stored form or null.
Json applySynced(Call& call, Json record, const char* collection)
{
    auto& list = call.list(collection);
    const std::string sync = text(record, "sync_type");
    const std::string uuid = text(record, "uuid");
    Json* existing = nullptr;
    if (auto id = integer(record, "id"))
        existing = findIn(list, *id);
    for (Json& r : list) {
        if (!existing && !uuid.empty() && text(r, "uuid") == uuid)
            existing = &r;
    }
    if (sync == "delete") {
        if (existing)
            removeFrom(list, integer(*existing, "id").value_or(0));
        record["sync_type"] = nullptr;
        record["deleted_at"] = currentTime();
        return record;
    }
    if (existing)
        return mergeInto(*existing, record);
    record.erase("id");
    return accept(call, std::move(record), collection);
}

void catalogueRoutes(FakeBackend::Impl& impl)
{
    route(impl, "GET", "/api/products", [](Call& call) {
        const auto categoryId = call.queryInt("category_id");
        const auto type = call.queryInt("product_type");
        const auto status = call.queryInt("status");
        const bool low = call.query("low_quantity") == "true" || call.query("low_quantity") == "1";
        std::vector<Json> products;
        for (const Json& p : call.list("products")) {
            if (!matchesSearch(p, call.query("search")))
                continue;
            if ((categoryId && integer(p, "category_id") != categoryId)
                || (type && integer(p, "type") != type)
                || (status && integer(p, "status") != status))
                continue;
            if (low && number(p, "quantity") > number(p, "notify_quantity"))
                continue;
            products.push_back(withCategory(call, p));
        }
        reply(call, paged(call, products));
    });
    route(impl, "GET", "/api/products/get-global-by-barcode", [](Call& call) {
        const std::string barcode = call.query("barcode");
        for (const Json& p : call.state.globalProducts) {
            if (text(p, "barcode") == barcode)
                return reply(call, Json {{"data", p}});
        }
        fail(call, 404, "Product not found.");
    });
    route(impl, "GET", R"(/api/products/(\d+))", [](Call& call) {
        const Json* product = findIn(call.list("products"), call.pathId());
        if (!product)
            return fail(call, 404, "Product not found.");
        reply(call, Json {{"data", withCategory(call, *product)}});
    });
    route(impl, "POST", "/api/products", [](Call& call) {
        reply(call, Json {{"data", withCategory(call, accept(call, call.body, "products"))}});
    });
    route(impl, "POST", "/api/products/send-temp", [](Call& call) {
        Json successes = Json::array();
        Json errors = Json::array();
        for (const Json& product : call.body.value("data", Json::array())) {
            if (refused(call, product))
                errors.push_back(product);
            else
                successes.push_back(applySynced(call, product, "products"));
        }
        reply(call, Json {{"successes", successes}, {"errors", errors}});
    });
    route(impl, "POST", R"(/api/products/(\d+))", [](Call& call) {
        Json* product = findIn(call.list("products"), call.pathId());
        if (!product)
            return fail(call, 404, "Product not found.");
        reply(call, Json {{"data", withCategory(call, mergeInto(*product, call.body))}});
    });
    route(impl, "POST", R"(/api/products/(\d+)/ingredients)", [](Call& call) {
        Json* product = findIn(call.list("products"), call.pathId());
        if (!product)
            return fail(call, 404, "Product not found.");
        Json ingredients = call.body.value("product_ingredients", Json::array());
        for (Json& line : ingredients) {
            if (!integer(line, "id"))
                line["id"] = call.state.takeId();
            line["product_id"] = call.pathId();
        }
        (*product)["product_ingredients"] = ingredients;
        reply(call, Json {{"data", *product}});
    });
    route(impl, "DELETE", R"(/api/products/(\d+))", [](Call& call) {
        removeFrom(call.list("products"), call.pathId());
        reply(call, Json {{"message", "Deleted."}});
    });
    route(impl, "GET", "/api/stocks", [](Call& call) {
        const auto productId = call.queryInt("product_id");
        std::vector<Json> stocks;
        for (const Json& s : call.list("stocks")) {
            if (productId && integer(s, "product_id") != productId)
                continue;
            if (!matchesSearch(s, call.query("search"), {"note", "operation"}))
                continue;
            stocks.push_back(withUser(call, s));
        }
        std::reverse(stocks.begin(), stocks.end());
        reply(call, paged(call, stocks));
    });
    route(impl, "POST", "/api/stock-adjustment", [](Call& call) {
        for (const Json& line : call.body.value("items", Json::array())) {
            Json stock = line;
            stock["id"] = call.state.takeId();
            stock["supplier_id"] = call.body.value("supplier_id", Json());
            stock["user_id"] = call.userId;
            stock["created_at"] = currentTime();
            const double quantity = number(line, "quantity");
            const bool adds = text(line, "operation") == "add";
            stock["total_cost"] = quantity * number(line, "cost");
            if (auto id = integer(line, "product_id")) {
                if (Json* product = findIn(call.list("products"), *id)) {
                    stock["product"] = *product;
                    (*product)["quantity"]
                        = number(*product, "quantity") + (adds ? quantity : -quantity);
                }
            }
            if (auto id = integer(line, "ingredient_id")) {
                if (Json* ingredient = findIn(call.list("ingredients"), *id)) {
                    stock["ingredient"] = *ingredient;
                    (*ingredient)["quantity"]
                        = number(*ingredient, "quantity") + (adds ? quantity : -quantity);
                }
            }
            call.list("stocks").push_back(stock);
        }
        reply(call, Json {{"success", true}});
    });
}

// ---------------------------------------------------------------- customers

void customerRoutes(FakeBackend::Impl& impl)
{
    route(impl, "GET", "/api/customers", [](Call& call) {
        reply(call, paged(call, filtered(call.list("customers"), [&](const Json& c) {
            return matchesSearch(c, call.query("search"));
        })));
    });
    route(impl, "POST", "/api/customers", [](Call& call) {
        reply(call, Json {{"data", accept(call, call.body, "customers")}});
    });
    route(impl, "POST", "/api/customers/send-temp", [](Call& call) {
        Json successes = Json::array();
        Json errors = Json::array();
        for (const Json& customer : call.body.value("data", Json::array())) {
            if (refused(call, customer))
                errors.push_back(customer);
            else
                successes.push_back(applySynced(call, customer, "customers"));
        }
        reply(call, Json {{"successes", successes}, {"errors", errors}});
    });
    route(impl, "POST", R"(/api/customers/(\d+))", [](Call& call) {
        Json* customer = findIn(call.list("customers"), call.pathId());
        if (!customer)
            return fail(call, 404, "Customer not found.");
        reply(call, mergeInto(*customer, call.body));
    });
    route(impl, "DELETE", R"(/api/customers/(\d+))", [](Call& call) {
        removeFrom(call.list("customers"), call.pathId());
        reply(call, Json {{"message", "Deleted."}});
    });
}

// ---------------------------------------------------------------- orders

Json storeOrder(Call& call, Json order)
{
    order.erase("id");
    const qint64 id = call.state.takeId();
    order["id"] = id;
    int count = int(call.list("orders").size()) + 1;
    char number[32];
    std::snprintf(number, sizeof(number), "%06d", count);
    order["order_number"] = number;
    order["waiting_number"] = (count - 1) % 99 + 1;
    if (text(order, "status").empty())
        order["status"] = "P";
    if (!integer(order, "user_id"))
        order["user_id"] = call.userId;
    if (order.contains("items") && order["items"].is_array()) {
        for (Json& item : order["items"]) {
            item["id"] = call.state.takeId();
            item["order_id"] = id;
        }
    }
    if (order.contains("payments") && order["payments"].is_array()) {
        for (Json& payment : order["payments"]) {
            payment["id"] = call.state.takeId();
            payment["order_id"] = id;
        }
    }
    if (auto customerId = integer(order, "customer_id")) {
        if (const Json* customer = findIn(call.list("customers"), *customerId))
            order["customer"] = *customer;
    }
    if (auto tableId = integer(order, "table_id")) {
        if (const Json* table = findIn(call.list("tables"), *tableId))
            order["table"] = *table;
    }
    order = withUser(call, accept(call, std::move(order), nullptr));
    order["store_id"] = call.storeId;
    call.list("orders").push_back(order);
    return order;
}

// A saved order posted again (billed or paid later) is the same order with its changes: it
// keeps its id and numbers; new lines and payments get ids of their own.
Json restoreOrder(Call& call, Json& stored, Json order)
{
    for (const char* key : {"id", "order_number", "waiting_number", "created_at"})
        order[key] = stored[key];
    for (const char* list : {"items", "payments"}) {
        if (!order.contains(list) || !order[list].is_array())
            continue;
        for (Json& entry : order[list]) {
            if (!integer(entry, "id"))
                entry["id"] = call.state.takeId();
            entry["order_id"] = stored["id"];
        }
    }
    if (!integer(order, "user_id"))
        order["user_id"] = stored["user_id"];
    stored = withUser(call, accept(call, std::move(order), nullptr));
    stored["store_id"] = call.storeId;
    return stored;
}

// "status" holds one code or several joined by commas ("P,K,B").
bool hasStatus(const std::string& wanted, const std::string& status)
{
    std::size_t start = 0;
    while (start <= wanted.size()) {
        const std::size_t end = std::min(wanted.find(',', start), wanted.size());
        if (wanted.compare(start, end - start, status) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool unpaid(const Json& order)
{
    return number(order, "received_amount") + 1e-9 < number(order, "total");
}

void orderRoutes(FakeBackend::Impl& impl)
{
    route(impl, "GET", "/api/orders", [](Call& call) {
        const auto customerId = call.queryInt("customer_id");
        const auto userId = call.queryInt("user_id");
        const std::string status = call.query("status");
        const bool onlyUnpaid = call.query("unpaid") == "true" || call.query("unpaid") == "1";
        std::vector<Json> orders = filtered(call.list("orders"), [&](const Json& o) {
            return matchesSearch(o, call.query("search"), {"order_number", "title", "note"})
                && (!customerId || integer(o, "customer_id") == customerId)
                && (!userId || integer(o, "user_id") == userId)
                && (status.empty() || hasStatus(status, text(o, "status")))
                && (!onlyUnpaid || unpaid(o)) && inDateRange(call, o);
        });
        if (call.query("order_dir") != "asc")
            std::reverse(orders.begin(), orders.end());
        Json answer = paged(call, orders, 20, "items_per_page");
        double sums[4] = {0, 0, 0, 0};
        for (const Json& o : answer["data"]) {
            sums[0] += number(o, "subtotal");
            sums[1] += number(o, "discount");
            sums[2] += number(o, "total");
            sums[3] += number(o, "received_amount");
        }
        double all = 0;
        double allUnpaid = 0;
        for (const Json& o : orders) {
            all += number(o, "total");
            allUnpaid += std::max(0.0, number(o, "total") - number(o, "received_amount"));
        }
        answer["subtotal"] = sums[0];
        answer["discount"] = sums[1];
        answer["total"] = sums[2];
        answer["received_amount"] = sums[3];
        answer["orders_total_all"] = all;
        answer["orders_total_unpaid"] = allUnpaid;
        answer["orders_count_all"] = qint64(orders.size());
        reply(call, answer);
    });
    route(impl, "POST", "/api/orders", [](Call& call) {
        if (const auto id = integer(call.body, "id")) {
            if (Json* stored = findIn(call.list("orders"), *id))
                return reply(call, Json {{"data", restoreOrder(call, *stored, call.body)}});
        }
        reply(call, Json {{"data", storeOrder(call, call.body)}});
    });
    route(impl, "POST", "/api/orders/send-temp", [](Call& call) {
        Json successes = Json::array();
        Json errors = Json::array();
        for (const Json& order : call.body.value("data", Json::array())) {
            if (refused(call, order)) {
                errors.push_back(order);
                continue;
            }
            const std::string uuid = text(order, "uuid");
            const Json* existing = nullptr;
            for (const Json& o : call.list("orders")) {
                if (!uuid.empty() && text(o, "uuid") == uuid)
                    existing = &o;
            }
            successes.push_back(existing ? *existing : storeOrder(call, order));
        }
        reply(call, Json {{"successes", successes}, {"errors", errors}});
    });
    route(impl, "POST", R"(/api/orders/(\d+)/payments)", [](Call& call) {
        Json* order = findIn(call.list("orders"), call.pathId());
        if (!order)
            return fail(call, 404, "Order not found.");
        Json payment = call.body;
        payment["id"] = call.state.takeId();
        payment["order_id"] = call.pathId();
        payment["created_at"] = currentTime();
        if (!(*order)["payments"].is_array())
            (*order)["payments"] = Json::array();
        (*order)["payments"].push_back(payment);
        (*order)["received_amount"] = number(*order, "received_amount") + number(payment, "amount");
        if (!unpaid(*order))
            (*order)["status"] = "A";
        reply(call, Json {{"data", payment}});
    });
    route(impl, "POST", R"(/api/orders/(\d+)/cooking-update)", [](Call& call) {
        Json* order = findIn(call.list("orders"), call.pathId());
        if (!order)
            return fail(call, 404, "Order not found.");
        if (!text(call.body, "status").empty())
            (*order)["status"] = call.body["status"];
        // "items" maps each line id to its new kitchen quantities.
        const Json changes = call.body.value("items", Json::object());
        if (changes.is_object() && (*order)["items"].is_array()) {
            for (Json& item : (*order)["items"]) {
                const auto change = changes.find(text(item, "id"));
                if (change == changes.end() || !change->is_object())
                    continue;
                for (const char* key : {"completed_quantity", "delivered_quantity"}) {
                    if (change->contains(key) && !(*change)[key].is_null())
                        item[key] = (*change)[key];
                }
            }
        }
        reply(call, Json {{"data", *order}});
    });
    route(impl, "DELETE", R"(/api/orders/(\d+))", [](Call& call) {
        removeFrom(call.list("orders"), call.pathId());
        reply(call, Json {{"message", "Deleted."}});
    });
}

// ---------------------------------------------------------------- simple lists

// Registers list, insert, update and delete of a store's collection. `insertWhole` and
// `updateWhole` say whether the answer is the record itself or {"data": record}.
void simpleRoutes(FakeBackend::Impl& impl, const std::string& name, bool paging, bool insertWhole,
    bool updateByPost, bool deleteAnswersSuccess)
{
    const std::string path = "/api/" + name;
    const std::string one = path + R"(/(\d+))";
    const std::string collection = name;
    route(impl, "GET", path, [collection, paging](Call& call) {
        std::vector<Json> items = filtered(call.list(collection.c_str()),
            [&](const Json& r) { return matchesSearch(r, call.query("search")); });
        if (paging)
            reply(call, paged(call, items, 50));
        else
            reply(call, Json {{"data", items}});
    });
    route(impl, "POST", path, [collection, insertWhole](Call& call) {
        Json stored = accept(call, call.body, collection.c_str());
        reply(call, insertWhole ? stored : Json {{"data", stored}});
    });
    const auto update = [collection](Call& call) {
        Json* record = findIn(call.list(collection.c_str()), call.pathId());
        if (!record)
            return fail(call, 404, "Not found.");
        reply(call, mergeInto(*record, call.body));
    };
    route(impl, updateByPost ? "POST" : "PUT", one, update);
    route(impl, "DELETE", one, [collection, deleteAnswersSuccess](Call& call) {
        const bool removed = removeFrom(call.list(collection.c_str()), call.pathId());
        if (deleteAnswersSuccess)
            reply(call, Json {{"success", removed}});
        else
            reply(call, Json {{"message", "Deleted."}});
    });
}

// ---------------------------------------------------------------- reports

struct Group {
    double total = 0;
    double unpaid = 0;
    double profit = 0;
    qint64 count = 0;
};

double orderProfit(Call& call, const Json& order)
{
    double cost = 0;
    if (order.contains("items") && order["items"].is_array()) {
        for (const Json& item : order["items"]) {
            double unitCost = 0;
            if (auto id = integer(item, "product_id")) {
                if (const Json* product = findIn(call.list("products"), *id))
                    unitCost = number(*product, "cost");
            }
            cost += unitCost * number(item, "quantity");
        }
    }
    return number(order, "total") - cost;
}

std::vector<Json> reportOrders(Call& call)
{
    const auto customerId = call.queryInt("customer_id");
    const auto userId = call.queryInt("user_id");
    return filtered(call.list("orders"), [&](const Json& o) {
        return inDateRange(call, o) && text(o, "status") != "C"
            && (!customerId || integer(o, "customer_id") == customerId)
            && (!userId || integer(o, "user_id") == userId);
    });
}

template <class Key>
std::map<Key, Group> groupOrders(
    Call& call, const std::vector<Json>& orders, const std::function<Key(const Json&)>& keyOf)
{
    std::map<Key, Group> groups;
    for (const Json& o : orders) {
        Group& g = groups[keyOf(o)];
        g.total += number(o, "total");
        g.unpaid += std::max(0.0, number(o, "total") - number(o, "received_amount"));
        g.profit += orderProfit(call, o);
        g.count += 1;
    }
    return groups;
}

Json customerRow(Call& call, qint64 id, const Group& g, bool unpaidOnly)
{
    Json row = {{"customer_id", id}};
    if (!unpaidOnly)
        row["orders_total"] = g.total;
    row["orders_total_unpaid"] = g.unpaid;
    row["orders_count"] = g.count;
    const Json* customer = findIn(call.list("customers"), id);
    row["customer"] = customer ? *customer : Json();
    return row;
}

Json userRow(Call& call, qint64 id, const Group& g)
{
    const Json* user = call.state.findUser(id);
    return Json {{"user_id", id}, {"orders_total", g.total}, {"profit", g.profit},
        {"orders_total_unpaid", g.unpaid}, {"orders_count", g.count},
        {"user", user ? call.state.publicUser(*user) : Json()}};
}

Json dateRow(const std::string& day, const Group& g)
{
    return Json {{"profit", g.profit}, {"customer_id", nullptr}, {"orders_total", g.total},
        {"orders_total_unpaid", g.unpaid}, {"orders_count", g.count}, {"date", day}};
}

void addTotals(Json& answer, const std::vector<Json>& orders, bool withTotal)
{
    double total = 0;
    double unpaidTotal = 0;
    for (const Json& o : orders) {
        total += number(o, "total");
        unpaidTotal += std::max(0.0, number(o, "total") - number(o, "received_amount"));
    }
    if (withTotal)
        answer["orders_total"] = total;
    answer["orders_total_unpaid"] = unpaidTotal;
    answer["orders_count"] = std::to_string(orders.size());
}

Json stockReport(Call& call, bool ingredients)
{
    std::map<std::string, Json> rows;
    for (const Json& s : call.list("stocks")) {
        if (!inDateRange(call, s))
            continue;
        const bool isIngredient = integer(s, "ingredient_id").has_value();
        if (isIngredient != ingredients)
            continue;
        const std::string name = ingredients ? text(s.value("ingredient", Json::object()), "name")
                                             : text(s.value("product", Json::object()), "name");
        if (!matchesSearch(Json {{"name", name}}, call.query("search")))
            continue;
        const std::string variant = text(s.value("variant", Json::object()), "name");
        const std::string key = name + "|" + variant + "|" + text(s, "operation");
        Json& row = rows[key];
        if (row.is_null())
            row = Json {{"total_quantity", 0.0}, {"total_cost", 0.0},
                {"product_name", ingredients ? Json() : Json(name)},
                {"variant_name", variant.empty() ? Json() : Json(variant)},
                {"ingredient_name", ingredients ? Json(name) : Json()},
                {"operation", text(s, "operation")}};
        row["total_quantity"] = row["total_quantity"].get<double>() + number(s, "quantity");
        row["total_cost"] = row["total_cost"].get<double>() + number(s, "total_cost");
    }
    std::vector<Json> list;
    for (auto& [key, row] : rows)
        list.push_back(row);
    return paged(call, list);
}

void reportRoutes(FakeBackend::Impl& impl)
{
    route(impl, "GET", "/api/report/sale", [](Call& call) {
        const std::vector<Json> orders = reportOrders(call);
        double profit = 0;
        std::map<std::optional<qint64>, std::pair<std::string, double>> methods;
        std::map<qint64, std::pair<Json, double>> products;
        for (const Json& o : orders) {
            profit += orderProfit(call, o);
            for (const Json& p : o.value("payments", Json::array())) {
                auto& m = methods[integer(p, "payment_method_id")];
                m.first = p.contains("payment_method") && p["payment_method"].is_object()
                    ? text(p["payment_method"], "title")
                    : "CASH";
                m.second += number(p, "amount");
            }
            for (const Json& item : o.value("items", Json::array())) {
                auto& entry = products[integer(item, "product_id").value_or(0)];
                entry.first = item;
                entry.second += number(item, "quantity");
            }
        }
        Json answer = {{"profit", profit}};
        Json methodRows = Json::array();
        for (const auto& [id, m] : methods)
            methodRows.push_back(Json {{"total_payment", m.second},
                {"payment_method_id", id ? Json(*id) : Json()}, {"title", m.first}});
        answer["payment_methods"] = methodRows;
        Json users = Json::array();
        for (const auto& [id, g] : groupOrders<qint64>(
                 call, orders, [](const Json& o) { return integer(o, "user_id").value_or(0); }))
            users.push_back(userRow(call, id, g));
        answer["users"] = users;
        Json customers = Json::array();
        for (const auto& [id, g] : groupOrders<qint64>(call, orders,
                 [](const Json& o) { return integer(o, "customer_id").value_or(0); })) {
            if (id)
                customers.push_back(customerRow(call, id, g, false));
        }
        answer["customers"] = customers;
        Json dates = Json::array();
        for (const auto& [day, g] : groupOrders<std::string>(
                 call, orders, [](const Json& o) { return dayOf(text(o, "created_at")); }))
            dates.push_back(dateRow(day, g));
        answer["dates"] = dates;
        Json productRows = Json::array();
        for (const auto& [id, entry] : products) {
            const Json* product = findIn(call.list("products"), id);
            productRows.push_back(Json {{"name", text(entry.first, "name")}, {"product_id", id},
                {"total_quantity", entry.second}, {"product", product ? *product : Json()}});
        }
        answer["products"] = productRows;
        reply(call, answer);
    });
    const auto customersReport = [](bool unpaidOnly) {
        return [unpaidOnly](Call& call) {
            std::vector<Json> orders = filtered(reportOrders(call),
                [](const Json& o) { return integer(o, "customer_id").has_value(); });
            const bool onlyUnpaid = unpaidOnly || call.query("unpaid") == "true";
            std::vector<Json> rows;
            for (const auto& [id, g] : groupOrders<qint64>(call, orders,
                     [](const Json& o) { return integer(o, "customer_id").value_or(0); })) {
                if (onlyUnpaid && g.unpaid <= 0)
                    continue;
                const Json row = customerRow(call, id, g, unpaidOnly);
                if (matchesSearch(row.value("customer", Json::object()), call.query("search")))
                    rows.push_back(row);
            }
            Json answer = paged(call, rows);
            addTotals(answer, orders, !unpaidOnly);
            reply(call, answer);
        };
    };
    route(impl, "GET", "/api/report/by-customers", customersReport(false));
    route(impl, "GET", "/api/report/by-customers-unpaid", customersReport(true));
    route(impl, "GET", "/api/report/by-dates", [](Call& call) {
        const std::vector<Json> orders = reportOrders(call);
        std::vector<Json> rows;
        for (const auto& [day, g] : groupOrders<std::string>(
                 call, orders, [](const Json& o) { return dayOf(text(o, "created_at")); }))
            rows.push_back(dateRow(day, g));
        std::reverse(rows.begin(), rows.end());
        Json answer = paged(call, rows);
        addTotals(answer, orders, true);
        reply(call, answer);
    });
    route(impl, "GET", "/api/report/by-users", [](Call& call) {
        const std::vector<Json> orders = reportOrders(call);
        std::vector<Json> rows;
        for (const auto& [id, g] : groupOrders<qint64>(
                 call, orders, [](const Json& o) { return integer(o, "user_id").value_or(0); }))
            rows.push_back(userRow(call, id, g));
        Json answer = paged(call, rows);
        addTotals(answer, orders, true);
        reply(call, answer);
    });
    route(impl, "GET", "/api/report/stock-products",
        [](Call& call) { reply(call, stockReport(call, false)); });
    route(impl, "GET", "/api/report/stock-ingredients",
        [](Call& call) { reply(call, stockReport(call, true)); });
}

} // namespace

void registerRoutes(FakeBackend::Impl& impl)
{
    accountRoutes(impl);
    storeRoutes(impl);
    catalogueRoutes(impl);
    customerRoutes(impl);
    orderRoutes(impl);
    simpleRoutes(impl, "categories", false, false, false, true);
    simpleRoutes(impl, "currencies", false, true, false, true);
    simpleRoutes(impl, "tables", true, false, false, true);
    simpleRoutes(impl, "ingredients", true, false, true, true);
    simpleRoutes(impl, "suppliers", true, false, false, true);
    route(impl, "GET", "/api/printers", [](Call& call) {
        reply(call, Json {{"data", call.list("printers")}});
    });
    reportRoutes(impl);
    // Anything else is recorded too, and answered like the back end answers an unknown route.
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
        route(
            impl, method, "/.*", [](Call& call) { fail(call, 404, "Not found."); }, false);
    }
    impl.server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            reply(res, res.status, Json {{"message", "Not found."}});
    });
}

} // namespace test
