#include "core/json/json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include <simdjson.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The one compiled copy of the JSON value type that json.h declares extern for every other file.
template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::ordered_map<std::string, Json>;
template class nlohmann::detail::iter_impl<const Json>;
template class std::vector<Json>;

namespace json {

namespace {

std::string typeOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "an integer";
    case Json::value_t::number_float:
        return "a real";
    default:
        return "null";
    }
}

// Whether two member names are the same. Most are short: those are compared in a few loads
// of overlapping words, without a call.
[[gnu::always_inline]] inline bool sameName(std::string_view a, std::string_view b)
{
    const size_t size = a.size();
    if (size != b.size())
        return false;
    const auto word = [](const char* at, auto type) {
        decltype(type) value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (size >= 8 && size <= 16) {
        const std::uint64_t wide {};
        return word(a.data(), wide) == word(b.data(), wide)
            && word(a.data() + size - 8, wide) == word(b.data() + size - 8, wide);
    }
    if (size >= 4 && size < 8) {
        const std::uint32_t narrow {};
        return word(a.data(), narrow) == word(b.data(), narrow)
            && word(a.data() + size - 4, narrow) == word(b.data() + size - 4, narrow);
    }
    return a == b;
}

bool isDropped(std::string_view key, std::span<const std::string_view> dropped)
{
    for (const std::string_view name : dropped) {
        if (sameName(name, key))
            return true;
    }
    return false;
}

void buildInto(
    Json& target, simdjson::dom::element element, std::span<const std::string_view> dropped);

// The object case of buildInto. A member named `emptied` that holds a list is built as an empty
// list: its elements are read on their own.
void buildObjectInto(Json& target, simdjson::dom::object source,
    std::span<const std::string_view> dropped, std::string_view emptied = {})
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

// The lenient readers answer from the value's text form; for the kinds a back end sends most
// (whole numbers, normal reals, texts) these give the same answer without writing that text:
// a real's text is its shortest form that reads back to the same value, an integer's the
// digits that read back to it.
std::optional<qint64> wholeNumberOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const std::uint64_t number = value.get<std::uint64_t>();
        if (number > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return qint64(number);
    }
    case Json::value_t::number_float:
    case Json::value_t::boolean:
        // "5.0", "1e+300", "null" (not finite), "true": never a whole number.
        return std::nullopt;
    case Json::value_t::string:
        return parseWholeNumber(value.get_ref<const std::string&>());
    default:
        return parseWholeNumber(textForm(value));
    }
}

std::optional<double> decimalOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return double(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return double(value.get<std::uint64_t>());
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        if (number == 0.0 || std::isnormal(number))
            return number;
        return parseDecimal(textForm(value));
    }
    case Json::value_t::boolean:
        return std::nullopt;
    case Json::value_t::string:
        return parseDecimal(value.get_ref<const std::string&>());
    default:
        return parseDecimal(textForm(value));
    }
}

} // namespace

JsonReadError::JsonReadError(std::string_view key, const std::string& expected)
    : std::runtime_error("Invalid value for \"" + std::string(key) + "\": expected " + expected),
      m_key(key)
{ }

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

namespace {

// The pages of a list are read one after another, each into a document of its own that lives as
// long as its elements are read. A document let go keeps its buffers for a later page: a fresh
// one costs more in first touches of its memory than the parse itself.
class SpareDocuments {
public:
    static std::unique_ptr<simdjson::dom::document> take(size_t bytes)
    {
        std::unique_ptr<simdjson::dom::document> document;
        if (Kept* kept = spares(); kept && !kept->documents.empty()) {
            document = std::move(kept->documents.back());
            kept->documents.pop_back();
        } else {
            document = std::make_unique<simdjson::dom::document>();
        }
        // Pages differ a little in length: a document grown with room to spare is not grown
        // again for the next one a little longer.
        if (document->capacity() < bytes && bytes <= maxKeptCapacity)
            // Failing, it stays empty, and the parse allocates what it needs.
            if (document->allocate(std::min(bytes + bytes / 4, maxKeptCapacity)))
                document = std::make_unique<simdjson::dom::document>();
        return document;
    }

