// The objects of a page read in place (Parsed): their fields found through the shape of the
// list's last object, and the readers answering for them as for the built value.
#include "core/json/json.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include <simdjson.h>

#include "core/json/json_internal.h"

namespace json {

static_assert(sizeof(simdjson::dom::element) == sizeof(Parsed::Value::element)
    && alignof(simdjson::dom::element) <= alignof(Parsed::Value));
static_assert(std::is_trivially_copyable_v<simdjson::dom::element>);

namespace {

simdjson::dom::element elementOf(const Parsed::Value& value)
{
    simdjson::dom::element element;
    std::memcpy(static_cast<void*>(&element), value.element.data(), sizeof element);
    return element;
}

Parsed::Value valueOf(const simdjson::dom::element& element)
{
    Parsed::Value value;
    std::memcpy(value.element.data(), static_cast<const void*>(&element), sizeof element);
    return value;
}

std::string typeOf(const simdjson::dom::element& element)
{
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::OBJECT:
        return "an object";
    case Type::ARRAY:
        return "an array";
    case Type::STRING:
        return "a text";
    case Type::BOOL:
        return "a boolean";
    case Type::INT64:
    case Type::UINT64:
        return "an integer";
    case Type::DOUBLE:
        return "a real";
    case Type::NULL_VALUE:
        break;
    }
    return "null";
}

// A cheap sign of a name, to tell most different names apart without comparing them.
unsigned nameSign(std::string_view name)
{
    if (name.empty())
        return 0;
    const auto at = [&](size_t i) { return unsigned(static_cast<unsigned char>(name[i])); };
    return unsigned(name.size()) * 31 + at(0) * 7 + at(name.size() - 1) * 131
        + at(name.size() / 2) * 17;
}

// The bit of the name in a mask of the names of an object's fields.
std::uint64_t signOf(std::string_view name)
{
    return std::uint64_t(1) << (nameSign(name) % 64);
}

} // namespace

struct Parsed::Shape {
    // The member names of the last object read, in their order, each with the place of its field
    // (-1: a dropped name), the number of fields and the signs of their names.
    std::vector<std::string> names;
    std::vector<std::int32_t> places;
    size_t fieldCount = 0;
    std::uint64_t signs = 0;
    std::span<const std::string_view> dropped;
    bool known = false;
    // The look-ups of the objects read with this shape, in the order made: each name and the
    // place of its field (-1: none). Objects whose reader looks up other names in another order
    // are read without.
    struct Lookup {
        std::string name;
        std::int32_t place;
    };
    std::vector<Lookup> lookups;
    bool lookupsDiffer = false;
    // The shapes of the objects nested in these, by the member they are read of.
    std::vector<std::pair<std::string, std::unique_ptr<Shape>>> nested;

    // Learns the members of an object as it is read without it, one at a time (`place`: its
    // field's, -1 for a dropped name), then the fields they made.
    void startLearning()
    {
        known = false;
        names.clear();
        places.clear();
        lookups.clear();
        lookupsDiffer = false;
    }
    void learnMember(std::string_view name, std::int32_t place)
    {
        names.emplace_back(name);
        places.push_back(place);
    }
    void learnFields(
        std::span<const std::string_view> droppedNames, size_t count, std::uint64_t fieldSigns)
    {
        fieldCount = count;
        signs = fieldSigns;
        dropped = droppedNames;
        known = true;
    }

    Shape* nestedIn(std::string_view name)
    {
        for (auto& [member, shape] : nested) {
            if (sameName(member, name))
                return shape.get();
        }
        // A bounded number: an object read of many members in turn keeps the first few.
        if (nested.size() >= 16)
            return nullptr;
        return nested.emplace_back(std::string(name), std::make_unique<Shape>()).second.get();
    }
};

