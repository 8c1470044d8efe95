#pragma once

// Reading and writing rules shared by every record.
//
// Records never inspect JSON types themselves: each key is read by exactly one of the readers
// below. Strict readers (readInt, readReal, readText, readBool, readRecord, readList) throw
// JsonReadError naming the key when the value has another JSON type; lenient readers
// (readIntText, readNumber, readBoolText) work on the value's text form and never throw.
// A missing key and a key holding null are the same: the field is absent.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <nlohmann/json.hpp>

namespace simdjson::dom {
class element;
}

using Json = nlohmann::ordered_json;

// The value type, its object map, its array and its const iterator are compiled once, in
// json.cpp; every other file links to that copy instead of generating its own, which leaves less
// code to generate in each file that reads or writes records and smaller objects to link. (The
// non-const iterator cannot be instantiated whole, so files still generate what they use of it.)
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template class nlohmann::ordered_map<std::string, Json>;
extern template class nlohmann::detail::iter_impl<const Json>;
extern template class std::vector<Json>;

namespace json {

// A record could not be read: a strict key held another JSON type.
class JsonReadError : public std::runtime_error {
public:
    JsonReadError(std::string_view key, const std::string& expected);
    const std::string& key() const { return m_key; }

private:
    std::string m_key;
};

// Text that is not JSON at all.
class JsonParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses JSON text (simdjson underneath, built into ordered_json). Throws JsonParseError.
Json parse(std::string_view text);
Json parse(const QByteArray& text);
// Bytes the parser may read past the end of a text (never using them). A text followed by as
// many readable bytes of its buffer is parsed where it lies; any other is copied first.
inline constexpr size_t parsePadding = 64;
// Whether `text`, the start of `buffer`, is followed by parsePadding bytes of its capacity.
bool isPadded(std::string_view text, const QByteArray& buffer);
// As parse, leaving out every member with one of the `dropped` names, at any depth. `padded`:
// the text is followed by parsePadding readable bytes.
Json parseWithout(
    std::string_view text, std::span<const std::string_view> dropped, bool padded = false);
// The value of an element of a document simdjson has parsed, built as parse builds it.
Json fromElement(const simdjson::dom::element& element);
// Reads an object's members in order without building a value: `visit` gets each member's
// name and its value's textForm. Answers false, visiting nothing, when the text holds another
// kind of value; throws JsonParseError for text that is not JSON.
bool forEachMemberText(std::string_view text,
    const std::function<void(std::string_view name, std::string_view text)>& visit);

class Parsed;

// The elements of one list of a parsed JSON text, read one at a time: each is built as parse
// builds it, into one tree that the next element reuses, so a long list is read without
// building all of it first. Copies share the parsed text.
class ListElements {
public:
    // The name of the list's member.
    const std::string& key() const;
    // The names left out of the elements at any depth as they are built.
    std::span<const std::string_view> dropped() const;
    // At least the number of elements when there are fewer than 16 million; for reserving.
    size_t sizeHint() const;
    // Calls `each` with every element in order; the value it gets lives until the next call.
    void forEach(const std::function<void(const Json& element)>& each) const;
    // Calls `each` with every element in order as parsed, not built, for a reader that builds
    // only some of them (build gives the value forEach gives) and skips the rest.
    void forEachParsed(
        const std::function<void(const simdjson::dom::element& element)>& each) const;
    // The value forEach gives for an element of this list.
    Json build(const simdjson::dom::element& element) const;
    // Calls `read` with every element in order, read in place (Parsed); an element that is not
    // an object fails as requireObject fails for the list's name.
    void forEachObject(const std::function<void(const Parsed& element)>& read) const;

private:
    struct Source;
    explicit ListElements(std::shared_ptr<const Source> source);
    friend Json parseWithoutListed(std::string_view, std::span<const std::string_view>,
        std::string_view, std::optional<ListElements>&, bool);

