#pragma once

// How the API classes read the back end's answers. A body of the wrong shape fails with
// json::JsonReadError naming the member.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/http/api_exception.h"
#include "core/http/api_response.h"
#include "core/http/multipart_form.h"
#include "core/json/json.h"
#include "core/json/record_members.h"

namespace apiAnswer {

// The body, which must be a JSON object.
const Json& object(const ApiResponse& response);

// The whole body read as R.
template <class R> R whole(const ApiResponse& response)
{
    return R::fromJson(object(response));
}

// "data", which must be an object, read as R.
const Json& data(const ApiResponse& response);
template <class R> R data(const ApiResponse& response)
{
    return R::fromJson(data(response));
}

// "data" read as R; an absent "data" gives R with every member absent.
template <class R> R dataOrEmpty(const ApiResponse& response)
{
    const Json* member = json::member(object(response), "data");
    if (!member)
        return R::fromJson(Json::object());
    json::requireObject(*member, "data");
    return R::fromJson(*member);
}

// The record a create answered with; an answer that does not name the stored record (no id,
// as in an empty object) is a failed create, never an empty record to keep.
template <class R> R created(R record)
{
    if (!record.id)
        throw json::JsonReadError("id", "number");
    return record;
}

// The back end's reason for refusing one record of an upload: its "message", else its
// "error"; empty when it gave none.
QString refusalReason(const Json& refusal);

// Puts each refused record's reason (refusalReason) into its syncError. The reasons are read
// from the answer's "errors" beside the records read from it; a list that does not match them
// leaves the records as they are.
template <class Answer> void keepRefusalReasons(const ApiResponse& response, Answer& answer)
{
    const Json* refusals = json::member(object(response), "errors");
    if (!answer.errors || !refusals || !refusals->is_array()
        || refusals->size() != answer.errors->size())
        return;
    for (std::size_t i = 0; i < answer.errors->size(); ++i) {
        if (auto& record = (*answer.errors)[i])
            record->syncError = refusalReason((*refusals)[i]);
    }
}

// The answer to a change, read by `read`. A success whose body cannot be read (an HTML page, no
// body, "data" null, an id that is text) says nothing of what the change did: the back end may
// well have applied it, so it fails as an unknown outcome, never as an answer of which nothing
// was kept (which would have the change made a second time).
template <class Read> auto ofChange(const ApiResponse& response, Read read)
{
    try {
        return read(response);
    } catch (const json::JsonReadError& e) {
        throw ApiException(ApiException::Kind::OutcomeUnknown,
            QStringLiteral("The answer to a change could not be read: ")
                + QString::fromUtf8(e.what()),
            response);
    } catch (const json::JsonParseError& e) {
        throw ApiException(ApiException::Kind::OutcomeUnknown,
            QStringLiteral("The answer to a change could not be read: ")
                + QString::fromUtf8(e.what()),
            response);
    }
}

// "success", which must be a boolean.
bool success(const ApiResponse& response);

// "data" as a list of R, empty when absent; every element must be an object.
template <class R> std::vector<R> dataList(const ApiResponse& response)
{
    return json::readList<R>(object(response), "data").value_or(std::vector<R>());
}

// The body with "server_count" set from "meta"."total"; fails without "meta". Takes the
// answer's body over instead of copying it: a page of a catalogue is large.
Json withServerCount(ApiResponse&& response);

// A counted page (withServerCount) read as Page; its "data" comes from the answer's listed
// elements when the request left them out of the body (ApiClient::getPage).
template <class Page> Page countedPage(ApiResponse&& response)
{
    using Record = typename Page::Element;
    const std::optional<json::ListElements> listed = std::move(response.listed);
    const Json body = withServerCount(std::move(response));
    // Read in the order Page::fromJson reads: "data" first.
    std::optional<std::vector<std::shared_ptr<Record>>> data;
    if (listed)
        data = json::readSharedList<Record>(*listed);
    Page page = Page::fromJson(body);
    if (listed)
        page.data = std::move(data);
    return page;
}

// A page of a list as the local database stores it: the page without its records ("data"
// left absent), and the texts its records are stored as (json::writtenObject of each), absent
// when the page has no "data".
template <class Page> struct WrittenPage {
    Page page;
    std::optional<std::vector<json::WrittenObject>> texts;
    // Writes the same texts again, for a second write after the first took them.
    std::function<std::vector<json::WrittenObject>()> writeAgain;
};

// A counted page (countedPage) as its records' texts: written from the answer's listed elements
// without reading the records, or from the records read from the body when the request did not
// leave them out. Fails as countedPage fails.
template <class Page> WrittenPage<Page> countedWrittenPage(ApiResponse&& response)
{
    using Record = typename Page::Element;
    std::optional<json::ListElements> listed = std::move(response.listed);
    const Json body = withServerCount(std::move(response));
    WrittenPage<Page> written;
    if (listed) {
        written.texts = json::writtenList<Record>(*listed);
        written.writeAgain
            = [elements = std::move(*listed)] { return json::writtenList<Record>(elements); };
    }
    written.page = Page::fromJson(body);
    if (!listed && written.page.data) {
        const auto writeAll
            = [records = std::move(*written.page.data)] { return json::writtenObjects(records); };
        written.texts = writeAll();
        written.writeAgain = writeAll;
    }
    written.page.data.reset();
    return written;
}

} // namespace apiAnswer

namespace apiForm {

// A record's JSON as a multipart form in which pictureKey carries the record's own picture
// (see localPictures) or, without one, an empty text. An update also carries "_method" "PUT".
MultipartForm recordForm(
    Json record, const char* pictureKey, const std::optional<QString>& picturePath, bool update);

struct ListEntry {
    Json record;
    std::optional<QString> picturePath;
};
// {"data": [records]} as a multipart form, each picture under data[i][pictureKey].
MultipartForm listForm(const std::vector<ListEntry>& entries, const char* pictureKey);

} // namespace apiForm
