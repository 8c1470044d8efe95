#pragma once

// Filters and sort orders over the records of one collection of the local database.

#include <forward_list>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

#include "core/json/json.h"
#include "core/local_db/db_member_column.h"

class DbSearchIndex;

// A record under test: a value already built, or the compact JSON text that the database keeps
// of it (as its file line holds it). Tests of single members read them straight from the text;
// the whole value is built only when something asks for it, and then once.
class DbValue {
public:
    DbValue(const Json& value) : m_value(&value) { }
    explicit DbValue(std::string_view text) : m_text(text) { }
    explicit DbValue(const std::string& text) : m_text(text) { }
    // The text that `text` points at, read once something asks for it: a walk over many
    // records then reads the texts of those that a test or a visit reads only.
    explicit DbValue(const std::string_view* text) : m_textAt(text) { }
    DbValue(const DbValue&) = delete;
    DbValue& operator=(const DbValue&) = delete;

    // The record's text; empty for a value built already.
    std::string_view text() const
    {
        if (m_textAt) {
            m_text = *m_textAt;
            m_textAt = nullptr;
        }
        return m_text;
    }

    const Json& whole() const;
    // The top-level member, or nullptr when it is missing or null. Stays valid while the value
    // lives.
    const Json* member(const std::string& name) const;
    // What the top-level member is, told from the text without building anything, where that can
    // be told so: Absent when it is missing or null, Text with the characters of a text that
    // holds no escapes, Other for any other value; Unknown when only member() can tell.
    struct Peek {
        enum class Kind { Unknown, Absent, Text, Other } kind = Kind::Unknown;
        std::string_view text;
    };
    Peek peek(std::string_view name) const;
    // The value, when it is built already.
    const Json* built() const { return m_value ? m_value : (m_whole ? &*m_whole : nullptr); }

private:
    const Json* m_value = nullptr;
    mutable std::string_view m_text;
    mutable const std::string_view* m_textAt = nullptr;
    mutable std::optional<Json> m_whole;
    // Members read from the text, by name.
    mutable std::forward_list<std::pair<std::string, Json>> m_members;
    // Which parse of this thread's parser holds the text (0: none).
    mutable quint64 m_parse = 0;
};

// The value that a record's text holds: built and, where the text holds wrapped special values,
// unwrapped. Throws json::JsonParseError when the text is not JSON.
Json dbValueOf(std::string_view text);
// Whether a record text may hold a member named "@...", that is a wrapped value.
bool dbMayHoldWrappedValues(std::string_view text);
// Puts back the values that a record text holds wrapped.
void dbUnwrapInPlace(Json& value);

// Where the record under test has its kept copies (search_index.h): its row of its collection's
// search index, or no index at all.
struct DbRow {
    const DbSearchIndex* index = nullptr;
    size_t row = 0;
};

// The text a search reads of a record: the named members joined by single blanks, where a
// missing member, or one that is not text, reads as empty text; lowered when the search ignores
// case.
struct DbSearchFields {
    std::vector<std::string> members;
    bool ignoreCase = false;

    // The members joined by a blank, lowered when case does not matter, as UTF-8 (`into` is
    // emptied first).
    void textOf(const DbValue& value, std::string& into) const;
    std::string textOf(const DbValue& value) const;
    auto operator<=>(const DbSearchFields&) const = default;
};

// What an index of member values can tell about a filter: the records it may hold for are those
// whose member is the given text, or is missing or null (with an element member: whose member is
// an array with an object whose element member is that), or whose search text holds
// the needle, or a union (any of) or one part (all of) of such sets. The filter itself still
// decides for each of those records.
struct DbLookup {
    enum class Kind { Text, Absent, Contains, AnyOf, AllOf };
    Kind kind = Kind::Text;
    std::string member;
    std::string element;
    std::string text;
    std::vector<DbLookup> parts;
    // Contains: the fields searched, and the needle as the search texts hold it (lowered when
    // the fields ignore case), in UTF-8; none when the needle is no text (a lone surrogate),
    // which no text holds.
    DbSearchFields fields;
    std::optional<std::string> needle;
    // A part of AllOf: which of the allOf's filters it is the look-up of.
    size_t filterPart = 0;
};

