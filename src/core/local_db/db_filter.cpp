#include "core/local_db/db_filter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include <simdjson.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/local_db/search_index.h"

namespace {

// One parser per thread for reading members out of record texts, and the number of its latest
// parse: a DbValue whose number it still is may read that parse's document again.
struct TextParser {
    simdjson::dom::parser parser;
    simdjson::dom::object root;
    quint64 parses = 0;
};

TextParser& textParser()
{
    thread_local TextParser parser;
    return parser;
}

// Where the text (a quoted JSON string) that begins at `at` of `text` ends, past its closing
// quote; npos when the text ends first.
size_t quotedTextEnd(std::string_view text, size_t at)
{
    for (size_t from = at + 1;;) {
        const size_t quote = text.find('"', from);
        if (quote == std::string_view::npos)
            return std::string_view::npos;
        // Escaped only by an odd run of backslashes.
        size_t backslashes = 0;
        while (text[quote - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote + 1;
        from = quote + 1;
    }
}

// Where the value in written form (no spacing) that begins at `at` of `text` ends; npos when the
// text ends first.
size_t writtenValueEnd(std::string_view text, size_t at)
{
    size_t depth = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            at = quotedTextEnd(text, at);
            if (at == std::string_view::npos || depth == 0)
                return at;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++at;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return at; // a number or a word ended where its container does
            ++at;
            if (--depth == 0)
                return at;
        } else if (c == ',' && depth == 0) {
            return at;
        } else {
            ++at;
        }
    }
    return depth == 0 ? at : std::string_view::npos;
}

// Where the value of the member `name` of `text` (an object in written form) begins, found
// without stepping over the members before it: where `"name":` first follows `{` or `,` with no
// `{` or `[` between the object's opening and it, so that it can only be a name of the object
// itself. A name of letters, digits and underscores written that way begins a name: a quote
// within a text is escaped, and a text's closing quote is followed by `:`, `,`, `}` or `]`.
// None when that cannot be told so (then the members are stepped over one by one).
// Where `needle` (two bytes or more) first occurs in `text`, or npos: the places holding its
// first two bytes are found sixteen at a time and only those are compared whole. A record's
// member names are found this way in its text.
size_t findFrom(std::string_view text, std::string_view needle)
{
    const size_t size = needle.size();
    if (size < 2 || text.size() < size)
        return text.find(needle);
    const char* const data = text.data();
    const size_t lastStart = text.size() - size;
    const auto matchesAt
        = [&](size_t at) { return std::memcmp(data + at + 2, needle.data() + 2, size - 2) == 0; };
    size_t at = 0;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i second = _mm_set1_epi8(needle[1]);
    for (; at + 17 <= text.size(); at += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
        unsigned pairs = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(next, second))));
        while (pairs != 0) {
            const size_t start = at + size_t(std::countr_zero(pairs));
            if (start > lastStart)
                return std::string_view::npos;
            if (matchesAt(start))
                return start;
            pairs &= pairs - 1;
        }
    }
#endif
    for (; at <= lastStart; ++at) {
        if (data[at] == needle[0] && data[at + 1] == needle[1] && matchesAt(at))
            return at;
    }
    return std::string_view::npos;
}

std::optional<size_t> leadingMemberValue(std::string_view text, std::string_view name)
{
    constexpr size_t longestName = 62;
    if (name.empty() || name.size() > longestName)
        return std::nullopt;
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_'))
            return std::nullopt;
    }
    std::array<char, longestName + 3> quoted;
    quoted[0] = '"';
    std::memcpy(quoted.data() + 1, name.data(), name.size());
    quoted[name.size() + 1] = '"';
    quoted[name.size() + 2] = ':';
    const size_t quotedSize = name.size() + 3;
    const size_t found = findFrom(text.substr(1), std::string_view(quoted.data(), quotedSize));
    if (found == std::string_view::npos)
        return std::nullopt;
    const size_t at = found + 1;
    if (text[at - 1] != '{' && text[at - 1] != ',')
        return std::nullopt;
    if (std::memchr(text.data() + 1, '{', at - 1) || std::memchr(text.data() + 1, '[', at - 1))
        return std::nullopt;
    return at + quotedSize;
}