    std::shared_ptr<const Source> m_source;
};

// An object of a parsed text (an element of ListElements, or an object within one) read in
// place: the readers below answer for it what they answer for the value ListElements::forEach
// builds of it (the members named in the list's dropped names left out at any depth, a repeated
// name's last value, null as missing), without building that value. Lent by reference for the
// time of one read: a record type that reads itself from it has `static R fromJson(const
// Parsed&)` beside its `fromJson(const Json&)`, from one body.
class Parsed {
public:
    // A member's value: an element of the parsed text, opaque here.
    struct Value {
        alignas(8) std::array<std::byte, 16> element;
    };
    struct Field {
        std::string_view name;
        Value value;
    };

    // What reading the objects of a list learns of them: the objects of one list mostly have the
    // same members in the same order, and their reader looks them up in the same order.
    struct Shape;

    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

private:
    friend struct ParsedAccess;
    friend const Value* member(const Parsed& object, std::string_view key);
    Parsed(std::span<const Field> fields, std::span<const std::string_view> dropped,
        std::uint64_t signs, Shape* shape)
        : m_fields(fields), m_dropped(dropped), m_signs(signs), m_shape(shape)
    { }

    std::span<const Field> m_fields;
    std::span<const std::string_view> m_dropped;
    // A bit for each field's name (ParsedAccess): a name whose bit is clear is no field's.
    std::uint64_t m_signs;
    // Where the next look-up starts: a record reads its members mostly in the order they come.
    mutable size_t m_next = 0;
    // The shape of this object's list, when it has the members of the list's last object.
    Shape* m_shape;
    // The look-ups so far, and the name of the last one (the member a nested object is read of).
    mutable size_t m_lookups = 0;
    mutable std::string_view m_lastLookup;
};

// As parseWithout. When the text is an object whose member `listed` holds a list, that list is
// built empty and its elements are left in `elements` instead, to be read one at a time.
Json parseWithoutListed(std::string_view text, std::span<const std::string_view> dropped,
    std::string_view listed, std::optional<ListElements>& elements, bool padded = false);

// Writes compact JSON text (UTF-8).
QByteArray dump(const Json& value);
// The same text, appended to `out`: no text of its own to copy.
void dumpTo(std::string& out, const Json& value);

// Whether every byte of `text` is printable ASCII other than a quote and a backslash: a text
// that JSON writes as it is, one character a byte.
bool isPlainText(std::string_view text);

// Whether `text` is one JSON value exactly as dumpTo writes the value that parse builds of it,
// so that the text can be kept as it is instead of being parsed and written again: no spacing,
// texts escaped only where JSON must and as dumpTo escapes (valid UTF-8 otherwise), integers as
// plain digits (not "-0", at most 18 of them), reals in their shortest form ("5.0", not "5.00"
// nor "5e0"), no member name twice in one object, nested at most 128 deep. False for anything else,
// JSON or not: such text has to be parsed and written again.
bool isWrittenForm(std::string_view text);

// Parts of that text, appended to `out`: a text (a QString as its UTF-8 form), a real ("5.0";
// null where not finite), an integer.
void dumpTextTo(std::string& out, std::string_view text);
void dumpTextTo(std::string& out, QStringView text);
void dumpNumberTo(std::string& out, double number);
void dumpNumberTo(std::string& out, qint64 number);

// The start of the value's JSON text with `indent` spaces of indentation, as dump(indent)
// writes it: a part at least `bytes` long, or the whole text when it is shorter.
std::string dumpStart(const Json& value, int indent, size_t bytes);

// The value's text form used by the lenient readers: integers as digits, reals in the shortest
// form that reads back with at least one fraction digit ("5.0"), texts as themselves, booleans
// as "true"/"false" and null as "null".
std::string textForm(const Json& value);

// Parses a whole decimal integer with optional sign; nothing else.
std::optional<qint64> parseWholeNumber(std::string_view text);
// Parses a decimal number with optional sign, fraction and exponent; nothing else.
std::optional<double> parseDecimal(std::string_view text);

// The member under key, or nullptr when missing or null. Throws when `object` is no object.
const Json* member(const Json& object, const char* key);

std::optional<qint64> readInt(const Json& object, const char* key);
std::optional<qint64> readIntText(const Json& object, const char* key);
std::optional<qint64> readIntText(const Json& object, const char* key, qint64 missingValue);
std::optional<double> readNumber(const Json& object, const char* key);
// As readNumber, but a missing or null key reads as missingValue (unparseable stays absent).
std::optional<double> readNumber(const Json& object, const char* key, double missingValue);
// Missing, null or unparseable gives the fallback.
double readNumberOr(const Json& object, const char* key, double fallback = 0.0);
std::optional<double> readReal(const Json& object, const char* key);
std::optional<QString> readText(const Json& object, const char* key);
std::optional<bool> readBool(const Json& object, const char* key);
std::optional<bool> readBoolText(const Json& object, const char* key);
// As readText, but an object under the key (a picture reference the back end sometimes
// sends as a structure) reads as absent.
std::optional<QString> readTextUnlessObject(const Json& object, const char* key);
// Any value as its text form; a missing or null key gives the text "null".
QString readTextForm(const Json& object, const char* key);

// The same readers for an object read in place.
const Parsed::Value* member(const Parsed& object, std::string_view key);
std::optional<qint64> readInt(const Parsed& object, std::string_view key);
std::optional<qint64> readIntText(const Parsed& object, std::string_view key);
std::optional<qint64> readIntText(const Parsed& object, std::string_view key, qint64 missingValue);
std::optional<double> readNumber(const Parsed& object, std::string_view key);
std::optional<double> readNumber(const Parsed& object, std::string_view key, double missingValue);
double readNumberOr(const Parsed& object, std::string_view key, double fallback = 0.0);
std::optional<double> readReal(const Parsed& object, std::string_view key);
// The longest text a record read in place (from an answer) holds, in bytes of UTF-8: a longer
// one fails as a member of the wrong type does. No text of a record comes near it.
inline constexpr size_t maxAnswerTextBytes = 1024 * 1024;
std::optional<QString> readText(const Parsed& object, std::string_view key);
std::optional<bool> readBool(const Parsed& object, std::string_view key);
std::optional<bool> readBoolText(const Parsed& object, std::string_view key);
std::optional<QString> readTextUnlessObject(const Parsed& object, std::string_view key);
QString readTextForm(const Parsed& object, std::string_view key);
// As readText and readTextUnlessObject, the text as the parsed answer holds it (UTF-8): valid
// while the parsed text lives.
std::optional<std::string_view> readTextUtf8(const Parsed& object, std::string_view key);
std::optional<std::string_view> readTextUtf8UnlessObject(
    const Parsed& object, std::string_view key);

bool isObject(const Parsed::Value& value);
bool isArray(const Parsed::Value& value);
void requireObject(const Parsed::Value& value, std::string_view key);
void requireArray(const Parsed::Value& value, std::string_view key);
// Calls `read` with the object `value`, a member of `parent`, read in place.
void readObject(const Parsed& parent, const Parsed::Value& value,
    const std::function<void(const Parsed& object)>& read);
size_t itemCount(const Parsed::Value& list);
void forEachItem(
    const Parsed::Value& list, const std::function<void(const Parsed::Value& item)>& each);
// The value built as ListElements::forEach builds it.
Json built(const Parsed& parent, const Parsed::Value& value);

// Whether R reads itself from an object read in place; other records are read from the value
// built of it.
template <class R>
concept ReadsInPlace = requires(const Parsed& object)
{
    {
        R::fromJson(object)
        } -> std::same_as<R>;
};

template <class R> R readRecordOf(const Parsed& parent, const Parsed::Value& value)
{
    if constexpr (ReadsInPlace<R>) {
        std::optional<R> record;
        readObject(
            parent, value, [&](const Parsed& object) { record.emplace(R::fromJson(object)); });
        return std::move(*record);
    } else {
        return R::fromJson(built(parent, value));
    }
}

template <class R> std::shared_ptr<R> readShared(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return nullptr;
    requireObject(*value, key);
    return std::make_shared<R>(readRecordOf<R>(object, *value));
}

template <class R> std::shared_ptr<R> readSharedIfObject(const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value || !isObject(*value))
        return nullptr;
    return std::make_shared<R>(readRecordOf<R>(object, *value));
}

