#pragma once

// The copies of one member of every record of a collection that its search index keeps
// (search_index.h), and the values that tests of single members and sort orders compare.
//
// A copy is a kind (one byte) and eight bytes: a number or a truth value as it is, a text as
// where it lies in one block of UTF-8 that holds the column's texts end to end. Most texts of a
// member share one shape, the text with each digit read as 0 ("0000-00-00 00:00:00" for every
// "updated_at"): a text of the column's shape keeps only its digits, read as one number, in its
// eight bytes. A kept "updated_at" takes 9 bytes rather than a value of 16 bytes with a string
// of its own on the heap (about 100 bytes per date), and two of them compare as two numbers.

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
    // The text of `shape` (longestShape characters at most) with its zeros replaced, in order, by
    // the decimal digits of `digits` (as many as the shape has zeros, leading zeros included).
    static DbMemberValue ofShapedText(const std::string* shape, quint64 digits);
    static constexpr size_t longestShape = 48;

    Kind kind() const { return m_kind; }
    bool absent() const { return m_kind == Kind::Absent; }
    // The built value (an array, an object); null for any other kind.
    const Json* built() const { return m_kind == Kind::Built ? m_built : nullptr; }
    // Whether a value that holds `expected` (not null) equals it, as Json's == would tell.
    bool equals(const Json& expected) const;
    // The text of a text, written into `buffer` when its characters are not held anywhere.
    std::string_view text(char (&buffer)[longestShape]) const;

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
    // A shaped text: its shape, and its digits in m_unsigned.
    const std::string* m_shape = nullptr;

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
    // at(row).absent() and at(row).equals(expected), read from the column as it keeps them.
    bool absentAt(size_t row) const { return m_kinds[row] == quint8(Kind::Absent); }
    bool equalsAt(size_t row, const Json& expected) const
    {
        if (m_kinds[row] == quint8(Kind::Absent))
            return false;
        if (m_kinds[row] == quint8(Kind::Integer))
            if (const auto* number = expected.get_ptr<const Json::number_integer_t*>())
                return qint64(m_cells[row]) == *number;
        return at(row).equals(expected);
    }
    // The kind byte and the cell of `row` as the column keeps them, for tests that compare them
    // with one value's over many rows (DbColumnTests).
    quint8 kindAt(size_t row) const { return m_kinds[row]; }
    quint64 cellAt(size_t row) const { return m_cells[row]; }
    // compareDbMemberValues(at(a), at(b)) of two rows that hold copies, read from the column as
    // it keeps them where the two are of one kind.
    int compareRows(size_t a, size_t b) const
    {
        // Mostly dates of the column's shape, or missing: decided here, the rest out of line.
        const quint8 kind = m_kinds[a];
        if (kind == m_kinds[b]) {
            if (kind == shapedKind)
                return m_cells[a] < m_cells[b] ? -1 : (m_cells[b] < m_cells[a] ? 1 : 0);
            if (kind == quint8(Kind::Absent))
                return 0;
        }
        return compareRowsOfKinds(a, b);
    }

    // A number that orders the row as compareRows does, where the row holds a text of the
    // column's shape (its digits, plus one) or nothing (0, before every text); none otherwise.
    std::optional<quint64> orderAt(size_t row) const
    {
        if (m_kinds[row] == shapedKind && m_cells[row] != ~quint64(0))
            return m_cells[row] + 1;
        if (m_kinds[row] == quint8(Kind::Absent))
            return 0;
        return std::nullopt;
    }

    // The copies of `members[i]` into `columns[i]` (emptied first) of the records whose texts
    // `records` holds, one row each, on a few threads: each record is read once for all.
    static void build(const std::vector<std::pair<std::string, DbMemberColumn*>>& columns,
        const std::vector<std::string_view>& records);

    // The member's value of a record stored (`value`: nullptr when missing or null).
    void set(size_t row, const Json* value);
    void insert(size_t row, const Json* value);
    // Erases `count` rows from `row` on.
    void erase(size_t row, size_t count = 1);

private:
    using Kind = DbMemberValue::Kind;
    // A text's place in the block: its start in the upper 40 bits, its length in the lower 24.
    static constexpr int lengthBits = 24;
    static constexpr quint64 longestText = (quint64(1) << lengthBits) - 1;
    static constexpr quint64 farthestStart = (quint64(1) << (64 - lengthBits)) - 1;
    // The kind of a text of the column's shape: its cell holds its digits.
    static constexpr quint8 shapedKind = quint8(Kind::Built) + 1;

    // The copy of `value` into `kind` and `cell`, its text appended to `block`.
    void copy(const Json* value, quint8& kind, quint64& cell, std::string& block) const;
    // The same from a record's text, without building the member where it is a plain text.
    void copy(const DbValue& record, const std::string& member, quint8& kind, quint64& cell,
        std::string& block) const;
    void placeText(std::string_view text, quint8& kind, quint64& cell, std::string& block) const;
    // Takes the shape of `text` as the column's when it has none and the text has one.
    void chooseShape(std::string_view text);
    int compareRowsOfKinds(size_t a, size_t b) const;
    void forget(size_t row);
    void compactWhenMostlyUnused();

    std::vector<quint8> m_kinds;
    std::vector<quint64> m_cells;
    std::string m_block;
    // The shape of the texts kept as their digits (see above); none before a text had one.
    std::optional<std::string> m_shape;
    // Bytes of the block that no row holds.
    size_t m_unused = 0;
};
