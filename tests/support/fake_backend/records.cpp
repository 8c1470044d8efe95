// Reading, storing and paging the fake back end's records.

#include "support/fake_backend/routing.h"

#include <algorithm>

#include <QString>

namespace test {

namespace {

// QString lowers letters beyond ASCII as well, so a search matches whatever the case of the
// letters.
std::string lower(std::string s)
{
    return QString::fromStdString(s).toLower().toStdString();
}

// Applies one uploaded record of a send-temp list; answers the stored form or null.
Json applySynced(Call& call, Json record, const char* collection)
{
    auto& list = call.list(collection);
    const std::string sync = text(record, "sync_type");
    const std::string uuid = text(record, "uuid");
    // Looks for an existing record by id first, and by uuid only when the id matched nothing.
    Json* existing = nullptr;
    if (auto id = integer(record, "id"))
        existing = findIn(list, *id);
    for (Json& r : list) {
        if (!existing && !uuid.empty() && text(r, "uuid") == uuid)
            existing = &r;
    }
    // A deletion removes the stored record if one was found; either way it answers the sent
    // record, with no sync mark and a deletion time.
    if (sync == "delete") {
        if (existing)
            removeFrom(list, integer(*existing, "id").value_or(0));
        record["sync_type"] = nullptr;
        record["deleted_at"] = currentTime();
        return record;
    }
    if (existing)
        return mergeInto(*existing, record);
    // The id the client sent matched nothing stored, so it is dropped and accept gives the record
    // a server id.
    record.erase("id");
    return accept(call, std::move(record), collection);
}

} // namespace

std::string text(const Json& record, const char* key)
{
    // Missing or null gives an empty text; strings come back as they are, and any other value in
    // json::textForm's form.
    const auto found = record.find(key);
    if (found == record.end() || found->is_null())
        return {};
    if (found->is_string())
        return found->get<std::string>();
    return json::textForm(*found);
}

double number(const Json& record, const char* key)
{
    // Numbers are read as they are; texts are parsed as decimals, and a text that does not parse
    // counts as 0, the same as a missing key.
    const auto found = record.find(key);
    if (found == record.end() || found->is_null())
        return 0;
    if (found->is_number())
        return found->get<double>();
    return json::parseDecimal(text(record, key)).value_or(0);
}

std::optional<qint64> integer(const Json& record, const char* key)
{
    // Only JSON integers are read directly; any other value goes through its text form and
    // json::parseWholeNumber.
    const auto found = record.find(key);
    if (found == record.end() || found->is_null())
        return std::nullopt;
    if (found->is_number_integer())
        return found->get<qint64>();
    return json::parseWholeNumber(text(record, key));
}

bool matchesSearch(
    const Json& record, const std::string& search, const std::vector<std::string>& keys)
{
    // An empty search keeps every record; otherwise it looks for a case-insensitive substring in
    // any of the keys.
    if (search.empty())
        return true;
    const std::string needle = lower(search);
    for (const std::string& key : keys) {
        if (lower(text(record, key.c_str())).find(needle) != std::string::npos)
            return true;
    }
    return false;
}

// The pointer is into the vector itself, so adding or erasing records in that list invalidates it.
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
    // An id or created_at the client sent is kept. updated_at is always now, the call's store
    // overrides any store_id, and the upload fields are dropped.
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
    // push_back copies the record, so the returned value is separate from the stored one.
    if (collection)
        call.list(collection).push_back(record);
    return record;
}

Json mergeInto(Json& stored, const Json& changes)
{
    // A shallow merge: each sent key replaces the stored value whole, so nested arrays are
    // replaced, not joined. The id never changes.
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
    // Removes every record with that id, and answers whether there was any.
    list.erase(std::remove_if(list.begin(), list.end(),
                   [id](const Json& r) { return integer(r, "id") == id; }),
        list.end());
    return list.size() != before;
}

