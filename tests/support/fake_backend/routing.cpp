// Request plumbing of the fake back end: recording, the failure switch, the bearer token and
// the body of every request before its handler runs.

#include "support/fake_backend/routing.h"

#include <algorithm>
#include <regex>
#include <set>

#include <QString>

namespace test {

namespace {

// Wires every route of the fake back end through one wrapper that holds the state mutex. The
// wrapper records the request, applies the failure switch, checks the bearer token and
// "X-Store-ID", and parses a JSON or multipart body into Call before the handler runs. Afterwards
// the answer may be spoiled, rewritten by the test, and held at a gate, and it is then compressed
// outside the lock. Multipart forms become nested JSON by their bracketed field names, and
// uploaded files are kept in the state's uploads, replaced in the body by a stored name and its
// URL. fallbackRoutes answers every unmatched request with 404.
std::string rawQuery(const httplib::Request& req)
{
    const auto mark = req.target.find('?');
    return mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
}

RecordedRequest record(const httplib::Request& req)
{
    // The JSON form is parsed only for a JSON content type. A body that fails to parse leaves it
    // unset instead of failing the request.
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.rawQuery = rawQuery(req);
    for (const auto& [name, value] : req.headers)
        r.headers.emplace_back(name, value);
    r.body = req.body;
    // rfind at position 0 is a prefix test, so "application/json; charset=utf-8" counts too.
    if (req.get_header_value("Content-Type").rfind("application/json", 0) == 0) {
        try {
            r.json = json::parse(std::string_view(req.body));
        } catch (...) { }
    }
    // Text fields of a multipart form are kept as parts too, with an empty file name.
    for (const auto& [name, file] : req.files)
        r.parts.push_back({file.name, file.content, file.filename, file.content_type});
    return r;
}

bool isIntegerKey(const std::string& key)
{
    static const std::set<std::string> keys
        = {"id", "status", "person_count", "products_count", "discount_percentage", "printer_port"};
    // The size check keeps a bare "_id" out. "category_id" counts, and "id" counts only through
    // the set.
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
    // An empty field becomes null before any type is tried, so an empty integer field is null, not
    // 0.
    if (text.empty())
        return Json();
    if (isIntegerKey(key)) {
        // Text that is not a whole number stays text: "12" under "category_id" is 12, but "abc"
        // stays "abc".
        if (auto number = json::parseWholeNumber(text))
            return *number;
    }
    // Anything but "true" or "1" is false.
    if (isBooleanKey(key))
        return text == "true" || text == "1";
    return text;
}

// Puts value at the bracketed name ("data[0][name]") inside root.
void assign(Json& root, const std::string& name, Json value)
{
    // "data[0][name]" splits into keys "data", "0" and "name", so the value lands at
    // root["data"][0]["name"].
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
        // An all-digit segment is an array index. An empty segment "[]" becomes the object key "".
        const bool index = !key.empty() && std::all_of(key.begin(), key.end(), ::isdigit);
        if (index) {
            // A node of the other type is replaced, and whatever it held is lost.
            if (!node->is_array())
                *node = Json::array();
            const size_t at = std::stoul(key);
            // Pads with empty objects, so index 2 on an empty array makes three entries.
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

// "data[0][image]" gives "image". Dropping the last character removes the closing bracket, so the
// name must end in ']'.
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
    // Text fields first: a picture's "<key>_url" is then never overwritten by an empty text
    // field of the same name.
    for (const auto& [name, file] : call.req.files) {
        // An empty file name marks a text field.
        if (file.filename.empty())
            assign(body, name, fieldValue(lastKey(name), file.content));
    }
    for (const auto& [name, file] : call.req.files) {
        if (file.filename.empty())
            continue;
        const std::string key = lastKey(name);
        // The picture is kept under a name; its address sits beside it as "<key>_url".
        const std::string stored = "uploads/" + std::to_string(call.state.takeId()) + ".png";
        call.state.uploads[stored] = file.content;
        assign(body, name, stored);
        // "image" gets "image_url", and "data[0][image]" gets "data[0][image_url]".
        const std::string urlName = name == key
            ? key + "_url"
            : name.substr(0, name.size() - key.size() - 1) + key + "_url]";
        assign(body, urlName, call.baseUrl() + "/storage/" + stored);
    }
    return body;
}

// Whether the failure switch hits this request; a switch with a count turns itself off.
std::optional<Failure> takeFailure(FakeBackend::Impl& impl, const std::string& path)
{
    // The copy is taken before the count drops, so the request that turns the switch off is still
    // hit.
    const Failure f = impl.failure;
    if (f.kind == Failure::Kind::None)
        return std::nullopt;
    // An empty pathContains hits every path. It is matched against the path without its query.
    if (!f.pathContains.empty() && path.find(f.pathContains) == std::string::npos)
        return std::nullopt;
    // A count of 0 or less never runs out. With times 2, the first hit leaves 1, and the second
    // reaches 0 and clears the switch.
    if (impl.failure.times > 0 && --impl.failure.times == 0)
        impl.failure = {};
    return f;
}

// The header must begin with "Bearer ". The rest, from character 7, is looked up in the state's
// tokens to give the signed-in user id.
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

// Holds the worked-out answer (or, `beforeWorking`, the request) while a closed gate of that
// kind matches the request.
void waitAtGate(FakeBackend::Impl& impl, std::unique_lock<std::mutex>& lock,
    const httplib::Request& req, bool beforeWorking = false)
{
    // Only the first matching gate holds the request. A gate at 0 remaining is spent, and a
    // negative count holds every match. wait releases the state mutex, so other requests and the
    // test run meanwhile, until the gate opens or the server stops.
    for (auto& [id, gate] : impl.gates) {
        // The target is the path with its query: a gate can hold one search's answer.
        if (gate.open || gate.remaining == 0 || gate.beforeWorking != beforeWorking
            || gate.method != req.method || req.target.find(gate.pathContains) == std::string::npos)
            continue;
        if (gate.remaining > 0)
            --gate.remaining;
        ++gate.waiting;
        impl.wake.wait(lock, [&impl, &gate] { return gate.open || impl.stopping; });
        --gate.waiting;
        return;
    }
}

// The answer as worked out, made unreadable as the fault asks. Its type names a character set,
// so neither compressJsonAnswer nor httplib encodes it again.
void spoilBody(httplib::Response& res, Failure::Kind fault)
{
    if (fault == Failure::Kind::HtmlPage) {
        res.status = 200;
        res.set_content("<html><body><h1>Welcome</h1><p>Sign in to the network.</p></body></html>",
            "text/html");
        return;
    }
    if (fault == Failure::Kind::EmptyCreated) {
        res.status = 201;
        res.set_content("", "application/json");
        return;
    }
    if (fault == Failure::Kind::NullData || fault == Failure::Kind::TextId) {
        Json body;
        // An answer that is not JSON is left as the handler made it.
        try {
            body = json::parse(std::string_view(res.body));
        } catch (...) {
            return;
        }
        if (fault == Failure::Kind::NullData)
            body["data"] = nullptr;
        else if (body.contains("data") && body["data"].is_object() && body["data"].contains("id"))
            body["data"]["id"] = json::dump(body["data"]["id"]).toStdString();
        res.set_content(json::dump(body).toStdString(), "application/json");
        return;
    }
    if (fault == Failure::Kind::TruncatedJson) {
        // Keeps the first half of the bytes.
        res.set_content(res.body.substr(0, res.body.size() / 2), "application/json; charset=utf-8");
        return;
    }
    static const std::string gzipHeader("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    // These two kinds replace the answer with a gzip header followed by no deflate data. Any other
    // kind that reaches this point keeps its readable body but is labelled gzip.
    const bool corrupt
        = fault == Failure::Kind::CorruptGzip || fault == Failure::Kind::ClosedBeforeForwarding;
    const std::string body = corrupt ? gzipHeader + "no deflate data here" : res.body;
    res.set_content(body, "application/json; charset=utf-8");
    res.set_header("Content-Encoding", "gzip");
}

// The answer as the test's rewrite makes it, for a request it names.
void rewriteAnswer(FakeBackend::Impl& impl, const httplib::Request& req, httplib::Response& res)
{
    const AnswerRewrite& rewrite = impl.rewrite;
    // Applies only when a rewrite is set and both the method and the target text match.
    if (!rewrite.rewrite || rewrite.method != req.method
        || req.target.find(rewrite.pathContains) == std::string::npos)
        return;
    Json body;
    try {
        body = json::parse(std::string_view(res.body));
    } catch (...) {
        return;
    }
    // The answer is relabelled as plain application/json after the test edits it.
    rewrite.rewrite(body);
    res.set_content(json::dump(body).toStdString(), "application/json");
}

} // namespace

std::optional<qint64> Call::queryInt(const char* name) const
{
    if (!hasQuery(name))
        return std::nullopt;
    try {
        // stoll reads leading digits, so "12abc" gives 12. Text with no leading number gives
        // nullopt.
        return std::stoll(query(name));
    } catch (...) {
        return std::nullopt;
    }
}

void reply(httplib::Response& res, int status, const Json& body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void reply(Call& call, const Json& body, int status)
{
    reply(call.res, status, body);
}

void fail(Call& call, int status, const std::string& message)
{
    reply(call.res, status, Json {{"message", message}});
}

void route(FakeBackend::Impl& impl, const char* method, const std::string& pattern, Handler handler,
    bool needsAuth)
{
    // Runs with the state mutex already locked by the wrapper below. The lock is passed in so that
    // waits can release it.
    auto answer = [&impl, handler, needsAuth](const httplib::Request& req, httplib::Response& res,
                      std::unique_lock<std::mutex>& lock) {
        // Recorded first, so requests answered by the switch or refused for a missing token are
        // still visible to the test.
        impl.requests.push_back(record(req));
        Failure::Kind pageFault = Failure::Kind::None;
        Failure::Kind bodyFault = Failure::Kind::None;
        // The switch is applied before the token check.
        if (const auto f = takeFailure(impl, req.path)) {
            switch (f->kind) {
            case Failure::Kind::Unauthenticated:
                // These failures answer at once, so the handler never runs and the state is
                // untouched.
                return reply(res, 401, Json {{"message", "Unauthenticated."}});
            case Failure::Kind::Validation:
                return reply(res, 422, Json {{"message", f->message}, {"errors", Json::object()}});
            case Failure::Kind::ServerError:
                res.status = f->status;
                return res.set_content(
                    "<html><body><h1>Server Error</h1></body></html>", "text/html");
            case Failure::Kind::Redirect:
                res.status = 302;
                // Without a set location, the redirect points at another local address on the next
                // port, with the same target.
                res.set_header("Location",
                    f->location.empty()
                        ? "http://127.0.0.2:" + std::to_string(impl.port + 1) + req.target
                        : f->location);
                return res.set_content("<html><body>Found</body></html>", "text/html");
            case Failure::Kind::MalformedJson:
                res.status = 200;
                return res.set_content("{\"data\": [", "application/json");
            case Failure::Kind::Delay:
                // The delay releases the lock and ends early when the server stops. The request
                // then goes on normally.
                impl.wake.wait_for(lock, f->delay, [&impl] { return impl.stopping; });
                break;
            case Failure::Kind::RepeatedPage:
            case Failure::Kind::EndlessPages:
            case Failure::Kind::ShiftedPages:
            case Failure::Kind::ShortPages:
                // Page faults are carried on the Call for paged to act on.
                pageFault = f->kind;
                break;
            case Failure::Kind::CorruptGzip:
            case Failure::Kind::MislabelledEncoding:
            case Failure::Kind::TruncatedJson:
            case Failure::Kind::HtmlPage:
            case Failure::Kind::NullData:
            case Failure::Kind::EmptyCreated:
            case Failure::Kind::TextId:
            case Failure::Kind::ClosedBeforeForwarding:
                // Body faults are applied only after the handler has answered.
                bodyFault = f->kind;
                break;
            case Failure::Kind::None:
                break;
            }
        }
        Call call {req, res, impl, impl.state};
        call.pageFault = pageFault;
        const std::optional<qint64> userId = tokenUser(impl.state, req);
        // With requireAuth off, any request goes through, and userId stays 0 when there is no
        // valid token.
        if (needsAuth && impl.state.requireAuth && !userId)
            return reply(res, 401, Json {{"message", "Unauthenticated."}});
        call.userId = userId.value_or(0);
        if (req.has_header("X-Store-ID")) {
            try {
                // An absent header leaves store 0, while a present but unreadable one answers 422.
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
            // The handler is skipped, so nothing in the state changes, yet the answer is still
            // spoiled below.
            if (bodyFault == Failure::Kind::ClosedBeforeForwarding)
                res.status = 200;
            else
                handler(call);
        } catch (const std::exception& e) {
            // An exception from the handler answers 500. The body fault is still applied
            // afterwards.
            reply(res, 500, Json {{"message", std::string("Server error: ") + e.what()}});
        }
        if (bodyFault != Failure::Kind::None)
            spoilBody(res, bodyFault);
    };
    auto wrapped = [&impl, answer](const httplib::Request& req, httplib::Response& res) {
        // The lock covers everything but compression. answering counts the requests in progress.
        std::unique_lock lock(impl.state.mutex);
        ++impl.answering;
        waitAtGate(impl, lock, req, true);
        answer(req, res, lock);
        rewriteAnswer(impl, req, res);
        waitAtGate(impl, lock, req);
        // Compression runs unlocked, and the lock is taken back before the count drops.
        lock.unlock();
        compressJsonAnswer(req, res);
        lock.lock();
        --impl.answering;
    };
    // Any method other than GET, POST or PUT is registered as DELETE.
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

void fallbackRoutes(FakeBackend::Impl& impl)
{
    // "/.*" without needsAuth answers 404 even without a token. These requests are still recorded,
    // and the failure switch still applies to them.
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
        route(
            impl, method, "/.*", [](Call& call) { fail(call, 404, "Not found."); }, false);
    }
    impl.server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // A body a handler already set is kept, and only an empty one gets the JSON message.
        if (res.body.empty())
            reply(res, res.status, Json {{"message", "Not found."}});
    });
}

} // namespace test
