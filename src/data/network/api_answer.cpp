/*
 * Reads the back end's answers and builds the multipart upload forms. Each reader first requires
 * the body to be a JSON object, then requires the member it needs, throwing json::JsonReadError
 * named after that member when it is missing or of the wrong type. withServerCount takes the body
 * over and copies "meta"."total" into a "server_count" member. The form builders set the picture
 * member to null in the record's JSON and send any local picture as a file part under the same
 * name.
 */
#include "data/network/api_answer.h"

#include <algorithm>

#include "core/files/local_pictures.h"

namespace apiAnswer {

const Json& object(const ApiResponse& response)
{
    json::requireObject(response.body, "body");
    return response.body;
}

const Json& data(const ApiResponse& response)
{
    // An absent "data" and a non-object "data" both throw here; dataOrEmpty is the lenient
    // reading.
    const Json* member = json::member(object(response), "data");
    if (!member)
        throw json::JsonReadError("data", "object");
    json::requireObject(*member, "data");
    return *member;
}

QString refusalReason(const Json& refusal)
{
    // "message" wins over "error": {"message":"x","error":"y"} gives "x", and neither member gives
    // an empty text.
    if (std::optional<QString> message = json::readText(refusal, "message"))
        return *message;
    return json::readText(refusal, "error").value_or(QString());
}

bool success(const ApiResponse& response)
{
    // A missing or non-boolean "success" throws rather than being read as false.
    const std::optional<bool> value = json::readBool(object(response), "success");
    if (!value)
        throw json::JsonReadError("success", "boolean");
    return *value;
}

Json withServerCount(ApiResponse&& response)
{
    Json body = std::move(response.body);
    json::requireObject(body, "body");
    const Json* meta = json::member(body, "meta");
    if (!meta)
        throw json::JsonReadError("meta", "object");
    json::requireObject(*meta, "meta");
    const Json* total = json::member(*meta, "total");
    // A "meta" without "total" still succeeds, with "server_count" set to null.
    Json count = total ? *total : Json();
    auto& members = body.get_ref<Json::object_t&>();
    const auto same = [](const auto& member) { return member.first == "server_count"; };
    // An existing "server_count" is overwritten where it stands, so no new object is built.
    if (const auto it = std::find_if(members.begin(), members.end(), same); it != members.end()) {
        it->second = std::move(count);
        return body;
    }
    // Appending to the parsed object would grow it by copying every member (its names are
    // const, so the vector cannot move them), the whole page with them; members move over
    // into an object with room for one more instead.
    Json counted(Json::value_t::object);
    auto& grown = counted.get_ref<Json::object_t&>();
    grown.reserve(members.size() + 1);
    for (auto& [key, value] : members)
        grown.emplace_back(key, std::move(value));
    grown.emplace_back("server_count", std::move(count));
    return counted;
}

} // namespace apiAnswer

namespace apiForm {

MultipartForm recordForm(
    Json record, const char* pictureKey, const std::optional<QString>& picturePath, bool update)
{
    // The JSON part always carries the picture member as null. The picture's bytes go as a file
    // part only when readOwnPicture yields them.
    record[pictureKey] = nullptr;
    if (update)
        record["_method"] = "PUT";
    std::map<QString, QByteArray> files;
    if (const auto picture = localPictures::readOwnPicture(picturePath))
        files[QString::fromLatin1(pictureKey)] = *picture;
    return MultipartForm::fromMap(record, files);
}

MultipartForm listForm(const std::vector<ListEntry>& entries, const char* pictureKey)
{
    Json list = Json::array();
    std::map<QString, QByteArray> files;
    // Counts every entry, with or without a picture, so the file name matches the record's place
    // in the list: a picture on the third entry goes under data[2][pictureKey].
    int index = 0;
    for (const ListEntry& entry : entries) {
        Json record = entry.record;
        record[pictureKey] = nullptr;
        if (const auto picture = localPictures::readOwnPicture(entry.picturePath)) {
            files[QStringLiteral("data[%1][%2]").arg(index).arg(QString::fromLatin1(pictureKey))]
                = *picture;
        }
        list.push_back(std::move(record));
        ++index;
    }
    return MultipartForm::fromMap(Json {{"data", std::move(list)}}, files);
}

} // namespace apiForm