// The text of the value of the top-level member `name` of `text`, an object in written form
// (no spacing; the database writes each name once); empty when the object has no such member,
// none when the text is not such an object. `name` needs no escapes.
std::optional<std::string_view> writtenMember(std::string_view text, std::string_view name)
{
    if (text.size() < 2 || text.front() != '{')
        return std::nullopt;
    if (text[1] == '}')
        return std::string_view();
    if (const std::optional<size_t> valueStart = leadingMemberValue(text, name)) {
        const size_t valueEnd = writtenValueEnd(text, *valueStart);
        if (valueEnd == std::string_view::npos || valueEnd == *valueStart || valueEnd >= text.size()
            || (text[valueEnd] != ',' && text[valueEnd] != '}'))
            return std::nullopt;
        return text.substr(*valueStart, valueEnd - *valueStart);
    }
    for (size_t at = 1; at < text.size();) {
        if (text[at] != '"')
            return std::nullopt;
        const size_t nameEnd = quotedTextEnd(text, at);
        if (nameEnd == std::string_view::npos || nameEnd >= text.size() || text[nameEnd] != ':')
            return std::nullopt;
        const size_t valueStart = nameEnd + 1;
        const size_t valueEnd = writtenValueEnd(text, valueStart);
        if (valueEnd == std::string_view::npos || valueEnd == valueStart || valueEnd >= text.size())
            return std::nullopt;
        if (text.substr(at + 1, nameEnd - at - 2) == name)
            return text.substr(valueStart, valueEnd - valueStart);
        if (text[valueEnd] == '}')
            return std::string_view();
        if (text[valueEnd] != ',')
            return std::nullopt;
        at = valueEnd + 1;
    }
    return std::nullopt;
}

// The value of a member's text, as parse builds it; a text without escapes, null and the two
// words are built without a parse.
Json writtenValue(std::string_view text)
{
    switch (text.front()) {
    case 'n':
        if (text == "null")
            return Json();
        break;
    case 't':
        if (text == "true")
            return true;
        break;
    case 'f':
        if (text == "false")
            return false;
        break;
    case '"':
        if (text.find('\\') == std::string_view::npos && text.size() >= 2)
            return std::string(text.substr(1, text.size() - 2));
        break;
    default:
        break;
    }
    return json::parse(text);
}

void unwrapInPlace(Json& value, bool mayBeWrapper)
{
    if (value.is_array()) {
        for (Json& element : value)
            unwrapInPlace(element, true);
        return;
    }
    if (!value.is_object())
        return;
    if (mayBeWrapper && value.size() == 1 && value.begin().key() == "@"
        && value.begin().value().is_object()) {
        Json inner = std::move(value.begin().value());
        value = std::move(inner);
        unwrapInPlace(value, false);
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it)
        unwrapInPlace(it.value(), true);
}

template <class T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNumbers(const Json& a, const Json& b)
{
    if (a.is_number_float() || b.is_number_float())
        return threeWay(a.get<double>(), b.get<double>());
    if (a.is_number_unsigned() && b.is_number_unsigned())
        return threeWay(a.get<quint64>(), b.get<quint64>());
    if (a.is_number_unsigned())
        return b.get<qint64>() < 0 ? 1 : threeWay(a.get<quint64>(), quint64(b.get<qint64>()));
    if (b.is_number_unsigned())
        return a.get<qint64>() < 0 ? -1 : threeWay(quint64(a.get<qint64>()), b.get<quint64>());
    return threeWay(a.get<qint64>(), b.get<qint64>());
}

std::shared_ptr<const DbLookup> combinedLookup(
    DbLookup::Kind kind, const std::vector<DbFilter>& filters)
{
    DbLookup combined;
    combined.kind = kind;
    for (size_t f = 0; f < filters.size(); ++f) {
        if (const DbLookup* part = filters[f].lookup()) {
            combined.parts.push_back(*part);
            combined.parts.back().filterPart = f;
        } else if (kind == DbLookup::Kind::AnyOf)
            return nullptr; // one part may hold for any record
    }
    if (combined.parts.empty())
        return nullptr;
    return std::make_shared<const DbLookup>(std::move(combined));
}