// A condition on a record's value. Members are top-level members of the value; a missing member
// and a member holding null are the same.
class DbFilter {
public:
    using Predicate = std::function<bool(const Json& value)>;

    // With a null `value` it holds when the member is missing or null; otherwise the member must
    // equal the value (numbers by value, so 5 equals 5.0; texts exactly).
    static DbFilter equals(std::string member, Json value);
    static DbFilter notEquals(std::string member, Json value);
    // Hold when the member is an array holding an object whose member `element` is `text`, or
    // whose member `element` is missing or null.
    static DbFilter anyElementEquals(std::string member, std::string element, std::string text);
    static DbFilter anyElementIsNull(std::string member, std::string element);
    static DbFilter isNull(std::string member);
    static DbFilter notNull(std::string member);
    // Holds when the search text of `fields` contains `needle` (lowered too when the fields
    // ignore case). An empty needle holds for every record.
    static DbFilter containsText(DbSearchFields fields, const QString& needle);
    // A predicate that throws counts as false for that record.
    static DbFilter custom(Predicate predicate);
    // Evaluated left to right, stopping at the first decisive result. An empty "and" holds,
    // an empty "or" does not.
    static DbFilter allOf(std::vector<DbFilter> filters);
    static DbFilter anyOf(std::vector<DbFilter> filters);

    bool matches(const Json& value) const;
    // The same verdict for a record of a collection, reading what its search index keeps of
    // the record (at its row) instead of the value wherever it can.
    bool matches(const DbValue& value, const DbRow& at) const;
    // The same, leaving out the filter `skipped` of an allOf: the caller knows that it holds.
    bool matchesBesides(size_t skipped, const DbValue& value, const DbRow& at) const;
    // Null when no index can narrow the records the filter may hold for.
    const DbLookup* lookup() const { return m_lookup.get(); }
    // The members that its tests of single members (notEquals, notNull, equals a value other
    // than text, tests of absence) read where no index narrows the records much for them; a
    // search index may keep copies of them.
    const std::vector<std::string>& members() const { return *m_members; }

private:
    friend class DbColumnTests;
    // What the filter tests: a tree of these, walked for each record without a call through a
    // function object, except for custom predicates.
    struct Node;

    explicit DbFilter(std::shared_ptr<const Node> node,
        std::shared_ptr<const DbLookup> lookup = nullptr, std::vector<std::string> members = {});
    static DbFilter ofMember(
        Node node, std::string member, std::shared_ptr<const DbLookup> lookup = nullptr);
    static bool holds(const Node& node, const DbValue& value, const DbRow& at);
    std::shared_ptr<const Node> m_node;
    std::shared_ptr<const DbLookup> m_lookup;
    std::shared_ptr<const std::vector<std::string>> m_members;
};

// The tests of single members that a filter's allOf holds (or the filter itself is), read from
// the kept copies of one search index as one pass over its rows: each test compares a column's
// kind byte, and its cell where the kind is the tested value's, instead of walking the filter's
// tree for each record. A row whose copy is of any other kind is decided by its own test.
class DbColumnTests {
public:
    // None where a test, besides the `skipped` part of an allOf, is of anything but one member
    // whose copies `index` keeps: the filter then decides each record itself.
    static std::optional<DbColumnTests> of(
        const DbFilter& filter, const DbSearchIndex& index, std::optional<size_t> skipped);

    // filter.matchesBesides(skipped, value, at), or filter.matches(value, at) with none skipped,
    // for a row of the index.
    bool hold(const DbValue& value, const DbRow& at) const
    {
        for (const Test& test : m_tests) {
            if (!test.holds(value, at))
                return false;
        }
        return true;
    }

private:
    static constexpr quint8 noKind = 0xff;

