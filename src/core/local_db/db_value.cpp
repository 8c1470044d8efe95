// A stored record's value as its text: a member read out of that text without parsing the rest
// where the text is in written form, the whole value built once when needed, and the values
// wrapped as {"@": ...} unwrapped.
#include "core/local_db/db_filter.h"
#include "core/local_db/local_database_parts.h"

#include <bit>
#include <cstring>
#include <optional>

#include <simdjson.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

bool local_database_parts::writtenElementTexts(std::string_view text, std::string_view member,
    std::string_view element, std::vector<std::string_view>& texts, bool& absent)
{
    texts.clear();
    absent = false;
    if (!json::isPlainText(member) || !json::isPlainText(element) || dbMayHoldWrappedValues(text))
        return false;
    const std::optional<std::string_view> list = writtenMember(text, member);
    if (!list)
        return false;
    if (list->size() < 2 || list->front() != '[' || (*list)[1] == ']')
        return true; // missing, null, no list or an empty one: nothing filed
    for (size_t at = 1;;) {
        const size_t end = writtenValueEnd(*list, at);
        if (end == std::string_view::npos || end == at || end >= list->size())
            return false;
        if ((*list)[at] == '{') {
            const std::optional<std::string_view> held
                = writtenMember(list->substr(at, end - at), element);
            if (!held)
                return false;
            if (held->empty() || *held == "null") {
                absent = true;
            } else if (held->front() == '"') {
                if (held->size() < 2 || held->find('\\') != std::string_view::npos)
                    return false;
                texts.push_back(held->substr(1, held->size() - 2));
            }
        }
        if ((*list)[end] == ']')
            return true;
        if ((*list)[end] != ',')
            return false;
        at = end + 1;
    }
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
    m_whole = dbValueOf(text());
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
    const std::string_view written = text();
    // A wrapped value needs unwrapping, which the whole value gets.
    if (dbMayHoldWrappedValues(written))
        return dbMember(whole(), name);
    // The texts the database keeps are in written form: the member's text is found without
    // parsing the rest, and only it is built.
    if (json::isPlainText(name)) {
        if (const std::optional<std::string_view> text = writtenMember(written, name)) {
            m_members.emplace_front(name, text->empty() ? Json() : writtenValue(*text));
            const Json& kept = m_members.front().second;
            return kept.is_null() ? nullptr : &kept;
        }
    }
    TextParser& parser = textParser();
    if (m_parse == 0 || m_parse != parser.parses) {
        simdjson::dom::element root;
        if (parser.parser.parse(written.data(), written.size(), true).get(root)
            || !root.is_object())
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
    if (built() || !m_members.empty() || !json::isPlainText(name)
        || dbMayHoldWrappedValues(this->text()))
        return {};
    const std::optional<std::string_view> text = writtenMember(this->text(), name);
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