template <class R>
std::optional<std::vector<std::shared_ptr<R>>> readSharedList(
    const Parsed& object, std::string_view key)
{
    const Parsed::Value* value = member(object, key);
    if (!value)
        return std::nullopt;
    requireArray(*value, key);
    std::vector<std::shared_ptr<R>> list;
    list.reserve(itemCount(*value));
    forEachItem(*value, [&](const Parsed::Value& item) {
        requireObject(item, key);
        list.push_back(std::make_shared<R>(readRecordOf<R>(object, item)));
    });
    return list;
}

void requireObject(const Json& value, const char* key);

template <class R> std::optional<R> readRecord(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    requireObject(*value, key);
    return R::fromJson(*value);
}

template <class R> std::shared_ptr<R> readShared(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return nullptr;
    requireObject(*value, key);
    return std::make_shared<R>(R::fromJson(*value));
}

void requireArray(const Json& value, const char* key);

template <class R> std::optional<std::vector<R>> readList(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    requireArray(*value, key);
    std::vector<R> list;
    list.reserve(value->size());
    for (const Json& element : *value) {
        requireObject(element, key);
        list.push_back(R::fromJson(element));
    }
    return list;
}

// As readShared, but a value that is not an object is ignored instead of failing the read.
template <class R> std::shared_ptr<R> readSharedIfObject(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_object())
        return nullptr;
    return std::make_shared<R>(R::fromJson(*value));
}