    static void give(std::unique_ptr<simdjson::dom::document> document)
    {
        Kept* kept = spares();
        // The buffers of a rare very large answer are not kept; nor anything once the thread's
        // spares are gone.
        if (kept && document->capacity() <= maxKeptCapacity && kept->documents.size() < maxKept)
            kept->documents.push_back(std::move(document));
    }

private:
    // A page being read and the next one arriving.
    static constexpr size_t maxKept = 2;
    // Input bytes: a document holds about ten bytes for each.
    static constexpr size_t maxKeptCapacity = size_t(512) << 10;

    struct Kept {
        std::vector<std::unique_ptr<simdjson::dom::document>> documents;
        bool* gone = nullptr;
        ~Kept() { *gone = true; }
    };

    static Kept* spares()
    {
        thread_local bool gone = false;
        if (gone)
            return nullptr;
        thread_local Kept kept {{}, &gone};
        return &kept;
    }
};

} // namespace

struct ListElements::Source {
    explicit Source(size_t bytes) : document(SpareDocuments::take(bytes)) { }
    ~Source() { SpareDocuments::give(std::move(document)); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    std::unique_ptr<simdjson::dom::document> document;
    simdjson::dom::array list;
    std::string key;
    std::vector<std::string> droppedNames;
    std::vector<std::string_view> dropped;
};

ListElements::ListElements(std::shared_ptr<const Source> source) : m_source(std::move(source))
{ }

const std::string& ListElements::key() const
{
    return m_source->key;
}

std::span<const std::string_view> ListElements::dropped() const
{
    return m_source->dropped;
}

size_t ListElements::sizeHint() const
{
    return m_source->list.size();
}

void ListElements::forEach(const std::function<void(const Json& element)>& each) const
{
    Json element;
    for (auto item : m_source->list) {
        buildInto(element, item, m_source->dropped);
        each(element);
    }
}

void ListElements::forEachParsed(
    const std::function<void(const simdjson::dom::element& element)>& each) const
{
    for (auto item : m_source->list)
        each(item);
}

Json ListElements::build(const simdjson::dom::element& element) const
{
    return json::build(element, m_source->dropped);
}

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

Json parseWithoutListed(std::string_view text, std::span<const std::string_view> dropped,
    std::string_view listed, std::optional<ListElements>& elements, bool padded)
{
    elements.reset();
    auto source = std::make_shared<ListElements::Source>(text.size());
    simdjson::dom::element root;
    auto error = sharedParser()
                     .parse_into_document(*source->document,
                         reinterpret_cast<const uint8_t*>(text.data()), text.size(), !padded)
                     .get(root);
    if (error)
        throw JsonParseError(std::string("Malformed JSON: ") + simdjson::error_message(error));
    if (!root.is_object() || isDropped(listed, dropped))
        return build(root, dropped);
    // The member that counts is the last of that name.
    const simdjson::dom::object object(root);
    std::optional<simdjson::dom::element> list;
    for (auto field : object) {
        if (field.key == listed)
            list = field.value;
    }
    if (!list || !list->is_array())
        return build(root, dropped);
    Json value;
    buildObjectInto(value, object, dropped, listed);
    source->list = simdjson::dom::array(*list);
    source->key = std::string(listed);
    source->droppedNames.assign(dropped.begin(), dropped.end());
    source->dropped.assign(source->droppedNames.begin(), source->droppedNames.end());
    elements = ListElements(std::move(source));
    return value;
}

Json parse(const QByteArray& text)
{
    return parse(std::string_view(text.constData(), size_t(text.size())));
}

namespace {

// JSON text exactly as nlohmann's serializer writes it (texts unescaped beyond what JSON
// needs, reals in their shortest form), compact or indented, written straight into `out`: the
// local database writes every record it stores through here. A text that is not valid UTF-8,
// or a binary value, is left to the serializer, which replaces what it cannot write; write()
// then answers false. Once `out` is longer than `enough`, writing stops where it is.
class TextWriter {
public:
    explicit TextWriter(std::string& out, size_t indentStep = 0, size_t enough = std::string::npos)
        : m_out(out), m_step(indentStep), m_enough(enough)
    { }