struct ParsedAccess {
    // Reads `object`'s members into fields as the built value keeps them: a dropped name left out,
    // a repeated name in its first place with its last value. Most records have a few dozen
    // members: those are kept on the stack. With a shape, an object with the members of the last
    // one read with it is read by their places; any other is read in full and its shape learnt.
    static void read(simdjson::dom::object object, std::span<const std::string_view> dropped,
        const std::function<void(const Parsed&)>& read, Parsed::Shape* shape = nullptr)
    {
        constexpr size_t kept = 48;
        // Room left uninitialised (a field is written before it is read): clearing it would cost
        // as much as reading a small object.
        static_assert(std::is_trivially_copyable_v<
                          Parsed::Field> && std::is_trivially_destructible_v<Parsed::Field>);
        alignas(Parsed::Field) std::array<std::byte, kept * sizeof(Parsed::Field)> room;
        Parsed::Field* const onStack = reinterpret_cast<Parsed::Field*>(room.data());
        std::vector<Parsed::Field> onHeap;
        if (shape && shape->known && shape->dropped.data() == dropped.data()
            && shape->dropped.size() == dropped.size()) {
            Parsed::Field* fields = onStack;
            if (shape->fieldCount > kept) {
                onHeap.resize(shape->fieldCount);
                fields = onHeap.data();
            }
            size_t at = 0;
            const size_t count = shape->names.size();
            bool same = true;
            for (const auto field : object) {
                const std::string_view name = field.key;
                if (at == count || !sameName(shape->names[at], name)) {
                    same = false;
                    break;
                }
                if (const std::int32_t place = shape->places[at]; place >= 0)
                    std::construct_at(fields + place, Parsed::Field {name, valueOf(field.value)});
                ++at;
            }
            if (same && at == count) {
                const Parsed parsed(std::span<const Parsed::Field>(fields, shape->fieldCount),
                    dropped, shape->signs, shape);
                read(parsed);
                return;
            }
            onHeap.clear();
        }
        size_t count = 0;
        std::uint64_t signs = 0;
        const auto fieldAt
            = [&](size_t i) -> Parsed::Field& { return onHeap.empty() ? onStack[i] : onHeap[i]; };
        // Past a few dozen fields a repeated name is found through a map of the names: testing
        // each name against every earlier one would take time growing with the square of their
        // number, which an answer of a great many members would make hang.
        constexpr size_t scannedFields = 64;
        std::unordered_map<std::string_view, size_t> places;
        if (shape)
            shape->startLearning();
        for (const auto field : object) {
            const std::string_view name = field.key;
            if (isDropped(name, dropped)) {
                if (shape)
                    shape->learnMember(name, -1);
                continue;
            }
            const std::uint64_t sign = signOf(name);
            if (signs & sign) {
                std::optional<size_t> earlier;
                if (count > scannedFields) {
                    if (places.empty()) {
                        for (size_t i = 0; i < count; ++i)
                            places.emplace(fieldAt(i).name, i);
                    }
                    if (const auto found = places.find(name); found != places.end())
                        earlier = found->second;
                } else {
                    for (size_t i = 0; i < count && !earlier; ++i) {
                        if (sameName(fieldAt(i).name, name))
                            earlier = i;
                    }
                }
                if (earlier) {
                    fieldAt(*earlier).value = valueOf(field.value);
                    if (shape)
                        shape->learnMember(name, std::int32_t(*earlier));
                    continue;
                }
            }
            if (!places.empty())
                places.emplace(name, count);
            if (shape)
                shape->learnMember(name, std::int32_t(count));
            signs |= sign;
            if (count == kept && onHeap.empty())
                onHeap.assign(onStack, onStack + kept);
            if (onHeap.empty())
                std::construct_at(onStack + count, Parsed::Field {name, valueOf(field.value)});
            else
                onHeap.push_back({name, valueOf(field.value)});
            ++count;
        }
        const std::span<const Parsed::Field> fields = onHeap.empty()
            ? std::span<const Parsed::Field>(onStack, count)
            : std::span<const Parsed::Field>(onHeap);
        if (shape)
            shape->learnFields(dropped, count, signs);
        const Parsed parsed(fields, dropped, signs, shape);
        read(parsed);
    }

    static std::span<const std::string_view> dropped(const Parsed& object)
    {
        return object.m_dropped;
    }

    // The shape for objects nested in `object` under the member looked up last.
    static Parsed::Shape* nestedShape(const Parsed& object)
    {
        return object.m_shape ? object.m_shape->nestedIn(object.m_lastLookup) : nullptr;
    }