std::shared_ptr<const DbLookup> memberLookup(
    DbLookup::Kind kind, const std::string& member, std::string text = {})
{
    DbLookup lookup;
    lookup.kind = kind;
    lookup.member = member;
    lookup.text = std::move(text);
    return std::make_shared<const DbLookup>(std::move(lookup));
}

std::vector<std::string> membersOf(const std::vector<DbFilter>& filters)
{
    std::vector<std::string> members;
    for (const DbFilter& filter : filters) {
        for (const std::string& member : filter.members()) {
            if (std::find(members.begin(), members.end(), member) == members.end())
                members.push_back(member);
        }
    }
    return members;
}

} // namespace

void dbUnwrapInPlace(Json& value)
{
    unwrapInPlace(value, true);
}

bool dbMayHoldWrappedValues(std::string_view text)
{
    // '@' is rare in records, '"' is everywhere, so the search looks for the former.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, '@', size_t(end - at)));
        if (!at)
            return false;
        if (at > begin && at[-1] == '"')
            return true;
    }
    return false;
}

Json dbValueOf(std::string_view text)
{
    Json value = json::parse(text);
    if (dbMayHoldWrappedValues(text))
        dbUnwrapInPlace(value);
    return value;
}

const Json& DbValue::whole() const
{
    if (const Json* value = built())
        return *value;
    m_whole = dbValueOf(m_text);
    return *m_whole;
}

const Json* DbValue::member(const std::string& name) const
{
    if (const Json* value = built())
        return dbMember(*value, name);
    for (const auto& [read, held] : m_members) {
        if (read == name)
            return held.is_null() ? nullptr : &held;
    }
    // A wrapped value needs unwrapping, which the whole value gets.
    if (dbMayHoldWrappedValues(m_text))
        return dbMember(whole(), name);
    // The texts the database keeps are in written form: the member's text is found without
    // parsing the rest, and only it is built.
    if (json::isPlainText(name)) {
        if (const std::optional<std::string_view> text = writtenMember(m_text, name)) {
            m_members.emplace_front(name, text->empty() ? Json() : writtenValue(*text));
            const Json& kept = m_members.front().second;
            return kept.is_null() ? nullptr : &kept;
        }
    }
    TextParser& parser = textParser();
    if (m_parse == 0 || m_parse != parser.parses) {
        simdjson::dom::element root;
        if (parser.parser.parse(m_text.data(), m_text.size(), true).get(root) || !root.is_object())
            return dbMember(whole(), name); // throws as whole() does
        parser.root = simdjson::dom::object(root);
        m_parse = ++parser.parses;
    }
    // The texts the database writes hold each name once.
    simdjson::dom::element found;
    Json held;
    if (!parser.root.at_key(name).get(found))
        held = json::fromElement(found);
    m_members.emplace_front(name, std::move(held));
    const Json& kept = m_members.front().second;
    return kept.is_null() ? nullptr : &kept;
}

DbValue::Peek DbValue::peek(std::string_view name) const
{
    using Kind = Peek::Kind;
    if (built() || !m_members.empty() || !json::isPlainText(name) || dbMayHoldWrappedValues(m_text))
        return {};
    const std::optional<std::string_view> text = writtenMember(m_text, name);
    if (!text)
        return {};
    if (text->empty() || *text == "null")
        return {Kind::Absent, {}};
    if (text->front() != '"')
        return {Kind::Other, {}};
    if (text->size() < 2 || text->find('\\') != std::string_view::npos)
        return {};
    return {Kind::Text, text->substr(1, text->size() - 2)};
}