    bool write(const Json& value, size_t indent = 0)
    {
        if (m_out.size() > m_enough)
            return true;
        switch (value.type()) {
        case Json::value_t::object: {
            const auto& members = value.get_ref<const Json::object_t&>();
            if (members.empty()) {
                m_out += "{}";
                return true;
            }
            m_out += '{';
            const size_t inner = indent + m_step;
            bool first = true;
            for (const auto& [key, member] : members) {
                m_out += first ? "" : ",";
                first = false;
                newLine(inner);
                if (!writeText(key))
                    return false;
                m_out += m_step ? ": " : ":";
                if (!write(member, inner))
                    return false;
                if (m_out.size() > m_enough)
                    return true;
            }
            newLine(indent);
            m_out += '}';
            return true;
        }
        case Json::value_t::array: {
            const auto& items = value.get_ref<const Json::array_t&>();
            if (items.empty()) {
                m_out += "[]";
                return true;
            }
            m_out += '[';
            const size_t inner = indent + m_step;
            bool first = true;
            for (const Json& item : items) {
                m_out += first ? "" : ",";
                first = false;
                newLine(inner);
                if (!write(item, inner))
                    return false;
                if (m_out.size() > m_enough)
                    return true;
            }
            newLine(indent);
            m_out += ']';
            return true;
        }
        case Json::value_t::string:
            return writeText(value.get_ref<const std::string&>());
        case Json::value_t::boolean:
            m_out += value.get<bool>() ? "true" : "false";
            return true;
        case Json::value_t::number_integer:
            writeNumber(value.get<std::int64_t>());
            return true;
        case Json::value_t::number_unsigned:
            writeNumber(value.get<std::uint64_t>());
            return true;
        case Json::value_t::number_float:
            writeReal(value.get<double>());
            return true;
        case Json::value_t::null:
            m_out += "null";
            return true;
        default:
            return false;
        }
    }

    // Reals in the shortest form that reads back as the same real ("5.0"); null where not
    // finite.
    void writeReal(double number)
    {
        if (!std::isfinite(number)) {
            m_out += "null";
            return;
        }
        std::array<char, 64> text {};
        const char* end
            = nlohmann::detail::to_chars(text.data(), text.data() + text.size(), number);
        m_out.append(text.data(), size_t(end - text.data()));
    }

    // A quoted text; false when it is not valid UTF-8.
    bool writeText(std::string_view text)
    {
        m_out += '"';
        const char* run = text.data();
        const char* const end = run + text.size();
        bool ascii = true;
        for (const char* at = run; at != end; ++at) {
            const auto byte = static_cast<unsigned char>(*at);
            if (byte >= 0x20 && byte != '"' && byte != '\\') {
                ascii = ascii && byte < 0x80;
                continue;
            }
            m_out.append(run, size_t(at - run));
            run = at + 1;
            writeEscaped(byte);
        }
        m_out.append(run, size_t(end - run));
        m_out += '"';
        return ascii || simdjson::validate_utf8(text.data(), text.size());
    }

    void writeEscaped(unsigned char byte)
    {
        switch (byte) {
        case '"':
            m_out += "\\\"";
            break;
        case '\\':
            m_out += "\\\\";
            break;
        case '\b':
            m_out += "\\b";
            break;
        case '\t':
            m_out += "\\t";
            break;
        case '\n':
            m_out += "\\n";
            break;
        case '\f':
            m_out += "\\f";
            break;
        case '\r':
            m_out += "\\r";
            break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
            m_out.append(escaped, sizeof escaped);
        }
        }
    }

private:
    void newLine(size_t indent)
    {
        if (m_step == 0)
            return;
        m_out += '\n';
        m_out.append(indent, ' ');
    }

    template <class Number> void writeNumber(Number number)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        m_out.append(digits, size_t(end - digits));
    }

    std::string& m_out;
    size_t m_step;
    size_t m_enough;
};

} // namespace

