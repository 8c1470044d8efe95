// Filters over stored records: how each test reads the members it needs (from a kept copy of
// the index where there is one), the look-ups that narrow the records first, and the builders.
#include "core/local_db/db_filter.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "core/local_db/search_index.h"

namespace {

// Builds one look-up from the look-ups of the parts, each copy tagged with its part's position as
// `filterPart` so that matchesBesides and DbColumnTests::of can skip the part it stands for. For
// AllOf a part with no look-up is only left out, since the other parts still narrow the records;
// for AnyOf one such part means nothing can be narrowed. No parts at all gives null. For example,
// allOf({equals("state", "sent"), custom(p)}) gives one part with filterPart 0.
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

// A look-up of one member by kind, with `text` as the value compared where the kind needs one
// (Text).
std::shared_ptr<const DbLookup> memberLookup(
    DbLookup::Kind kind, const std::string& member, std::string text = {})
{
    DbLookup lookup;
    lookup.kind = kind;
    lookup.member = member;
    lookup.text = std::move(text);
    return std::make_shared<const DbLookup>(std::move(lookup));
}

// The members of every filter, each once, in the order first met: ["a","b"] and ["b","c"] give
// ["a","b","c"].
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

// Parts of a filter's nodes (named, as the nodes that hold them are).
namespace db_filter_parts {

// What a filter keeps of where it found kept data last: filters are built once and tested
// against many records of one index in a row.
template <class Kept> struct KeptCache {
    // The index generation `kept` was fetched for; a different generation means the index changed
    // and `kept` must be fetched again.
    quint64 generation = 0;
    const Kept* kept = nullptr;
};

// A member read from its kept copy where the record's index keeps one, else from the record.
class KeptMember {
public:
    explicit KeptMember(std::string member) : m_lookup(std::move(member)) { }

    const std::string& name() const { return m_lookup.member(); }

    // The column that holds the copy at `at`; null when the record must be read.
    const DbMemberColumn* keptAt(const DbRow& at) const
    {
        // No index (as in matches of a bare Json, whose DbRow is empty) means the record itself is
        // read.
        if (!at.index)
            return nullptr;
        // The column pointer is fetched once per generation, not once per record.
        if (m_cache.generation != at.index->generation())
            m_cache = {at.index->generation(), at.index->member(m_lookup.member())};
        // A column that exists but does not hold this row still sends the read to the record.
        return m_cache.kept && m_cache.kept->holds(at.row) ? m_cache.kept : nullptr;
    }

    DbMemberValue in(const DbValue& value, const DbRow& at) const
    {
        if (const DbMemberColumn* kept = keptAt(at))
            return kept->at(at.row);
        return DbMemberValue(m_lookup.in(value));
    }

private:
    // Remembers where the member was last found in a record, which speeds reading the next record.
    DbMemberLookup m_lookup;
    // Mutable so that the const tests can refresh it.
    mutable KeptCache<DbMemberColumn> m_cache;
};

} // namespace db_filter_parts

// Nodes are shared as const between copies of a filter; only their caches change during tests.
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

// With `text`, holds when some object element has `element` equal to that text; without it, when
// some object element lacks `element` or holds null there (dbMember gives null for both). A value
// that is absent or not an array holds for neither, and elements that are not objects are passed
// over.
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

// The member list is shared, so copying a filter does not copy it.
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
    // anyElementIsNull has an Absent look-up with an element name, so it is the one look-up kind
    // besides "none" that still lists its member.
    if (!lookup || (lookup->kind == DbLookup::Kind::Absent && lookup->element.empty()))
        members.push_back(member);
    node.kind = Node::Kind::Member;
    node.member.emplace(std::move(member));
    return DbFilter(
        std::make_shared<const Node>(std::move(node)), std::move(lookup), std::move(members));
}

// Tests the node against one record, recursing into parts. AllOf stops at the first failing part
// and AnyOf at the first holding one, so an empty AllOf holds and an empty AnyOf does not.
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
        // A kept column answers the plain tests without reading the record; the element tests need
        // the member's whole value and fall through.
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
        // The member's value from its kept copy or from the record.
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
        // A needle that was not valid UTF-16 was never set, so nothing contains it.
        if (!lookup.needle)
            return false;
        const std::string_view needle = *lookup.needle;
        if (at.index) {
            // The kept search texts are fetched once per generation, as KeptMember does for its
            // column.
            if (node.texts.generation != at.index->generation())
                node.texts = {at.index->generation(), at.index->texts(lookup.fields)};
            if (node.texts.kept)
                return node.texts.kept->at(at.row).find(needle) != std::string_view::npos;
        }
        // Without kept texts the search text is built from the record each time.
        return lookup.fields.textOf(value).find(needle) != std::string::npos;
    }
    case Node::Kind::Value: {
        const Json& whole = value.whole();
        try {
            // A predicate that throws, for example one reading a member of the wrong type, counts
            // as not holding.
            return node.predicate(whole);
        } catch (...) {
            return false;
        }
    }
    }
    return false;
}

