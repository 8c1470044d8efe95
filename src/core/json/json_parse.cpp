// JSON text read into a tree (Json): every parse builds through here, leaving out the dropped
// names at any depth and reusing what the tree it fills already holds.
#include "core/json/json.h"

#include <algorithm>
#include <string>

#include <simdjson.h>

#include "core/json/json_internal.h"

namespace json {

void buildObjectInto(Json& target, simdjson::dom::object source,
    std::span<const std::string_view> dropped, std::string_view emptied)
{
    // Room reserved up front: growing member by member costs more allocations than the values
    // themselves on large files.
    if (!target.is_object())
        target = Json(Json::value_t::object);
    auto& members = target.get_ref<Json::object_t&>();
    members.reserve(source.size());
    // By place: the map's operator[] takes names.
    const auto at = [&members](size_t place) -> auto&
    {
        return *(members.begin() + std::ptrdiff_t(place));
    };
    size_t count = 0;
    for (auto field : source) {
        if (isDropped(field.key, dropped))
            continue;
        Json* value = nullptr;
        // The member kept in this place has the same name: the names before it differ from it,
        // so it is no repeat.
        if (count < members.size() && at(count).first == field.key) {
            value = &at(count++).second;
        } else {
            const auto kept = members.begin() + std::ptrdiff_t(count);
            const auto same = [&](const auto& member) { return member.first == field.key; };
            const auto it = std::find_if(members.begin(), kept, same);
            if (it != kept) {
                value = &it->second; // a repeated name: the last one wins
            } else {
                while (members.size() > count)
                    members.pop_back();
                members.emplace_back(std::string(field.key), Json());
                value = &at(count++).second;
            }
        }
        if (!emptied.empty() && field.key == emptied && field.value.is_array())
            *value = Json(Json::value_t::array);
        else
            buildInto(*value, field.value, dropped);
    }
    while (members.size() > count)
        members.pop_back();
}

// Makes `target` the value of `element`, leaving out members named in `dropped` at any depth.
// What `target` already holds is reused where it fits: a tree of the same shape (the next
// element of a list of records) takes the new values into the strings, members and items it
// has, without allocating them again.
void buildInto(
    Json& target, simdjson::dom::element element, std::span<const std::string_view> dropped)
{
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::OBJECT:
        buildObjectInto(target, simdjson::dom::object(element), dropped);
        return;
    case Type::ARRAY: {
        const simdjson::dom::array source(element);
        if (!target.is_array())
            target = Json(Json::value_t::array);
        auto& items = target.get_ref<Json::array_t&>();
        items.reserve(source.size());
        size_t count = 0;
        for (auto item : source) {
            if (count == items.size())
                items.emplace_back();
            buildInto(items[count++], item, dropped);
        }
        items.erase(items.begin() + std::ptrdiff_t(count), items.end());
        return;
    }
    case Type::INT64:
        target = int64_t(element);
        return;
    case Type::UINT64:
        target = uint64_t(element);
        return;
    case Type::DOUBLE:
        target = double(element);
        return;
    case Type::STRING: {
        const std::string_view text(element);
        if (target.is_string())
            target.get_ref<std::string&>().assign(text);
        else
            target = Json(std::string(text));
        return;
    }
    case Type::BOOL:
        target = bool(element);
        return;
    case Type::NULL_VALUE:
        break;
    }
    target = nullptr;
}

Json build(simdjson::dom::element element, std::span<const std::string_view> dropped)
{
    Json value;
    buildInto(value, element, dropped);
    return value;
}

simdjson::dom::parser& sharedParser()
{
    // All JSON work happens on the UI thread; one parser per thread keeps its buffers warm.
    thread_local simdjson::dom::parser parser;
    return parser;
}

Json fromElement(const simdjson::dom::element& element)
{
    return build(element, {});
}

Json parse(std::string_view text)
{
    return parseWithout(text, {});
}

static_assert(parsePadding >= simdjson::SIMDJSON_PADDING);

bool isPadded(std::string_view text, const QByteArray& buffer)
{
    const char* start = buffer.constData();
    return text.data() >= start
        && size_t(text.data() - start) + text.size() + parsePadding <= size_t(buffer.capacity());
}

Json parseWithout(std::string_view text, std::span<const std::string_view> dropped, bool padded)
{
    simdjson::dom::element root;
    auto error = sharedParser().parse(text.data(), text.size(), !padded).get(root);
    if (error)
        throw JsonParseError(std::string("Malformed JSON: ") + simdjson::error_message(error));
    return build(root, dropped);
}

bool forEachMemberText(std::string_view text,
    const std::function<void(std::string_view name, std::string_view text)>& visit)
{
    simdjson::dom::element root;
    auto error = sharedParser().parse(text.data(), text.size(), true).get(root);
    if (error)
        throw JsonParseError(std::string("Malformed JSON: ") + simdjson::error_message(error));
    if (!root.is_object())
        return false;
    for (auto field : simdjson::dom::object(root)) {
        if (field.value.is_string())
            visit(field.key, std::string_view(field.value));
        else
            visit(field.key, textForm(build(field.value, {})));
    }
    return true;
}

Json parse(const QByteArray& text)
{
    return parse(std::string_view(text.constData(), size_t(text.size())));
}

} // namespace json