// Parts of a filter's nodes (named, as the nodes that hold them are).
namespace db_filter_parts {

// What a filter keeps of where it found kept data last: filters are built once and tested
// against many records of one index in a row.
template <class Kept> struct KeptCache {
    quint64 generation = 0;
    const Kept* kept = nullptr;
};

// A member read from its kept copy where the record's index keeps one, else from the record.
class KeptMember {
public:
    explicit KeptMember(std::string member) : m_lookup(std::move(member)) { }

    // The column that holds the copy at `at`; null when the record must be read.
    const DbMemberColumn* keptAt(const DbRow& at) const
    {
        if (!at.index)
            return nullptr;
        if (m_cache.generation != at.index->generation())
            m_cache = {at.index->generation(), at.index->member(m_lookup.member())};
        return m_cache.kept && m_cache.kept->holds(at.row) ? m_cache.kept : nullptr;
    }

    DbMemberValue in(const DbValue& value, const DbRow& at) const
    {
        if (const DbMemberColumn* kept = keptAt(at))
            return kept->at(at.row);
        return DbMemberValue(m_lookup.in(value));
    }

private:
    DbMemberLookup m_lookup;
    mutable KeptCache<DbMemberColumn> m_cache;
};

} // namespace db_filter_parts

struct DbFilter::Node {
    enum class Kind { AllOf, AnyOf, Not, Member, Contains, Value };
    // What a Member node tests of its member's value.
    enum class Test { Equals, Absent, Present, AnyElementEquals, AnyElementIsNull };

    Kind kind = Kind::Value;
    // AllOf, AnyOf: the filters, in order; Not: the one it negates.
    std::vector<DbFilter> parts;
    // Member: the member, the test, and what it compares with (Equals: a value other than null;
    // the element tests: the element's name and, for AnyElementEquals, its text).
    std::optional<db_filter_parts::KeptMember> member;
    Test test = Test::Equals;
    Json expected;
    std::string element;
    std::string text;
    // Contains: the look-up (its fields and needle) and where the search texts were found last.
    std::shared_ptr<const DbLookup> contains;
    mutable db_filter_parts::KeptCache<DbTextColumn> texts;
    // Value: the custom predicate; one that throws counts as false.
    Predicate predicate;
};

namespace {

bool anyElementHolds(
    const DbMemberValue& value, const std::string& element, const std::string* text)
{
    const Json* actual = value.built();
    if (!actual || !actual->is_array())
        return false;
    return std::any_of(actual->begin(), actual->end(), [&](const Json& item) {
        if (!item.is_object())
            return false;
        const Json* held = dbMember(item, element);
        if (!text)
            return !held;
        return held && held->is_string() && held->get_ref<const std::string&>() == *text;
    });
}

} // namespace

DbFilter::DbFilter(std::shared_ptr<const Node> node, std::shared_ptr<const DbLookup> lookup,
    std::vector<std::string> members)
    : m_node(std::move(node)), m_lookup(std::move(lookup)),
      m_members(std::make_shared<const std::vector<std::string>>(std::move(members)))
{ }

DbFilter DbFilter::ofMember(Node node, std::string member, std::shared_ptr<const DbLookup> lookup)
{
    // A test whose own index narrows the records has little left to decide, unless it tests a
    // member's absence: many records may lack it (all the orders not sent yet).
    std::vector<std::string> members;
    if (!lookup || (lookup->kind == DbLookup::Kind::Absent && lookup->element.empty()))
        members.push_back(member);
    node.kind = Node::Kind::Member;
    node.member.emplace(std::move(member));
    return DbFilter(
        std::make_shared<const Node>(std::move(node)), std::move(lookup), std::move(members));
}