namespace {

// Whether any of the eight bytes is past ASCII, below 0x20, a quote or a backslash (each found
// by the borrow of a subtraction from a byte that is zero, or lower than 0x20).
bool hasSpecialByte(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highBits = 0x8080808080808080;
    const std::uint64_t quotes = word ^ (ones * '"');
    const std::uint64_t backslashes = word ^ (ones * '\\');
    const std::uint64_t special = word | ((word - ones * 0x20) & ~word)
        | ((quotes - ones) & ~quotes) | ((backslashes - ones) & ~backslashes);
    return (special & highBits) != 0;
}

// A word holding each of the `size` (below eight) bytes at `data`, in overlapping loads, and
// otherwise plain letters.
std::uint64_t shortWord(const char* data, size_t size)
{
    if (size >= 4) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, data, 4);
        std::memcpy(&last, data + size - 4, 4);
        return first | std::uint64_t(last) << 32;
    }
    std::uint64_t word = 0x6161616161616161;
    if (size > 0) {
        const auto byte
            = [&](size_t i) { return std::uint64_t(static_cast<unsigned char>(data[i])); };
        word = (word & ~std::uint64_t(0xFFFFFF)) | byte(0) | byte(size / 2) << 8
            | byte(size - 1) << 16;
    }
    return word;
}

} // namespace

bool isPlainText(std::string_view text)
{
    // Eight bytes at a time, the last word overlapping the one before it.
    const char* const data = text.data();
    const size_t size = text.size();
    if (size < 8)
        return !hasSpecialByte(shortWord(data, size));
    for (size_t at = 0; at < size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + std::min(at, size - 8), 8);
        if (hasSpecialByte(word))
            return false;
    }
    return true;
}

namespace {

// Reads a text in the written form of isWrittenForm, one value at a time; each read answers
// false at the first byte that is not in that form.
// Reals found in written form so far, on this thread: records repeat a few prices and amounts,
// and checking a real's form (reading it and writing it again) is the slow part of checking a
// record's. A direct-mapped table of their texts.
class WrittenReals {
public:
    bool contains(std::string_view text) const
    {
        const Slot& slot = m_slots[slotOf(text)];
        return slot.size == text.size()
            && std::memcmp(slot.text.data(), text.data(), text.size()) == 0;
    }

    void add(std::string_view text)
    {
        if (text.size() > longest)
            return;
        Slot& slot = m_slots[slotOf(text)];
        slot.size = static_cast<unsigned char>(text.size());
        std::memcpy(slot.text.data(), text.data(), text.size());
    }

private:
    static constexpr size_t longest = 23;
    static constexpr size_t slotCount = 512;
    struct Slot {
        unsigned char size = 0;
        std::array<char, longest> text {};
    };

    static size_t slotOf(std::string_view text)
    {
        std::uint32_t hash = 2166136261u;
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        return (hash ^ (hash >> 15)) % slotCount;
    }

    std::array<Slot, slotCount> m_slots {};
};

class WrittenFormReader {
public:
    // `names` is room for the member names of the objects being read.
    WrittenFormReader(std::string_view text, std::vector<std::string_view>& names)
        : m_begin(text.data()), m_at(text.data()), m_end(text.data() + text.size()), m_names(names)
    { }

    bool readWhole()
    {
        return readValue(0) && m_at == m_end
            && (!m_highBytes || simdjson::validate_utf8(m_begin, size_t(m_end - m_begin)));
    }

private:
    static constexpr int maxDepth = 128;

    bool readValue(int depth)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{':
            return depth < maxDepth && readObject(depth + 1);
        case '[':
            return depth < maxDepth && readArray(depth + 1);
        case '"':
            return readText();
        case 't':
            return readWord("true");
        case 'f':
            return readWord("false");
        case 'n':
            return readWord("null");
        default:
            return readNumber();
        }
    }

    bool readWord(std::string_view word)
    {
        if (size_t(m_end - m_at) < word.size() || std::memcmp(m_at, word.data(), word.size()))
            return false;
        m_at += word.size();
        return true;
    }