    // The place of the field named `name`, or -1.
    static std::int32_t placeOf(const Parsed& object, std::string_view name)
    {
        // Most records read several members that the answer leaves out: most of those are told
        // absent by their sign alone.
        if (!(object.m_signs & signOf(name)))
            return -1;
        const auto& fields = object.m_fields;
        const size_t count = fields.size();
        size_t at = object.m_next;
        for (size_t i = 0; i < count; ++i, ++at) {
            if (at >= count)
                at = 0;
            if (sameName(fields[at].name, name)) {
                object.m_next = at + 1;
                return std::int32_t(at);
            }
        }
        return -1;
    }

    static const Parsed::Value* member(const Parsed& object, std::string_view name)
    {
        // Mostly the look-up that objects of this shape made at this point before.
        const Parsed::Shape* const shape = object.m_shape;
        if (shape && !shape->lookupsDiffer) {
            const size_t lookup = object.m_lookups;
            if (lookup < shape->lookups.size() && sameName(shape->lookups[lookup].name, name)) {
                object.m_lookups = lookup + 1;
                object.m_lastLookup = name;
                return valueAt(object, shape->lookups[lookup].place);
            }
        }
        return memberLookedFor(object, name);
    }

    static const Parsed::Value* valueAt(const Parsed& object, std::int32_t place)
    {
        if (place < 0)
            return nullptr;
        const Parsed::Field& field = object.m_fields[size_t(place)];
        return elementOf(field.value).is_null() ? nullptr : &field.value;
    }

    // The other look-ups: the first of their kind for a shape is learnt.
    [[gnu::noinline]] static const Parsed::Value* memberLookedFor(
        const Parsed& object, std::string_view name)
    {
        const std::int32_t place = placeOf(object, name);
        if (Parsed::Shape* const shape = object.m_shape) {
            const size_t lookup = object.m_lookups++;
            object.m_lastLookup = name;
            auto& lookups = shape->lookups;
            if (!shape->lookupsDiffer && lookup == lookups.size())
                lookups.push_back({std::string(name), place});
            else
                shape->lookupsDiffer = true;
        }
        return valueAt(object, place);
    }
};

void ListElements::forEachObject(const std::function<void(const Parsed& element)>& read) const
{
    // The elements of one list mostly have one shape.
    Parsed::Shape shape;
    for (auto item : m_source->list) {
        if (!item.is_object())
            throw JsonReadError(m_source->key, "an object, got " + typeOf(item));
        ParsedAccess::read(simdjson::dom::object(item), m_source->dropped, read, &shape);
    }
}

const Parsed::Value* member(const Parsed& object, std::string_view name)
{
    return ParsedAccess::member(object, name);
}

bool isObject(const Parsed::Value& value)
{
    return elementOf(value).is_object();
}

bool isArray(const Parsed::Value& value)
{
    return elementOf(value).is_array();
}

void requireObject(const Parsed::Value& value, std::string_view key)
{
    if (!isObject(value))
        throw JsonReadError(key, "an object, got " + typeOf(elementOf(value)));
}

void requireArray(const Parsed::Value& value, std::string_view key)
{
    if (!isArray(value))
        throw JsonReadError(key, "a list, got " + typeOf(elementOf(value)));
}

void readObject(const Parsed& parent, const Parsed::Value& value,
    const std::function<void(const Parsed& object)>& read)
{
    ParsedAccess::read(simdjson::dom::object(elementOf(value)), ParsedAccess::dropped(parent), read,
        ParsedAccess::nestedShape(parent));
}

size_t itemCount(const Parsed::Value& list)
{
    return simdjson::dom::array(elementOf(list)).size();
}

void forEachItem(
    const Parsed::Value& list, const std::function<void(const Parsed::Value& item)>& each)
{
    for (const auto item : simdjson::dom::array(elementOf(list)))
        each(valueOf(item));
}

Json built(const Parsed& parent, const Parsed::Value& value)
{
    return build(elementOf(value), ParsedAccess::dropped(parent));
}

namespace {

// A scalar member read in place, as a value of its own: a number or a boolean builds without
// allocating, and the lenient readers then answer as they answer for the built value.
Json scalarOf(const simdjson::dom::element& element)
{
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::INT64:
        return int64_t(element);
    case Type::UINT64:
        return uint64_t(element);
    case Type::DOUBLE:
        return double(element);
    case Type::BOOL:
        return bool(element);
    default:
        return nullptr;
    }
}

std::string_view textOf(const simdjson::dom::element& element)
{
    return std::string_view(element);
}

} // namespace

