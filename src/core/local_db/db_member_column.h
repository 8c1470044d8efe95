#pragma once

// The copies of one member of every record of a collection that its search index keeps
// (search_index.h), and the values that tests of single members and sort orders compare.
//
// A copy is a kind (one byte) and eight bytes: a number or a truth value as it is, a text as
// where it lies in one block of UTF-8 that holds the column's texts end to end. A kept
// "updated_at" takes 9 bytes and its characters rather than a value of 16 bytes with a string of
// its own on the heap (about 100 bytes per date).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QtGlobal>

#include "core/json/json.h"

class DbValue;

// A member's value as a test or a sort order reads it: missing (or null), a number, a truth
// value or a text, or a value built from its record (an array, an object). A view: what it
// reads stays where it is.
class DbMemberValue {
public:
    enum class Kind : quint8 { Absent, Boolean, Integer, Unsigned, Real, Text, Built };

    DbMemberValue() = default;
    // Reads `value`: nullptr and null read as absent, scalars as scalars, others as built.
    explicit DbMemberValue(const Json* value);
    static DbMemberValue ofBoolean(bool value);
    static DbMemberValue ofInteger(qint64 value);
    static DbMemberValue ofUnsigned(quint64 value);
    static DbMemberValue ofReal(double value);
    static DbMemberValue ofText(std::string_view text);

    Kind kind() const { return m_kind; }
    bool absent() const { return m_kind == Kind::Absent; }
    // The built value (an array, an object); null for any other kind.
    const Json* built() const { return m_kind == Kind::Built ? m_built : nullptr; }
    // Whether a value that holds `expected` (not null) equals it, as Json's == would tell.
    bool equals(const Json& expected) const;

private:
    Kind m_kind = Kind::Absent;
    union {
        bool m_boolean;
        qint64 m_integer;
        quint64 m_unsigned;
        double m_real;
        const Json* m_built = nullptr;
    };
    std::string_view m_text;

    friend int compareDbMemberValues(const DbMemberValue& a, const DbMemberValue& b);
};

// Orders two member values as compareDbValues (db_filter.h) orders the values they read.
int compareDbMemberValues(const DbMemberValue& a, const DbMemberValue& b);

// The copies of one member, one per row. A row whose member is an array or an object (rare, and
// large) holds no copy: its record holds it. A text that is replaced, inserted or erased leaves
// the others where they are; the block is rewritten in row order once most of it is texts no
// row holds any more.
class DbMemberColumn {
public:
    size_t size() const { return m_kinds.size(); }
    // Whether `row` holds a copy; else the record must be read.
    bool holds(size_t row) const { return Kind(m_kinds[row]) != Kind::Built; }
    // The copy at `row`, which holds one.
    DbMemberValue at(size_t row) const;

    // The copies of `members[i]` into `columns[i]` (emptied first) of the records whose texts
    // `records` holds, one row each, on a few threads: each record is read once for all.
    static void build(const std::vector<std::pair<std::string, DbMemberColumn*>>& columns,
        const std::vector<std::string_view>& records);

    // The member's value of a record stored (`value`: nullptr when missing or null).
    void set(size_t row, const Json* value);
    void insert(size_t row, const Json* value);
    void erase(size_t row);

private:
    using Kind = DbMemberValue::Kind;
    // A text's place in the block: its start in the upper 40 bits, its length in the lower 24.
    static constexpr int lengthBits = 24;
    static constexpr quint64 longestText = (quint64(1) << lengthBits) - 1;
    static constexpr quint64 farthestStart = (quint64(1) << (64 - lengthBits)) - 1;

    // The copy of `value` into `kind` and `cell`, its text appended to `block`.
    static void copy(const Json* value, quint8& kind, quint64& cell, std::string& block);
    // The same from a record's text, without building the member where it is a plain text.
    static void copy(const DbValue& record, const std::string& member, quint8& kind, quint64& cell,
        std::string& block);
    static void placeText(std::string_view text, quint8& kind, quint64& cell, std::string& block);
    void forget(size_t row);
    void compactWhenMostlyUnused();

    std::vector<quint8> m_kinds;
    std::vector<quint64> m_cells;
    std::string m_block;
    // Bytes of the block that no row holds.
    size_t m_unused = 0;
};