    struct Test {
        const DbMemberColumn* column = nullptr;
        // Decides the rows that the verdicts below do not.
        const DbFilter* part = nullptr;
        // The verdict on a row whose member is missing or null.
        bool whenAbsent = false;
        // Rows of `cellKind` hold exactly when their cell is `cell` (inverted by `whenCellIs`).
        quint8 cellKind = noKind;
        quint64 cell = 0;
        bool whenCellIs = true;
        // Tests of presence decide every row by its kind: the verdict on a present member.
        bool presenceDecides = false;
        bool whenPresent = false;

        bool holds(const DbValue& value, const DbRow& at) const
        {
            const quint8 kind = column->kindAt(at.row);
            if (kind == quint8(DbMemberValue::Kind::Absent))
                return whenAbsent;
            if (kind == cellKind)
                return (column->cellAt(at.row) == cell) == whenCellIs;
            if (presenceDecides)
                return whenPresent;
            return part->matches(value, at);
        }
    };
    static std::optional<Test> testOf(const DbFilter& part, const DbSearchIndex& index);

    std::vector<Test> m_tests;
};

// One sort key; several are applied one after the other as tie-breakers.
struct DbSortOrder {
    std::string member;
    bool ascending = true;

    // Missing and null values come last.
    static DbSortOrder descending(std::string member) { return {std::move(member), false}; }
};

// Orders two member values ascending: values of one kind compare naturally (numbers by value,
// texts by character codes, false before true, arrays element by element); kinds order as null,
// boolean, number, text, array, object. Returns <0, 0 or >0. A nullptr stands for a missing
// member and sorts like null.
int compareDbValues(const Json* a, const Json* b);
// Where the kind of a member value sorts among the others (compareDbValues' order of kinds):
// 0 for a missing member or null, then boolean, number, text, bytes, array, object.
int dbKindRank(const Json* value);

// The member of a record's value, or nullptr when it is missing or null.
const Json* dbMember(const Json& value, const std::string& member);

// Looks one member up in many records, as dbMember does. The records of a collection are
// mostly written by one toJson, so their members stand in one order: each look-up first tries
// the place where the member stood in the record before, and searches only when it is not there.
class DbMemberLookup {
public:
    explicit DbMemberLookup(std::string member) : m_member(std::move(member)) { }

    const std::string& member() const { return m_member; }
    const Json* in(const Json& value) const;
    const Json* in(const DbValue& value) const;

private:
    std::string m_member;
    mutable size_t m_at = 0;
};

// A record that a find selected: its key and its text.
using DbMatch = std::pair<qint64, std::string_view>;

// The room that finds collect their matches in, kept from one find to the next: each letter
// typed into a search of a large catalogue would otherwise grow it afresh, copying it at every
// growth and touching new memory page by page. Shared by the threads that read a database.
class DbSlicerRooms {
public:
    struct Room {
        std::vector<DbMatch> matches;
        // The sort values of each match, one row of the sort orders after another: a value read
        // from its record (a `const Json*`, null when missing), or the row of its kept copy,
        // shifted left by one and marked by the lowest bit. While every match's sort values
        // are kept copies of one shape or missing, only the matches that may end in the slice
        // have values: the numbers that order each (DbMemberColumn::orderAt, inverted for a
        // descending order), followed by its place among the matches.
        std::vector<quint64> values;
        // The matches' places while their slice is sorted; while the values are such numbers,
        // each match's row, from which its key, text and kept copies are read.
        std::vector<quint32> positions;
        // While the values are such numbers: the matches that may end in the slice, as a heap
        // of their entries in `values`, the last in order on top.
        std::vector<quint32> best;
    };