bool DbFilter::holds(const Node& node, const DbValue& value, const DbRow& at)
{
    switch (node.kind) {
    case Node::Kind::AllOf:
        for (const DbFilter& part : node.parts) {
            if (!holds(*part.m_node, value, at))
                return false;
        }
        return true;
    case Node::Kind::AnyOf:
        for (const DbFilter& part : node.parts) {
            if (holds(*part.m_node, value, at))
                return true;
        }
        return false;
    case Node::Kind::Not:
        return !holds(*node.parts.front().m_node, value, at);
    case Node::Kind::Member: {
        if (const DbMemberColumn* kept = node.member->keptAt(at)) {
            switch (node.test) {
            case Node::Test::Equals:
                return kept->equalsAt(at.row, node.expected);
            case Node::Test::Absent:
                return kept->absentAt(at.row);
            case Node::Test::Present:
                return !kept->absentAt(at.row);
            case Node::Test::AnyElementEquals:
            case Node::Test::AnyElementIsNull:
                break;
            }
        }
        const DbMemberValue actual = node.member->in(value, at);
        switch (node.test) {
        case Node::Test::Equals:
            return actual.equals(node.expected);
        case Node::Test::Absent:
            return actual.absent();
        case Node::Test::Present:
            return !actual.absent();
        case Node::Test::AnyElementEquals:
            return anyElementHolds(actual, node.element, &node.text);
        case Node::Test::AnyElementIsNull:
            return anyElementHolds(actual, node.element, nullptr);
        }
        return false;
    }
    case Node::Kind::Contains: {
        const DbLookup& lookup = *node.contains;
        if (!lookup.needle)
            return false;
        const std::string_view needle = *lookup.needle;
        if (at.index) {
            if (node.texts.generation != at.index->generation())
                node.texts = {at.index->generation(), at.index->texts(lookup.fields)};
            if (node.texts.kept)
                return node.texts.kept->at(at.row).find(needle) != std::string_view::npos;
        }
        return lookup.fields.textOf(value).find(needle) != std::string::npos;
    }
    case Node::Kind::Value: {
        const Json& whole = value.whole();
        try {
            return node.predicate(whole);
        } catch (...) {
            return false;
        }
    }
    }
    return false;
}