std::optional<qint64> readInt(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return std::nullopt;
    const auto element = elementOf(*value);
    if (element.type() == simdjson::dom::element_type::INT64)
        return qint64(int64_t(element));
    // A UINT64 element is past INT64_MAX: simdjson keeps the others signed.
    throw JsonReadError(key, "an integer, got " + typeOf(element));
}

namespace {

std::optional<qint64> wholeNumberOf(const Parsed::Value& value)
{
    using Type = simdjson::dom::element_type;
    const auto element = elementOf(value);
    switch (element.type()) {
    case Type::INT64:
        return qint64(int64_t(element));
    case Type::STRING:
        return parseWholeNumber(textOf(element));
    default:
        // A UINT64 element is past INT64_MAX (simdjson keeps the others signed); a real's, a
        // boolean's, an object's or a list's text form is no whole number either.
        return std::nullopt;
    }
}

std::optional<double> decimalOf(const Parsed::Value& value)
{
    const auto element = elementOf(value);
    // The kinds a back end sends most, answered as decimalOf answers for the built value.
    if (element.type() == simdjson::dom::element_type::DOUBLE) {
        const double number = double(element);
        if (number == 0.0 || std::isnormal(number))
            return number;
    } else if (element.type() == simdjson::dom::element_type::INT64) {
        return double(int64_t(element));
    }
    if (element.is_string())
        return parseDecimal(textOf(element));
    if (element.is_object() || element.is_array())
        return std::nullopt;
    return json::decimalOf(scalarOf(element));
}

} // namespace

std::optional<qint64> readIntText(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return std::nullopt;
    return wholeNumberOf(*value);
}

std::optional<qint64> readIntText(const Parsed& object, std::string_view key, qint64 missingValue)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return missingValue;
    return wholeNumberOf(*value);
}

std::optional<double> readNumber(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return std::nullopt;
    return decimalOf(*value);
}

std::optional<double> readNumber(const Parsed& object, std::string_view key, double missingValue)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return missingValue;
    return decimalOf(*value);
}

double readNumberOr(const Parsed& object, std::string_view key, double fallback)
{
    return readNumber(object, key).value_or(fallback);
}

std::optional<double> readReal(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return std::nullopt;
    const auto element = elementOf(*value);
    if (element.type() != simdjson::dom::element_type::DOUBLE)
        throw JsonReadError(key, "a real, got " + typeOf(element));
    return double(element);
}

namespace {

std::string_view utf8TextOf(const Parsed::Value& value, std::string_view key)
{
    const auto element = elementOf(value);
    if (!element.is_string())
        throw JsonReadError(key, "a text, got " + typeOf(element));
    const std::string_view text = textOf(element);
    if (text.size() > maxAnswerTextBytes)
        throw JsonReadError(key,
            "a text of at most " + std::to_string(maxAnswerTextBytes) + " bytes, got "
                + std::to_string(text.size()));
    return text;
}

QString textOf(const Parsed::Value& value, std::string_view key)
{
    const std::string_view text = utf8TextOf(value, key);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

std::optional<QString> readText(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return std::nullopt;
    return textOf(*value, key);
}

std::optional<bool> readBool(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return std::nullopt;
    const auto element = elementOf(*value);
    if (!element.is_bool())
        throw JsonReadError(key, "a boolean, got " + typeOf(element));
    return bool(element);
}

std::optional<bool> readBoolText(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return std::nullopt;
    const auto element = elementOf(*value);
    if (element.is_bool())
        return bool(element);
    if (!element.is_string())
        return std::nullopt;
    const std::string_view text = textOf(element);
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return std::nullopt;
}

std::optional<QString> readTextUnlessObject(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value || isObject(*value))
        return std::nullopt;
    return textOf(*value, key);
}

std::optional<std::string_view> readTextUtf8(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return std::nullopt;
    return utf8TextOf(*value, key);
}

std::optional<std::string_view> readTextUtf8UnlessObject(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value || isObject(*value))
        return std::nullopt;
    return utf8TextOf(*value, key);
}

QString readTextForm(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return QStringLiteral("null");
    const auto element = elementOf(*value);
    if (element.is_string()) {
        const std::string_view text = textOf(element);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    return toQString(textForm(built(object, *value)));
}

} // namespace json