    // A kept room, or a new one when none is free.
    Room take();
    // Keeps `room` emptied for a later find, unless enough are kept or it grew past what a large
    // catalogue needs.
    void giveBack(Room room);
    // Makes a room hold `matches` matches and their places without growing, its memory touched
    // now rather than by the first find that needs it; the same for the lists of keys a find's
    // look-ups make. Not their sort values: a find sorted by kept dates holds those of a page's
    // matches only, and one sorted otherwise grows them when it first runs.
    void prepare(size_t matches);

    // An empty list of keys for a look-up to fill: a kept one, whose memory a find before used,
    // rather than fresh memory that each page of a long list is first written to.
    std::vector<qint64> takeKeys();
    void giveBackKeys(std::vector<qint64> keys);

private:
    std::mutex m_mutex;
    std::vector<Room> m_spare;
    std::vector<std::vector<qint64>> m_spareKeys;
};

// Collects the records a find selects, in ascending key order, and gives the slice [offset,
// offset + limit) of them once sorted by the orders: the records a stable sort would put there,
// in its order. Each record's sort values are read as it comes in, while it is at hand, and
// only the slice itself is sorted in full, so a page of a large result costs little more than
// one pass over it. Where the kept copies order every match by numbers, only the matches that
// may still end in the slice are held beside their rows. It collects in a room of `rooms`, and
// gives the room back.
class DbSlicer {
public:
    DbSlicer(const std::vector<DbSortOrder>& orders, DbSlicerRooms& rooms, qint64 offset = 0,
        std::optional<qint64> limit = std::nullopt);
    ~DbSlicer();
    DbSlicer(const DbSlicer&) = delete;
    DbSlicer& operator=(const DbSlicer&) = delete;

    // A match (its text, `value.text()`, stays where it is until the slice is taken); its sort
    // values come from the kept copies at its row where the index keeps them, else from `value`.
    void add(qint64 key, const DbValue& value, const DbRow& at = {});
    qint64 size() const
    {
        return qint64(m_ordered ? m_room.positions.size() : m_room.matches.size());
    }
    std::vector<DbMatch> slice();

private:
    // A match at `row` of the kept copies, ordered by their numbers; false (nothing added)
    // where a copy is not of the column's shape nor missing.
    bool addOrdered(size_t row);
    // Holds the entry (numbers, then place) of a match that orders before the last of the
    // best, or while they are fewer than the slice takes, in place of that last.
    void keepAmongBest(const quint64* entry);
    // From numbers that order the best matches to every match with the rows of its kept copies.
    void stopOrdering();
    std::vector<DbMatch> sliceOrdered(size_t first, size_t last);

    const std::vector<DbSortOrder>& m_orders;
    qint64 m_offset;
    std::optional<qint64> m_limit;
    // How many of the first matches in order the slice may take.
    size_t m_sliceEnd;
    // Per sort order: 0, or all bits set to invert the numbers of a descending order.
    std::vector<quint64> m_flips;
    // Room for the entry of the match at hand.
    std::vector<quint64> m_entry;
    std::vector<DbMemberLookup> m_members;
    // The kept copies of each sort member in the index of the first match (null: not kept);
    // matches of another index read their records.
    const DbSearchIndex* m_index = nullptr;
    std::vector<const DbMemberColumn*> m_kept;
    DbSlicerRooms& m_rooms;
    DbSlicerRooms::Room m_room;
    // Whether the values are the numbers that order the matches (see Room::values).
    bool m_ordered = false;
    // The sort values read from records rather than kept copies.
    std::forward_list<Json> m_read;
};

// What a find returns: the filter, the sort orders, then the slice of the sorted result.
struct DbFinder {
    DbFinder() = default;
    DbFinder(std::optional<DbFilter> filter, std::vector<DbSortOrder> sortOrders = {},
        qint64 offset = 0, std::optional<qint64> limit = std::nullopt)
        : filter(std::move(filter)), sortOrders(std::move(sortOrders)), offset(offset), limit(limit)
    { }

    std::optional<DbFilter> filter;
    std::vector<DbSortOrder> sortOrders;
    qint64 offset = 0;
    std::optional<qint64> limit;
};