const Json* dbMember(const Json& value, const std::string& member)
{
    if (!value.is_object())
        return nullptr;
    auto it = value.find(member);
    if (it == value.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json* DbMemberLookup::in(const Json& value) const
{
    if (!value.is_object())
        return nullptr;
    const Json::object_t& members = value.get_ref<const Json::object_t&>();
    auto it = m_at < members.size() ? members.begin() + qsizetype(m_at) : members.end();
    if (it == members.end() || it->first != m_member) {
        it = members.find(m_member);
        if (it == members.end())
            return nullptr;
        m_at = size_t(it - members.begin());
    }
    return it->second.is_null() ? nullptr : &it->second;
}

const Json* DbMemberLookup::in(const DbValue& value) const
{
    if (const Json* built = value.built())
        return in(*built);
    return value.member(m_member);
}

void DbSearchFields::textOf(const DbValue& value, std::string& into) const
{
    into.clear();
    bool first = true;
    bool ascii = true;
    for (const std::string& member : members) {
        if (!first)
            into += ' ';
        first = false;
        const Json* held = value.member(member);
        if (!held || !held->is_string())
            continue;
        const std::string& text = held->get_ref<const std::string&>();
        ascii = ascii && std::all_of(text.begin(), text.end(), [](char c) {
            return (unsigned char)c < 0x80;
        });
        into += text;
    }
    if (!ignoreCase)
        return;
    if (ascii) {
        // Lowered as QString lowers them, without the trip through UTF-16.
        for (char& c : into) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return;
    }
    // Read as a QString reads it (a malformed sequence as a replacement character) and lowered.
    into = QString::fromUtf8(into).toLower().toStdString();
}

std::string DbSearchFields::textOf(const DbValue& value) const
{
    std::string text;
    textOf(value, text);
    return text;
}

DbFilter DbFilter::equals(std::string member, Json expected)
{
    // Only texts and absence are indexed: a text equals nothing but the same text.
    std::shared_ptr<const DbLookup> lookup;
    Node node;
    if (expected.is_null()) {
        lookup = memberLookup(DbLookup::Kind::Absent, member);
        node.test = Node::Test::Absent;
    } else {
        if (expected.is_string())
            lookup = memberLookup(DbLookup::Kind::Text, member, expected.get<std::string>());
        node.test = Node::Test::Equals;
        node.expected = std::move(expected);
    }
    return ofMember(std::move(node), std::move(member), std::move(lookup));
}

DbFilter DbFilter::notEquals(std::string member, Json value)
{
    std::vector<std::string> members {member};
    Node node;
    node.kind = Node::Kind::Not;
    node.parts.push_back(equals(std::move(member), std::move(value)));
    return DbFilter(std::make_shared<const Node>(std::move(node)), nullptr, std::move(members));
}

DbFilter DbFilter::anyElementEquals(std::string member, std::string element, std::string text)
{
    DbLookup lookup;
    lookup.kind = DbLookup::Kind::Text;
    lookup.member = member;
    lookup.element = element;
    lookup.text = text;
    Node node;
    node.test = Node::Test::AnyElementEquals;
    node.element = std::move(element);
    node.text = std::move(text);
    return ofMember(
        std::move(node), std::move(member), std::make_shared<const DbLookup>(std::move(lookup)));
}

DbFilter DbFilter::anyElementIsNull(std::string member, std::string element)
{
    DbLookup lookup;
    lookup.kind = DbLookup::Kind::Absent;
    lookup.member = member;
    lookup.element = element;
    Node node;
    node.test = Node::Test::AnyElementIsNull;
    node.element = std::move(element);
    return ofMember(
        std::move(node), std::move(member), std::make_shared<const DbLookup>(std::move(lookup)));
}

DbFilter DbFilter::isNull(std::string member)
{
    auto lookup = memberLookup(DbLookup::Kind::Absent, member);
    Node node;
    node.test = Node::Test::Absent;
    return ofMember(std::move(node), std::move(member), std::move(lookup));
}

DbFilter DbFilter::notNull(std::string member)
{
    Node node;
    node.test = Node::Test::Present;
    return ofMember(std::move(node), std::move(member));
}

DbFilter DbFilter::containsText(DbSearchFields fields, const QString& needle)
{
    DbLookup contains;
    contains.kind = DbLookup::Kind::Contains;
    // A needle with a lone surrogate is no text: no search text, read from UTF-8, holds one.
    if (needle.isValidUtf16())
        contains.needle = (fields.ignoreCase ? needle.toLower() : needle).toStdString();
    contains.fields = std::move(fields);
    auto lookup = std::make_shared<const DbLookup>(std::move(contains));
    Node node;
    node.kind = Node::Kind::Contains;
    node.contains = lookup;
    return DbFilter(std::make_shared<const Node>(std::move(node)), std::move(lookup));
}

DbFilter DbFilter::custom(Predicate predicate)
{
    Node node;
    node.kind = Node::Kind::Value;
    node.predicate = std::move(predicate);
    return DbFilter(std::make_shared<const Node>(std::move(node)));
}

DbFilter DbFilter::allOf(std::vector<DbFilter> filters)
{
    auto lookup = combinedLookup(DbLookup::Kind::AllOf, filters);
    auto members = membersOf(filters);
    Node node;
    node.kind = Node::Kind::AllOf;
    node.parts = std::move(filters);
    return DbFilter(
        std::make_shared<const Node>(std::move(node)), std::move(lookup), std::move(members));
}

DbFilter DbFilter::anyOf(std::vector<DbFilter> filters)
{
    auto lookup = combinedLookup(DbLookup::Kind::AnyOf, filters);
    auto members = membersOf(filters);
    Node node;
    node.kind = Node::Kind::AnyOf;
    node.parts = std::move(filters);
    return DbFilter(
        std::make_shared<const Node>(std::move(node)), std::move(lookup), std::move(members));
}

bool DbFilter::matches(const Json& value) const
{
    return holds(*m_node, value, DbRow {});
}

bool DbFilter::matches(const DbValue& value, const DbRow& at) const
{
    return holds(*m_node, value, at);
}

bool DbFilter::matchesBesides(size_t skipped, const DbValue& value, const DbRow& at) const
{
    if (m_node->kind != Node::Kind::AllOf)
        return skipped == 0 || holds(*m_node, value, at);
    const std::vector<DbFilter>& parts = m_node->parts;
    for (size_t p = 0; p < parts.size(); ++p) {
        if (p != skipped && !holds(*parts[p].m_node, value, at))
            return false;
    }
    return true;
}

int dbKindRank(const Json* value)
{
    if (!value)
        return 0;
    switch (value->type()) {
    case Json::value_t::boolean:
        return 1;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return 2;
    case Json::value_t::string:
        return 3;
    case Json::value_t::binary:
        return 4;
    case Json::value_t::array:
        return 5;
    case Json::value_t::object:
        return 6;
    default:
        return 0;
    }
}

int compareDbValues(const Json* a, const Json* b)
{
    // Sort members are mostly texts: they skip the ranking of kinds.
    if (a && b && a->is_string() && b->is_string())
        return threeWay(
            a->get_ref<const std::string&>().compare(b->get_ref<const std::string&>()), 0);
    const int rankA = dbKindRank(a);
    const int rankB = dbKindRank(b);
    if (rankA != rankB)
        return threeWay(rankA, rankB);
    if (!a || !b || a->is_null())
        return 0;
    switch (a->type()) {
    case Json::value_t::boolean:
        return threeWay(a->get<bool>(), b->get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return compareNumbers(*a, *b);
    case Json::value_t::string:
        return threeWay(
            a->get_ref<const std::string&>().compare(b->get_ref<const std::string&>()), 0);
    case Json::value_t::array: {
        const size_t common = std::min(a->size(), b->size());
        for (size_t i = 0; i < common; ++i) {
            const Json& x = (*a)[i];
            const Json& y = (*b)[i];
            const int order
                = compareDbValues(x.is_null() ? nullptr : &x, y.is_null() ? nullptr : &y);
            if (order != 0)
                return order;
        }
        return threeWay(a->size(), b->size());
    }
    default:
        return 0;
    }
}

namespace {

constexpr size_t spareRoomCount = 2;
constexpr size_t keptMatchesAtMost = size_t(1) << 20;
constexpr size_t spareKeyListCount = 2;

} // namespace

DbSlicerRooms::Room DbSlicerRooms::take()
{
    const std::lock_guard lock(m_mutex);
    if (m_spare.empty())
        return {};
    Room room = std::move(m_spare.back());
    m_spare.pop_back();
    return room;
}

void DbSlicerRooms::giveBack(Room room)
{
    if (room.matches.capacity() > keptMatchesAtMost)
        return;
    room.matches.clear();
    room.values.clear();
    room.positions.clear();
    const std::lock_guard lock(m_mutex);
    if (m_spare.size() < spareRoomCount)
        m_spare.push_back(std::move(room));
}

void DbSlicerRooms::prepare(size_t matches, size_t width)
{
    matches = std::min(matches, keptMatchesAtMost);
    Room room = take();
    // Sized, not reserved: the sizing writes every page, which stays the room's once cleared.
    const auto makeRoom = [](auto& column, size_t size) {
        if (column.capacity() < size)
            column.resize(size);
    };
    makeRoom(room.matches, matches);
    makeRoom(room.values, matches * width);
    makeRoom(room.positions, matches);
    giveBack(std::move(room));
    // A search's own list and the list it is merged into with the exact look-ups beside it.
    std::vector<std::vector<qint64>> lists;
    for (size_t i = 0; i < spareKeyListCount; ++i) {
        lists.push_back(takeKeys());
        makeRoom(lists.back(), matches);
    }
    for (std::vector<qint64>& keys : lists)
        giveBackKeys(std::move(keys));
}

std::vector<qint64> DbSlicerRooms::takeKeys()
{
    const std::lock_guard lock(m_mutex);
    if (m_spareKeys.empty())
        return {};
    std::vector<qint64> keys = std::move(m_spareKeys.back());
    m_spareKeys.pop_back();
    return keys;
}

void DbSlicerRooms::giveBackKeys(std::vector<qint64> keys)
{
    if (keys.capacity() > keptMatchesAtMost || keys.capacity() == 0)
        return;
    keys.clear();
    const std::lock_guard lock(m_mutex);
    if (m_spareKeys.size() < spareKeyListCount) {
        m_spareKeys.push_back(std::move(keys));
        return;
    }
    // The largest lists are kept: a long list is what fresh memory makes slow.
    const auto smallest = std::min_element(m_spareKeys.begin(), m_spareKeys.end(),
        [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    if (smallest->capacity() < keys.capacity())
        *smallest = std::move(keys);
}

DbSlicer::DbSlicer(const std::vector<DbSortOrder>& orders, DbSlicerRooms& rooms)
    : m_orders(orders), m_rooms(rooms), m_room(rooms.take())
{
    for (const DbSortOrder& order : orders)
        m_members.emplace_back(order.member);
    m_kept.resize(m_members.size(), nullptr);
}

DbSlicer::~DbSlicer()
{
    m_rooms.giveBack(std::move(m_room));
}

void DbSlicer::add(qint64 key, std::string_view text, const DbValue& value, const DbRow& at)
{
    if (m_room.matches.empty() && at.index != m_index) {
        m_index = at.index;
        for (size_t o = 0; o < m_members.size(); ++o)
            m_kept[o] = m_index ? m_index->member(m_members[o].member()) : nullptr;
    }
    const bool kept = at.index && at.index == m_index;
    m_room.matches.emplace_back(key, text);
    for (size_t o = 0; o < m_members.size(); ++o) {
        if (kept && m_kept[o] && m_kept[o]->holds(at.row)) {
            m_room.values.push_back((quintptr(at.row) << 1) | 1);
            continue;
        }
        const Json* read = m_members[o].in(value);
        if (read) {
            m_read.push_front(*read);
            read = &m_read.front();
        }
        m_room.values.push_back(reinterpret_cast<quintptr>(read));
    }
}

std::vector<DbMatch> DbSlicer::slice(qint64 offset, std::optional<qint64> limit)
{
    const size_t size = m_room.matches.size();
    const size_t first = size_t(std::clamp<qint64>(offset, 0, qint64(size)));
    const size_t last
        = limit ? first + size_t(std::clamp<qint64>(*limit, 0, qint64(size - first))) : size;
    if (m_orders.empty() || first == last) {
        return std::vector<DbMatch>(
            m_room.matches.begin() + qsizetype(first), m_room.matches.begin() + qsizetype(last));
    }
    // Ties go to the earlier match, which makes the order total and the same as a stable
    // sort's.
    const size_t width = m_orders.size();
    const auto valueOf = [&](size_t o, quintptr value) {
        return (value & 1) != 0 ? m_kept[o]->at(size_t(value >> 1))
                                : DbMemberValue(reinterpret_cast<const Json*>(value));
    };
    // Two kept copies compare in their column, without being read out of it.
    const auto compare = [&](size_t o, quintptr x, quintptr y) {
        if ((x & y & 1) != 0)
            return m_kept[o]->compareRows(size_t(x >> 1), size_t(y >> 1));
        return compareDbMemberValues(valueOf(o, x), valueOf(o, y));
    };
    const quintptr* values = m_room.values.data();
    const auto before = [&](quint32 a, quint32 b) {
        const quintptr* x = values + size_t(a) * width;
        const quintptr* y = values + size_t(b) * width;
        for (size_t o = 0; o < width; ++o) {
            const int c = compare(o, x[o], y[o]);
            if (c != 0)
                return m_orders[o].ascending ? c < 0 : c > 0;
        }
        return a < b;
    };
    std::vector<quint32>& positions = m_room.positions;
    positions.resize(size);
    for (size_t i = 0; i < size; ++i)
        positions[i] = quint32(i);
    const auto begin = positions.begin();
    if (first > 0)
        std::nth_element(begin, begin + qsizetype(first), positions.end(), before);
    std::partial_sort(begin + qsizetype(first), begin + qsizetype(last), positions.end(), before);

    std::vector<DbMatch> slice;
    slice.reserve(last - first);
    for (size_t i = first; i < last; ++i)
        slice.push_back(m_room.matches[positions[i]]);
    return slice;
}