    bool readObject(int depth)
    {
        ++m_at; // '{'
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            return true;
        }
        // The names read so far, for repeats; a mask of their signs spares most comparisons.
        const size_t firstName = m_names.size();
        std::uint64_t signs = 0;
        for (;;) {
            const char* const nameStart = m_at;
            if (m_at == m_end || *m_at != '"' || !readText())
                return false;
            const std::string_view name(nameStart, size_t(m_at - nameStart));
            const std::uint64_t sign = std::uint64_t(1)
                << ((name.size() * 7 + static_cast<unsigned char>(name[1])
                        + static_cast<unsigned char>(name[name.size() - 2]) * 3)
                       & 63);
            if (signs & sign) {
                // Names in written form are equal exactly when their texts are.
                for (size_t i = firstName; i < m_names.size(); ++i) {
                    if (m_names[i] == name)
                        return false;
                }
            }
            signs |= sign;
            m_names.push_back(name);
            if (m_at == m_end || *m_at != ':')
                return false;
            ++m_at;
            if (!readValue(depth))
                return false;
            if (m_at == m_end)
                return false;
            if (*m_at == '}') {
                ++m_at;
                m_names.resize(firstName);
                return true;
            }
            if (*m_at != ',')
                return false;
            ++m_at;
        }
    }

    bool readArray(int depth)
    {
        ++m_at; // '['
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            return true;
        }
        for (;;) {
            if (!readValue(depth) || m_at == m_end)
                return false;
            if (*m_at == ']') {
                ++m_at;
                return true;
            }
            if (*m_at != ',')
                return false;
            ++m_at;
        }
    }

    // A quoted text, escaped as TextWriter escapes.
    bool readText()
    {
        ++m_at; // '"'
        for (;;) {
#ifdef __SSE2__
            // Sixteen plain bytes at a time: taken as signed, a byte past ASCII is below 0x20 too.
            while (m_end - m_at >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_at));
                const __m128i special
                    = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                        _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
                if (const unsigned mask = unsigned(_mm_movemask_epi8(special))) {
                    m_at += std::countr_zero(mask);
                    break;
                }
                m_at += 16;
            }
#endif
            // Eight plain bytes at a time.
            while (m_end - m_at >= 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, m_at, 8);
                if (hasSpecialByte(word))
                    break;
                m_at += 8;
            }
            if (m_at == m_end)
                return false;
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                ++m_at;
                return true;
            }
            if (byte >= 0x80) {
                m_highBytes = true;
                ++m_at;
            } else if (byte == '\\') {
                if (!readEscape())
                    return false;
            } else if (byte < 0x20) {
                return false;
            } else {
                ++m_at;
            }
        }
    }

    // An escape as TextWriter::writeEscaped writes it: a short one where there is one, else
    // "\u00" and two lower-case hex digits for a control byte.
    bool readEscape()
    {
        if (m_end - m_at < 2)
            return false;
        switch (m_at[1]) {
        case '"':
        case '\\':
        case 'b':
        case 't':
        case 'n':
        case 'f':
        case 'r':
            m_at += 2;
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        if (m_end - m_at < 6 || m_at[2] != '0' || m_at[3] != '0'
            || (m_at[4] != '0' && m_at[4] != '1'))
            return false;
        const char last = m_at[5];
        int low = 0;
        if (last >= '0' && last <= '9')
            low = last - '0';
        else if (last >= 'a' && last <= 'f')
            low = last - 'a' + 10;
        else
            return false;
        const int code = (m_at[4] - '0') * 16 + low;
        if (code == '\b' || code == '\t' || code == '\n' || code == '\f' || code == '\r')
            return false;
        m_at += 6;
        return true;
    }

    bool readNumber()
    {
        const char* const start = m_at;
        if (*m_at == '-')
            ++m_at;
        const char* const digits = m_at;
        if (m_at == m_end || *m_at < '0' || *m_at > '9')
            return false;
        if (*m_at == '0') {
            ++m_at;
        } else {
            while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
        }
        const bool whole = m_at == m_end || (*m_at != '.' && *m_at != 'e' && *m_at != 'E');
        if (whole) {
            // Integers that every reader holds as the same integer; "-0" reads as a real.
            const size_t count = size_t(m_at - digits);
            return count <= 18 && !(count == 1 && *digits == '0' && start != digits);
        }
        if (*m_at == '.') {
            ++m_at;
            const char* const fraction = m_at;
            while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
            if (m_at == fraction)
                return false;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            const char* const exponent = m_at;
            while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
            if (m_at == exponent)
                return false;
        }
        // A real is in written form when writing the real it reads as gives the same text.
        const std::string_view text(start, size_t(m_at - start));
        thread_local WrittenReals known;
        if (known.contains(text))
            return true;
        double number = 0;
        const auto [end, error] = std::from_chars(start, m_at, number);
        if (error != std::errc() || end != m_at || !std::isfinite(number))
            return false;
        std::array<char, 64> written {};
        const char* const writtenEnd
            = nlohmann::detail::to_chars(written.data(), written.data() + written.size(), number);
        if (std::string_view(written.data(), size_t(writtenEnd - written.data())) != text)
            return false;
        known.add(text);
        return true;
    }

    const char* const m_begin;
    const char* m_at;
    const char* const m_end;
    bool m_highBytes = false;
    std::vector<std::string_view>& m_names;
};

} // namespace