// One page of items in the back end's envelope.
Json paged(Call& call, qint64 total, const std::function<Json(size_t)>& item, qint64 defaultPerPage,
    const char* perPageKey)
{
    // A per-page value of 0 or below is raised to 1.
    const qint64 perPage = std::max<qint64>(1, call.queryInt(perPageKey).value_or(defaultPerPage));
    const bool endless = call.pageFault == Failure::Kind::EndlessPages;
    const bool shortPage = call.pageFault == Failure::Kind::ShortPages;
    const qint64 lastPage = endless ? 1'000'000'000
        : shortPage                 ? 1
                                    : std::max<qint64>(1, (total + perPage - 1) / perPage);
    // A page past the end is clamped to lastPage + 1. For 3 pages, asking for page 9 gives page 4,
    // which is empty.
    qint64 page = std::clamp<qint64>(call.queryInt("page").value_or(1), 1, lastPage + 1);
    if (call.pageFault == Failure::Kind::RepeatedPage)
        page = 1;
    Json data = Json::array();
    qint64 from = (page - 1) * perPage;
    // ShiftedPages starts later pages one record early, so page 2 repeats the last record of page
    // 1.
    if (call.pageFault == Failure::Kind::ShiftedPages && page > 1)
        --from;
    // ShortPages holds a quarter of the total: 20 records at 15 a page give 5 records, while only
    // one page is announced.
    const qint64 held = shortPage ? std::min(perPage, total / 4) : perPage;
    for (qint64 i = from; i < std::min(total, from + held); ++i)
        data.push_back(item(size_t(i)));
    const std::string path = call.baseUrl() + call.req.path;
    // The page links carry only the page parameter, not the call's other query parameters.
    const auto pageUrl = [&](qint64 n) { return Json(path + "?page=" + std::to_string(n)); };
    Json links = {{"first", pageUrl(1)}, {"last", pageUrl(lastPage)},
        {"prev", page > 1 ? pageUrl(page - 1) : Json()},
        {"next", page < lastPage ? pageUrl(page + 1) : Json()}};
    // "from" and "to" count from 1 and are null on an empty page.
    Json meta = {{"current_page", page}, {"from", data.empty() ? Json() : Json(from + 1)},
        {"last_page", lastPage}, {"links", Json::array()}, {"path", path}, {"per_page", perPage},
        {"to", data.empty() ? Json() : Json(from + qint64(data.size()))}, {"total", total}};
    return Json {{"data", data}, {"links", links}, {"meta", meta}};
}

Json paged(
    Call& call, const std::vector<Json>& items, qint64 defaultPerPage, const char* perPageKey)
{
    return paged(
        call, qint64(items.size()), [&items](size_t i) { return items[i]; }, defaultPerPage,
        perPageKey);
}

std::vector<Json> filtered(
    const std::vector<Json>& list, const std::function<bool(const Json&)>& keep)
{
    std::vector<Json> out;
    std::copy_if(list.begin(), list.end(), std::back_inserter(out), keep);
    return out;
}

std::vector<const Json*> matching(
    const std::vector<Json>& list, const std::function<bool(const Json&)>& keep)
{
    std::vector<const Json*> out;
    for (const Json& record : list) {
        if (keep(record))
            out.push_back(&record);
    }
    return out;
}

// A date of a "yyyy-MM-dd HH:mm:ss" text, or of the same text in "dd/MM/yyyy" form.
std::string dayOf(const std::string& dateTime)
{
    // "05/03/2024 10:00" becomes "2024-03-05"; any other text keeps its first ten characters.
    if (dateTime.size() >= 10 && dateTime[2] == '/' && dateTime[5] == '/')
        return dateTime.substr(6, 4) + "-" + dateTime.substr(3, 2) + "-" + dateTime.substr(0, 2);
    return dateTime.substr(0, 10);
}

bool inDateRange(Call& call, const Json& record)
{
    const std::string day = dayOf(text(record, "created_at"));
    const std::string start = call.query("start_date");
    const std::string end = call.query("end_date");
    // Both bounds are inclusive and compare only the date part. Fixed-width yyyy-MM-dd texts sort
    // by date, and a record with no created_at sorts before any start date.
    return (start.empty() || day >= start.substr(0, 10))
        && (end.empty() || day <= end.substr(0, 10));
}

Json withUser(Call& call, Json record)
{
    if (auto id = integer(record, "user_id")) {
        // The attached user is the public form, without the password.
        if (const Json* user = call.state.findUser(*id))
            record["user"] = call.state.publicUser(*user);
    }
    return record;
}

// Whether a test asked for this uploaded record to be refused.
bool refused(const Call& call, const Json& record)
{
    return call.impl.refusedUploads.count(text(record, "uuid")) > 0;
}

void sendTempRoute(FakeBackend::Impl& impl, const std::string& path, const char* collection)
{
    // Records are handled in the order sent, so a later record sees those stored before it. A
    // refused record is echoed back in errors with a message and is not stored.
    route(impl, "POST", path, [collection](Call& call) {
        Json successes = Json::array();
        Json errors = Json::array();
        for (const Json& record : call.body.value("data", Json::array())) {
            if (refused(call, record)) {
                Json refusal = record;
                refusal["message"] = "The given data was invalid.";
                errors.push_back(refusal);
            } else
                successes.push_back(applySynced(call, record, collection));
        }
        reply(call, Json {{"successes", successes}, {"errors", errors}});
    });
}

} // namespace test
