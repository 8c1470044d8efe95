/*
 * Implements the row copies that DbMemberColumn keeps and the DbMemberValue views read from them.
 * Each row is a kind byte and a 64-bit cell. Numbers and booleans sit in the cell. A plain text is
 * a start and length in m_block, and a text of the column's single shape m_shape is kept as its
 * digits under the extra kind shapedKind. build fills several columns on parallel ranges and joins
 * their blocks; set, insert and erase change single rows, and bytes of replaced texts are counted
 * in m_unused until compactWhenMostlyUnused rewrites the block.
 */
#include "core/local_db/db_member_column.h"

#include <algorithm>
#include <bit>
#include <map>
#include <mutex>

#include "core/local_db/db_filter.h"
#include "core/local_db/search_index.h"

namespace {

// Returns -1, 0 or 1 using only operator<, so it serves for any ordered type, including the int
// that string_view::compare gives.
template <class T> int memberThreeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Kinds order as null, boolean, number, text, bytes, array, object (as compareDbValues has it).
int memberRank(const DbMemberValue& value)
{
    using Kind = DbMemberValue::Kind;
    // Absent ranks 0 like a null in dbKindRank, and the three number kinds share rank 2 so that
    // they compare by value with one another; only Built values need their Json ranked (binary 4,
    // array 5, object 6).
    switch (value.kind()) {
    case Kind::Absent:
        return 0;
    case Kind::Boolean:
        return 1;
    case Kind::Integer:
    case Kind::Unsigned:
    case Kind::Real:
        return 2;
    case Kind::Text:
        return 3;
    case Kind::Built:
        break;
    }
    return dbKindRank(value.built());
}

// The most digits a shaped text holds: their number fits in 64 bits.
constexpr int mostShapedDigits = 19;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The shape of `text` (each digit read as 0); none when it is too long or has too many digits.
std::optional<std::string> shapeOf(std::string_view text)
{
    // Longer shapes are refused so that text() can always rebuild a shaped text in a buffer of
    // longestShape characters.
    if (text.size() > DbMemberValue::longestShape)
        return std::nullopt;
    std::string shape(text);
    int digits = 0;
    for (char& c : shape) {
        if (isDigit(c)) {
            c = '0';
            ++digits;
        }
    }
    // At most 19 digits keep the number below 10^19, under the quint64 limit, so fitsShape cannot
    // overflow; for example "ab12-7" has shape "ab00-0" with 3 digits.
    if (digits > mostShapedDigits)
        return std::nullopt;
    return shape;
}

// Whether `text` has `shape`, and its digits read as one number.
bool fitsShape(std::string_view shape, std::string_view text, quint64& digits)
{
    // A shape fixes every position, so a text with one digit more or less has another shape.
    if (text.size() != shape.size())
        return false;
    digits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (shape[i] == '0') {
            if (!isDigit(text[i]))
                return false;
            // Digits are read left to right: "ab45-6" against "ab00-0" gives 4, 45, 456; leading
            // zeros add nothing, and the shape remembers how many there were.
            digits = digits * 10 + quint64(text[i] - '0');
        } else if (text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

DbMemberValue::DbMemberValue(const Json* value)
{
    // A null pointer leaves the default absent value; the switch's default branch does the same
    // for a Json null.
    if (!value)
        return;
    switch (value->type()) {
    case Json::value_t::boolean:
        *this = ofBoolean(value->get<bool>());
        return;
    case Json::value_t::number_integer:
        *this = ofInteger(value->get<qint64>());
        return;
    case Json::value_t::number_unsigned:
        *this = ofUnsigned(value->get<quint64>());
        return;
    case Json::value_t::number_float:
        *this = ofReal(value->get<double>());
        return;
    case Json::value_t::string:
        *this = ofText(value->get_ref<const std::string&>());
        return;
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
        // Arrays, objects and binary values are not copied: m_built points at the Json, which must
        // outlive this value.
        m_kind = Kind::Built;
        m_built = value;
        return;
    default:
        return;
    }
}

DbMemberValue DbMemberValue::ofBoolean(bool value)
{
    DbMemberValue made;
    made.m_kind = Kind::Boolean;
    made.m_boolean = value;
    return made;
}

DbMemberValue DbMemberValue::ofInteger(qint64 value)
{
    DbMemberValue made;
    made.m_kind = Kind::Integer;
    made.m_integer = value;
    return made;
}

DbMemberValue DbMemberValue::ofUnsigned(quint64 value)
{
    DbMemberValue made;
    made.m_kind = Kind::Unsigned;
    made.m_unsigned = value;
    return made;
}

DbMemberValue DbMemberValue::ofReal(double value)
{
    DbMemberValue made;
    made.m_kind = Kind::Real;
    made.m_real = value;
    return made;
}

DbMemberValue DbMemberValue::ofText(std::string_view text)
{
    DbMemberValue made;
    made.m_kind = Kind::Text;
    made.m_text = text;
    return made;
}

// m_text stays empty for a shaped text, so its characters can only be read through text().
DbMemberValue DbMemberValue::ofShapedText(const std::string* shape, quint64 digits)
{
    DbMemberValue made;
    made.m_kind = Kind::Text;
    made.m_shape = shape;
    made.m_unsigned = digits;
    return made;
}

std::string_view DbMemberValue::text(char (&buffer)[longestShape]) const
{
    if (!m_shape)
        return m_text;
    const size_t size = m_shape->size();
    quint64 digits = m_unsigned;
    // Zeros of the shape are filled from the right with the last decimal digit: shape "ab00-0"
    // with 456 writes 6, 5, then 4, giving "ab45-6"; shape "00" with 7 gives "07", so leading
    // zeros come back.
    for (size_t i = size; i-- > 0;) {
        const char c = (*m_shape)[i];
        if (c == '0') {
            buffer[i] = char('0' + digits % 10);
            digits /= 10;
        } else {
            buffer[i] = c;
        }
    }
    return std::string_view(buffer, size);
}

bool DbMemberValue::equals(const Json& expected) const
{
    switch (m_kind) {
    case Kind::Absent:
        return false;
    case Kind::Text: {
        char buffer[longestShape];
        return expected.is_string() && expected.get_ref<const std::string&>() == text(buffer);
    }
    case Kind::Built:
        return *m_built == expected;
    case Kind::Boolean:
        return Json(m_boolean) == expected;
    case Kind::Integer:
        // Numbers of one kind compare as they are; others as Json compares them.
        if (const auto* number = expected.get_ptr<const Json::number_integer_t*>())
            return m_integer == *number;
        return Json(m_integer) == expected;
    case Kind::Unsigned:
        if (const auto* number = expected.get_ptr<const Json::number_unsigned_t*>())
            return m_unsigned == *number;
        return Json(m_unsigned) == expected;
    case Kind::Real:
        return Json(m_real) == expected;
    }
    return false;
}

int compareDbMemberValues(const DbMemberValue& a, const DbMemberValue& b)
{
    using Kind = DbMemberValue::Kind;
    // Sort members are mostly texts: they skip the ranking of kinds. Texts of one shape order as
    // their digits do.
    if (a.m_kind == Kind::Text && b.m_kind == Kind::Text) {
        // Same shape, by pointer first and by content otherwise: equal digit counts in equal
        // places make numeric order match character order, e.g. "ab09-1" (91) before "ab10-0"
        // (100).
        if (a.m_shape && (a.m_shape == b.m_shape || (b.m_shape && *a.m_shape == *b.m_shape)))
            return memberThreeWay(a.m_unsigned, b.m_unsigned);
        // Otherwise both texts are written out in full, shaped ones into the buffers, and compared
        // byte by byte as compareDbValues compares strings.
        char bufferA[DbMemberValue::longestShape];
        char bufferB[DbMemberValue::longestShape];
        return memberThreeWay(a.text(bufferA).compare(b.text(bufferB)), 0);
    }
    const int rankA = memberRank(a);
    const int rankB = memberRank(b);
    if (rankA != rankB)
        return memberThreeWay(rankA, rankB);
    switch (rankA) {
    case 0:
        return 0;
    case 1:
        return memberThreeWay(a.m_boolean, b.m_boolean);
    case 2: {
        // As compareDbValues compares numbers of two kinds.
        const auto real = [](const DbMemberValue& v) {
            return v.m_kind == Kind::Real    ? v.m_real
                : v.m_kind == Kind::Unsigned ? double(v.m_unsigned)
                                             : double(v.m_integer);
        };
        // One real makes both doubles. A negative signed value is below any unsigned one;
        // otherwise the signed one is cast to quint64, so unsigned 2^63 against -1 gives 1 without
        // a wrap.
        if (a.m_kind == Kind::Real || b.m_kind == Kind::Real)
            return memberThreeWay(real(a), real(b));
        if (a.m_kind == Kind::Unsigned && b.m_kind == Kind::Unsigned)
            return memberThreeWay(a.m_unsigned, b.m_unsigned);
        if (a.m_kind == Kind::Unsigned)
            return b.m_integer < 0 ? 1 : memberThreeWay(a.m_unsigned, quint64(b.m_integer));
        if (b.m_kind == Kind::Unsigned)
            return a.m_integer < 0 ? -1 : memberThreeWay(quint64(a.m_integer), b.m_unsigned);
        return memberThreeWay(a.m_integer, b.m_integer);
    }
    case 3: // not reached: texts are compared above
        return 0;
    default:
        // Ranks 4 to 6 are built values, whose Json goes to compareDbValues.
        return compareDbValues(a.m_built, b.m_built);
    }
}

DbMemberValue DbMemberColumn::at(size_t row) const
{
    // Cells are read back by kind: integers and reals are bit patterns, and a text cell holds its
    // start above lengthBits and its length below, e.g. start 100 and length 5 is (100 << 24) | 5.
    const quint64 cell = m_cells[row];
    switch (Kind(m_kinds[row])) {
    case Kind::Boolean:
        return DbMemberValue::ofBoolean(cell != 0);
    case Kind::Integer:
        return DbMemberValue::ofInteger(std::bit_cast<qint64>(cell));
    case Kind::Unsigned:
        return DbMemberValue::ofUnsigned(cell);
    case Kind::Real:
        return DbMemberValue::ofReal(std::bit_cast<double>(cell));
    case Kind::Text:
        return DbMemberValue::ofText(std::string_view(m_block).substr(
            size_t(cell >> lengthBits), size_t(cell & longestText)));
    case Kind::Absent:
    case Kind::Built:
        break;
    }
    // shapedKind lies past the enum's values, so it is tested after the switch. A Built row reads
    // as absent here, since its value lies in its record.
    if (m_kinds[row] == shapedKind)
        return DbMemberValue::ofShapedText(&*m_shape, cell);
    return DbMemberValue();
}

int DbMemberColumn::compareRowsOfKinds(size_t a, size_t b) const
{
    // Same-kind booleans, unsigned and integers compare from raw cells; integers are cast back to
    // qint64 so negatives order first. Reals, texts and mixed kinds go through at() and
    // compareDbMemberValues.
    if (m_kinds[a] == m_kinds[b]) {
        switch (Kind(m_kinds[a])) {
        case Kind::Boolean:
        case Kind::Unsigned:
            return memberThreeWay(m_cells[a], m_cells[b]);
        case Kind::Integer:
            return memberThreeWay(
                std::bit_cast<qint64>(m_cells[a]), std::bit_cast<qint64>(m_cells[b]));
        default:
            break;
        }
    }
    return compareDbMemberValues(at(a), at(b));
}

void DbMemberColumn::chooseShape(std::string_view text)
{
    // The shape is set once: a shaped cell holds only digits, which read back right only against
    // the shape they were taken with. A text with no shape leaves it unset for a later text.
    if (!m_shape)
        m_shape = shapeOf(text);
}

void DbMemberColumn::placeText(
    std::string_view text, quint8& kind, quint64& cell, std::string& block) const
{
    // A text of the column's shape takes no block bytes; fitsShape has already written its digits
    // into the cell.
    if (m_shape && fitsShape(*m_shape, text, cell)) {
        kind = shapedKind;
        return;
    }
    // A text longer than the 24-bit length field, or a block past the 40-bit start field, cannot
    // be addressed, so the row keeps no copy.
    if (text.size() > longestText || block.size() > farthestStart) {
        kind = quint8(Kind::Built); // left to its record
        cell = 0;
        return;
    }
    kind = quint8(Kind::Text);
    // The start is relative to whichever block is passed: the column's own, or a range's own block
    // during build.
    cell = (quint64(block.size()) << lengthBits) | quint64(text.size());
    block += text;
}

void DbMemberColumn::copy(const Json* value, quint8& kind, quint64& cell, std::string& block) const
{
    // Null reads as Absent, and arrays, objects and binary as Built with cell 0; placeText may
    // turn a text's kind into shapedKind or Built.
    const DbMemberValue read(value);
    kind = quint8(read.kind());
    cell = 0;
    switch (read.kind()) {
    case Kind::Boolean:
        cell = value->get<bool>() ? 1 : 0;
        break;
    case Kind::Integer:
        cell = std::bit_cast<quint64>(value->get<qint64>());
        break;
    case Kind::Unsigned:
        cell = value->get<quint64>();
        break;
    case Kind::Real:
        cell = std::bit_cast<quint64>(value->get<double>());
        break;
    case Kind::Text:
        placeText(value->get_ref<const std::string&>(), kind, cell, block);
        break;
    case Kind::Absent:
    case Kind::Built:
        break;
    }
}

void DbMemberColumn::copy(const DbValue& record, const std::string& member, quint8& kind,
    quint64& cell, std::string& block) const
{
    // A peek answers absent or plain text without building the member's Json; any other peek falls
    // back to reading the member as Json.
    const DbValue::Peek peek = record.peek(member);
    switch (peek.kind) {
    case DbValue::Peek::Kind::Absent:
        kind = quint8(Kind::Absent);
        cell = 0;
        return;
    case DbValue::Peek::Kind::Text:
        placeText(peek.text, kind, cell, block);
        return;
    case DbValue::Peek::Kind::Other:
    case DbValue::Peek::Kind::Unknown:
        break;
    }
    copy(record.member(member), kind, cell, block);
}

void DbMemberColumn::build(const std::vector<std::pair<std::string, DbMemberColumn*>>& columns,
    const std::vector<std::string_view>& records)
{
    const size_t count = records.size();
    for (const auto& [member, column] : columns) {
        // Each column is sized to one row a record before the parallel pass, so ranges write only
        // their own rows and never grow the vectors.
        column->m_kinds.assign(count, quint8(Kind::Absent));
        column->m_cells.assign(count, 0);
        column->m_block.clear();
        column->m_shape.reset();
        column->m_unused = 0;
        // The shape of the first text among the first records (a text of each record, or none).
        constexpr size_t firstRecords = 64;
        // The shape is chosen before the parallel pass because copy is const and cannot set it;
        // the loop stops at the first text that has a shape, after 64 records at most.
        for (size_t row = 0; row < std::min(count, firstRecords) && !column->m_shape; ++row) {
            const DbValue record(records[row]);
            const DbMemberValue value(record.member(member));
            char buffer[DbMemberValue::longestShape];
            if (value.kind() == Kind::Text)
                column->chooseShape(value.text(buffer));
        }
    }
    // Each thread writes the rows of its range in place and its texts end to end in blocks of
    // its own, which are then joined in row order, the places of their texts moved with them.
    std::mutex mutex;
    std::map<size_t, std::pair<size_t, std::vector<std::string>>> parts;
    // Within a range a text's start is relative to that range's own block per column; the map
    // keyed by `first` later yields the ranges in row order.
    dbInParallel(count, [&](size_t first, size_t last) {
        std::vector<std::string> blocks(columns.size());
        for (size_t row = first; row < last; ++row) {
            const DbValue record(records[row]);
            for (size_t c = 0; c < columns.size(); ++c) {
                DbMemberColumn& column = *columns[c].second;
                column.copy(
                    record, columns[c].first, column.m_kinds[row], column.m_cells[row], blocks[c]);
            }
        }
        const std::lock_guard lock(mutex);
        parts.emplace(first, std::pair(last, std::move(blocks)));
    });
    for (size_t c = 0; c < columns.size(); ++c) {
        DbMemberColumn& column = *columns[c].second;
        size_t total = 0;
        for (const auto& [first, part] : parts)
            total += part.second[c].size();
        column.m_block.reserve(total);
        for (auto& [first, part] : parts) {
            std::string& block = part.second[c];
            // Starts move by the block's size before the part is appended: a text at 10 in a part
            // that follows 1000 bytes ends at 1010.
            const quint64 base = column.m_block.size();
            for (size_t row = first; row < part.first; ++row) {
                if (Kind(column.m_kinds[row]) != Kind::Text)
                    continue;
                const quint64 start = (column.m_cells[row] >> lengthBits) + base;
                // A start that no longer fits 40 bits after the move leaves the row without a
                // copy, as placeText does.
                if (start > farthestStart) {
                    column.m_kinds[row] = quint8(Kind::Built);
                    column.m_cells[row] = 0;
                    continue;
                }
                column.m_cells[row] = (start << lengthBits) | (column.m_cells[row] & longestText);
            }
            column.m_block += block;
            std::string().swap(block);
        }
    }
}

void DbMemberColumn::forget(size_t row)
{
    // Only plain texts occupy block bytes; shaped texts and other kinds add nothing to m_unused.
    if (Kind(m_kinds[row]) == Kind::Text)
        m_unused += size_t(m_cells[row] & longestText);
}

void DbMemberColumn::set(size_t row, const Json* value)
{
    // The old text is counted before copy overwrites the cell; its bytes stay in the block until
    // compaction.
    forget(row);
    if (value && value->is_string())
        chooseShape(value->get_ref<const std::string&>());
    copy(value, m_kinds[row], m_cells[row], m_block);
    compactWhenMostlyUnused();
}

void DbMemberColumn::insert(size_t row, const Json* value)
{
    quint8 kind = 0;
    quint64 cell = 0;
    if (value && value->is_string())
        chooseShape(value->get_ref<const std::string&>());
    copy(value, kind, cell, m_block);
    // insert frees no bytes, so it does not compact.
    m_kinds.insert(m_kinds.begin() + qsizetype(row), kind);
    m_cells.insert(m_cells.begin() + qsizetype(row), cell);
}

void DbMemberColumn::erase(size_t row, size_t count)
{
    // Texts are counted before the rows go, since their cells are lost afterwards.
    for (size_t r = row; r < row + count; ++r)
        forget(r);
    m_kinds.erase(m_kinds.begin() + qsizetype(row), m_kinds.begin() + qsizetype(row + count));
    m_cells.erase(m_cells.begin() + qsizetype(row), m_cells.begin() + qsizetype(row + count));
    compactWhenMostlyUnused();
}

void DbMemberColumn::compactWhenMostlyUnused()
{
    constexpr size_t fewBytes = 64 * 1024;
    // Compaction needs at least 64 KiB unused and at least half the block unused: a 200 KiB block
    // with 100 KiB unused compacts, with 99 KiB it does not.
    if (m_unused < fewBytes || m_unused * 2 < m_block.size())
        return;
    std::string block;
    block.reserve(m_block.size() - m_unused);
    // Live texts are copied in row order to a fresh block, each cell given its new start and
    // keeping its length.
    for (size_t row = 0; row < m_kinds.size(); ++row) {
        if (Kind(m_kinds[row]) != Kind::Text)
            continue;
        const size_t start = size_t(m_cells[row] >> lengthBits);
        const size_t length = size_t(m_cells[row] & longestText);
        m_cells[row] = (quint64(block.size()) << lengthBits) | quint64(length);
        block.append(m_block, start, length);
    }
    m_block = std::move(block);
    m_unused = 0;
}