bool isWrittenForm(std::string_view text)
{
    thread_local std::vector<std::string_view> names;
    names.clear();
    return WrittenFormReader(text, names).readWhole();
}

QByteArray dump(const Json& value)
{
    std::string text;
    dumpTo(text, value);
    return QByteArray::fromStdString(text);
}

void dumpTo(std::string& out, const Json& value)
{
    const size_t start = out.size();
    if (TextWriter(out).write(value))
        return;
    out.resize(start);
    using namespace nlohmann::detail;
    serializer<Json> writer(output_adapter<char>(out), ' ', error_handler_t::replace);
    writer.dump(value, false, false, 0);
}

void dumpTextTo(std::string& out, std::string_view text)
{
    const size_t start = out.size();
    // Mostly plain (every member name a record writes): copied whole between its quotes.
    if (isPlainText(text)) {
        out.append(text.size() + 2, '"');
        std::memcpy(out.data() + start + 1, text.data(), text.size());
        return;
    }
    if (TextWriter(out).writeText(text))
        return;
    out.resize(start);
    dumpTo(out, Json(std::string(text)));
}

void dumpTextTo(std::string& out, QStringView text)
{
    const char16_t* const units = text.utf16();
    const size_t size = size_t(text.size());
    // Mostly plain ASCII: its units are its bytes, copied without a UTF-8 copy of its own. The
    // test of every unit and the copy are two simple loops, which the compiler vectorises.
    bool plain = true;
    for (size_t i = 0; i < size; ++i) {
        const char16_t code = units[i];
        plain &= (code >= 0x20) & (code < 0x80) & (code != '"') & (code != '\\');
    }
    const size_t start = out.size();
    if (plain) {
        out.resize(start + size + 2);
        char* at = out.data() + start;
        *at++ = '"';
        for (size_t i = 0; i < size; ++i)
            at[i] = char(units[i]);
        at[size] = '"';
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    dumpTextTo(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void dumpNumberTo(std::string& out, double number)
{
    TextWriter(out).writeReal(number);
}

void dumpNumberTo(std::string& out, qint64 number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, size_t(end - digits));
}

std::string dumpStart(const Json& value, int indent, size_t bytes)
{
    std::string text;
    if (TextWriter(text, size_t(indent), bytes).write(value))
        return text;
    return value.dump(indent, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string textForm(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::optional<qint64> parseWholeNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    qint64 result = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return result;
}

std::optional<double> parseDecimal(std::string_view text)
{
    // Only plain decimal syntax: [sign] digits [. digits] [e [sign] digits]. from_chars alone
    // would also take "inf", "nan" and hexadecimal forms.
    size_t i = 0;
    const auto digitsFrom = [&](size_t at) {
        size_t n = 0;
        while (at + n < text.size() && std::isdigit(static_cast<unsigned char>(text[at + n])))
            ++n;
        return n;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t signEnd = i;
    size_t intDigits = digitsFrom(i);
    i += intDigits;
    size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        fracDigits = digitsFrom(i + 1);
        i += 1 + fracDigits;
    }
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        const size_t expDigits = digitsFrom(j);
        if (expDigits == 0)
            return std::nullopt;
        i = j + expDigits;
    }
    if (i != text.size())
        return std::nullopt;
    std::string_view number = text;
    const bool negative = signEnd == 1 && text[0] == '-';
    if (signEnd == 1)
        number.remove_prefix(1);
    double result = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result);
    if (end != number.data() + number.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large has no JSON form to write back, so it is no number.
        result = std::strtod(std::string(number).c_str(), nullptr);
        if (!std::isfinite(result))
            return std::nullopt;
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    return negative ? -result : result;
}

const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        throw JsonReadError(key, "a record, got " + typeOf(object));
    // A record reads each of its keys here, present or not, from a map searched in order: names
    // are told apart by their lengths first, which settles most of them.
    const std::string_view name(key);
    for (const auto& [memberName, value] : object.get_ref<const Json::object_t&>()) {
        if (memberName.size() == name.size() && std::string_view(memberName) == name)
            return value.is_null() ? nullptr : &value;
    }
    return nullptr;
}

void requireObject(const Json& value, const char* key)
{
    if (!value.is_object())
        throw JsonReadError(key, "an object, got " + typeOf(value));
}

void requireArray(const Json& value, const char* key)
{
    if (!value.is_array())
        throw JsonReadError(key, "a list, got " + typeOf(value));
}

std::optional<qint64> readInt(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned() && value->get<quint64>() <= quint64(INT64_MAX))
        return qint64(value->get<quint64>());
    throw JsonReadError(key, "an integer, got " + typeOf(*value));
}

std::optional<qint64> readIntText(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    return wholeNumberOf(*value);
}

std::optional<qint64> readIntText(const Json& object, const char* key, qint64 missingValue)
{
    const Json* value = member(object, key);
    if (!value)
        return missingValue;
    return wholeNumberOf(*value);
}

std::optional<double> readNumber(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    return decimalOf(*value);
}

std::optional<double> readNumber(const Json& object, const char* key, double missingValue)
{
    const Json* value = member(object, key);
    if (!value)
        return missingValue;
    return decimalOf(*value);
}

double readNumberOr(const Json& object, const char* key, double fallback)
{
    return readNumber(object, key).value_or(fallback);
}

std::optional<double> readReal(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_float())
        throw JsonReadError(key, "a real, got " + typeOf(*value));
    return value->get<double>();
}