template <class R>
std::optional<std::vector<std::shared_ptr<R>>> readSharedList(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    requireArray(*value, key);
    std::vector<std::shared_ptr<R>> list;
    list.reserve(value->size());
    for (const Json& element : *value) {
        requireObject(element, key);
        list.push_back(std::make_shared<R>(R::fromJson(element)));
    }
    return list;
}

// As readSharedList on the object the elements were left out of.
template <class R> std::vector<std::shared_ptr<R>> readSharedList(const ListElements& elements)
{
    std::vector<std::shared_ptr<R>> list;
    list.reserve(elements.sizeHint());
    if constexpr (ReadsInPlace<R>) {
        elements.forEachObject([&](const Parsed& element) {
            list.push_back(std::make_shared<R>(R::fromJson(element)));
        });
    } else {
        elements.forEach([&](const Json& element) {
            requireObject(element, elements.key().c_str());
            list.push_back(std::make_shared<R>(R::fromJson(element)));
        });
    }
    return list;
}

// As readSharedList, but a value that is not an array reads as absent; elements that are not
// objects still fail the read.
template <class R>
std::optional<std::vector<std::shared_ptr<R>>> readSharedListIfArray(
    const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value || !value->is_array())
        return std::nullopt;
    return readSharedList<R>(object, key);
}

// An empty object with room for `members` members. An object that outgrows its room copies
// every member it holds (their names are const, so they cannot be moved), so records with many
// members make their room up front.
Json objectWithRoom(size_t members);

// Writers: absent scalars become null; numbers stay reals ("5.0"), integers stay integers.
Json write(const std::optional<qint64>& value);
Json write(const std::optional<double>& value);
Json write(const std::optional<QString>& value);
Json write(const std::optional<bool>& value);
Json write(const QString& value);

template <class R> Json write(const std::optional<R>& record)
{
    return record ? record->toJson() : Json();
}

template <class R> Json write(const std::shared_ptr<R>& record)
{
    return record ? record->toJson() : Json();
}

template <class R> Json write(const std::optional<std::vector<R>>& list)
{
    if (!list)
        return Json();
    Json array = Json::array();
    for (const auto& element : *list) {
        if constexpr (requires { element->toJson(); })
            array.push_back(element ? element->toJson() : Json());
        else
            array.push_back(element.toJson());
    }
    return array;
}

// "when set": the key is left out entirely while the field is absent.
template <class T> void writeWhenSet(Json& object, const char* key, const T& field)
{
    if (field)
        object[key] = write(field);
}

// Copies a record through its JSON form, the only copy records have.
template <class R> R copyOf(const R& record)
{
    return R::fromJson(record.toJson());
}

QString toQString(const std::string& utf8);
std::string toStd(const QString& text);

} // namespace json