// A member holding null reads the same as one that is missing: both give null, and so does a value
// that is not an object.
const Json* dbMember(const Json& value, const std::string& member)
{
    if (!value.is_object())
        return nullptr;
    auto it = value.find(member);
    if (it == value.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Tries first the position where the member was found in the last object read. When objects list
// their members in the same order, the name there matches and no search is needed; otherwise the
// member is searched for and its new position is remembered. A null value reads as absent.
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
    // A value already built is read through the remembered position; otherwise the DbValue gives
    // the member itself.
    if (const Json* built = value.built())
        return in(*built);
    return value.member(m_member);
}

// Joins the texts of the fields with one space before each field after the first, even for a field
// that is absent or not a text, so the fields keep their places: with fields a, b, c and only c =
// "x", the text is "  x". `into` is cleared first, so one buffer can serve many records.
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
    // Pure ASCII takes the byte-wise path. Any other byte sends the whole text through QString, so
    // it is lowered in the same way as the needle of containsText.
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
    // Null compares as absence, which the index can look up.
    if (expected.is_null()) {
        lookup = memberLookup(DbLookup::Kind::Absent, member);
        node.test = Node::Test::Absent;
    } else {
        // Only a text gets a look-up. A number or a boolean has none, so ofMember lists its
        // member.
        if (expected.is_string())
            lookup = memberLookup(DbLookup::Kind::Text, member, expected.get<std::string>());
        node.test = Node::Test::Equals;
        node.expected = std::move(expected);
    }
    return ofMember(std::move(node), std::move(member), std::move(lookup));
}

// A negation cannot narrow the records, so it has no look-up and lists its member itself.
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
    // A look-up of the text held by `element` in the elements of `member`.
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

// Presence has no look-up, so the member is listed.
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
    // One look-up serves both as the node's search and as the filter's look-up.
    auto lookup = std::make_shared<const DbLookup>(std::move(contains));
    Node node;
    node.kind = Node::Kind::Contains;
    node.contains = lookup;
    return DbFilter(std::make_shared<const Node>(std::move(node)), std::move(lookup));
}

// A predicate has no look-up and no member list; it is always tested on the whole value.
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
    // With an empty DbRow every member is read from `value` itself.
    return holds(*m_node, value, DbRow {});
}

bool DbFilter::matches(const DbValue& value, const DbRow& at) const
{
    return holds(*m_node, value, at);
}

// Tests every part except the one at `skipped`, the one its look-up already decided. A filter that
// is not AllOf is part 0 as a whole, so skipping 0 leaves nothing to test and the filter holds.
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

// Column tests for the parts that are left, in order; a non-AllOf filter is its own part 0, and an
// absent `skipped` skips nothing. When any part cannot be tested on the index's columns, none are
// given and the caller must test the records.
std::optional<DbColumnTests> DbColumnTests::of(
    const DbFilter& filter, const DbSearchIndex& index, std::optional<size_t> skipped)
{
    std::vector<const DbFilter*> parts;
    if (filter.m_node->kind == DbFilter::Node::Kind::AllOf) {
        const std::vector<DbFilter>& all = filter.m_node->parts;
        for (size_t p = 0; p < all.size(); ++p) {
            if (p != skipped)
                parts.push_back(&all[p]);
        }
    } else if (skipped.value_or(1) != 0) {
        parts.push_back(&filter);
    }
    DbColumnTests tests;
    for (const DbFilter* part : parts) {
        const std::optional<Test> test = testOf(*part, index);
        if (!test)
            return std::nullopt;
        tests.m_tests.push_back(*test);
    }
    return tests;
}

// Only a Member node, or the negation of one, whose member has a column in the index can be tested
// on columns; element tests cannot.
std::optional<DbColumnTests::Test> DbColumnTests::testOf(
    const DbFilter& part, const DbSearchIndex& index)
{
    using Node = DbFilter::Node;
    const Node* node = part.m_node.get();
    const bool negated = node->kind == Node::Kind::Not;
    if (negated)
        node = node->parts.front().m_node.get();
    if (node->kind != Node::Kind::Member)
        return std::nullopt;
    Test test;
    test.column = index.member(node->member->name());
    test.part = &part;
    if (!test.column)
        return std::nullopt;
    switch (node->test) {
    case Node::Test::Equals:
        // A whole number is kept as one in its cell; a value of any other kind is left to the
        // column's own comparison.
        if (const auto* number = node->expected.get_ptr<const Json::number_integer_t*>()) {
            // The integer's bits are kept as the cell to compare with, tagged as an Integer cell.
            test.cellKind = quint8(DbMemberValue::Kind::Integer);
            test.cell = std::bit_cast<quint64>(qint64(*number));
        }
        break;
    case Node::Test::Absent:
        // Absence alone decides the outcome.
        test.whenAbsent = true;
        test.presenceDecides = true;
        break;
    case Node::Test::Present:
        test.presenceDecides = true;
        test.whenPresent = true;
        break;
    case Node::Test::AnyElementEquals:
    case Node::Test::AnyElementIsNull:
        return std::nullopt;
    }
    // A negation swaps each outcome: for the absent, the present and the compared cell.
    if (negated) {
        test.whenAbsent = !test.whenAbsent;
        test.whenCellIs = !test.whenCellIs;
        test.whenPresent = !test.whenPresent;
    }
    return test;
}