std::optional<QString> readText(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw JsonReadError(key, "a text, got " + typeOf(*value));
    return toQString(value->get_ref<const std::string&>());
}

std::optional<bool> readBool(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw JsonReadError(key, "a boolean, got " + typeOf(*value));
    return value->get<bool>();
}

std::optional<bool> readBoolText(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    if (!value->is_string())
        return std::nullopt; // no other kind's text form is "true" or "false"
    const std::string& text = value->get_ref<const std::string&>();
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return std::nullopt;
}

std::optional<QString> readTextUnlessObject(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value && value->is_object())
        return std::nullopt;
    return readText(object, key);
}

QString readTextForm(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return toQString(value ? textForm(*value) : std::string("null"));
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
    return decimalOf(scalarOf(element));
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

Json objectWithRoom(size_t members)
{
    Json object(Json::value_t::object);
    object.get_ref<Json::object_t&>().reserve(members);
    return object;
}

Json write(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json();
}

Json write(const std::optional<double>& value)
{
    return value ? Json(*value) : Json();
}

Json write(const std::optional<QString>& value)
{
    return value ? write(*value) : Json();
}

Json write(const std::optional<bool>& value)
{
    return value ? Json(*value) : Json();
}

Json write(const QString& value)
{
    return Json(value.toStdString());
}

QString toQString(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string toStd(const QString& text)
{
    return text.toStdString();
}

} // namespace json
