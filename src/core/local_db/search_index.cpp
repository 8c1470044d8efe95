/*
 * Keeps, for each record of a collection, rows that text searches and scans read instead of the
 * records. DbTextColumn holds one text per row end to end in a single block: replacements and
 * insertions go at the block's end, and the block is rewritten once it is mostly unused.
 * DbSearchIndex builds its key and text-view rows from the records once, on the first keepTexts or
 * keepMembers. After that, update and eraseKeys insert, replace or erase the same row in every
 * kept column, so all columns stay aligned by row and sorted by key. Each newly kept set of fields
 * or member, each copy and each assignment takes a new generation from one process-wide counter.
 */
#include "core/local_db/search_index.h"

#include <algorithm>
#include <atomic>

namespace {

quint64 nextGeneration()
{
    // Atomic and shared by every index, so no two indexes or threads ever get the same generation;
    // the first one handed out is 1.
    static std::atomic<quint64> last {0};
    return ++last;
}

template <class Column> void insertAt(Column& column, size_t row, typename Column::value_type item)
{
    column.insert(column.begin() + qsizetype(row), std::move(item));
}

template <class Column> void eraseAt(Column& column, size_t row)
{
    column.erase(column.begin() + qsizetype(row));
}

} // namespace

DbTextColumn::Span DbTextColumn::append(std::string_view text)
{
    // The span starts at the block's old end: a 10-byte block given "abc" yields {10, 3}.
    const Span span {m_block.size(), text.size()};
    m_block += text;
    return span;
}

void DbTextColumn::set(size_t row, std::string_view text)
{
    // The replaced text stays in the block and only counts as unused, so this must be read before
    // the span is overwritten.
    m_unused += m_rows[row].length;
    m_rows[row] = append(text);
    compactWhenMostlyUnused();
}

void DbTextColumn::insert(size_t row, std::string_view text)
{
    // Even a row inserted in the middle puts its text at the block's end; only the spans after it
    // shift.
    m_rows.insert(m_rows.begin() + qsizetype(row), append(text));
}

void DbTextColumn::erase(size_t row, size_t count)
{
    const auto begin = m_rows.begin() + qsizetype(row);
    const auto end = begin + qsizetype(count);
    for (auto it = begin; it != end; ++it)
        m_unused += it->length;
    m_rows.erase(begin, end);
    compactWhenMostlyUnused();
}

void DbTextColumn::compactWhenMostlyUnused()
{
    constexpr size_t fewBytes = 64 * 1024;
    // Rewrites only when at least 64 KiB are unused and that is at least half the block: 100 KiB
    // unused of 200 KiB compacts, 90 KiB does not.
    if (m_unused < fewBytes || m_unused * 2 < m_block.size())
        return;
    std::string block;
    block.reserve(m_block.size() - m_unused);
    // Copies the texts in row order and moves each start, so the rows lie in order again.
    for (Span& span : m_rows) {
        const size_t start = block.size();
        block.append(m_block, span.start, span.length);
        span.start = start;
    }
    m_block = std::move(block);
    m_unused = 0;
}

DbSearchIndex::DbSearchIndex() : m_generation(nextGeneration())
{ }

// Delegates to the default constructor: a new generation and nothing kept, whatever the source
// held.
DbSearchIndex::DbSearchIndex(const DbSearchIndex&) : DbSearchIndex()
{ }

DbSearchIndex& DbSearchIndex::operator=(const DbSearchIndex& other)
{
    if (this == &other)
        return *this;
    m_generation = nextGeneration();
    // With nothing kept, the next keepTexts or keepMembers rebuilds the rows from the records.
    m_kept = false;
    m_keys.clear();
    m_texts.clear();
    m_searchTexts.clear();
    m_members.clear();
    return *this;
}

void DbSearchIndex::keepRows(const Records& records)
{
    // Rows are built once; the binary searches elsewhere rely on the records being walked in
    // ascending key order.
    if (m_kept)
        return;
    m_kept = true;
    m_keys.reserve(records.size());
    m_texts.reserve(records.size());
    for (const auto& [key, text] : records) {
        m_keys.push_back(key);
        m_texts.push_back(text);
    }
}

void DbSearchIndex::keepTexts(const DbSearchFields& fields, const Records& records)
{
    if (m_searchTexts.contains(fields))
        return;
    keepRows(records);
    m_searchTexts[fields].build(m_texts.size(),
        [&](size_t row, std::string& text) { fields.textOf(DbValue(m_texts[row]), text); });
    // Changes only when a column was actually built, so filters drop positions they found under
    // the old generation.
    m_generation = nextGeneration();
}

void DbSearchIndex::keepMembers(const std::vector<std::string>& members, const Records& records)
{
    std::vector<std::pair<std::string, DbMemberColumn*>> missing;
    for (const std::string& member : members) {
        if (m_members.contains(member))
            continue;
        keepRows(records);
        // A std::map node never moves, so these pointers stay valid while the other missing
        // members are added.
        missing.emplace_back(member, &m_members[member]);
    }
    if (missing.empty())
        return;
    // One pass over the records, each read once for all its members.
    DbMemberColumn::build(missing, m_texts);
    m_generation = nextGeneration();
}

std::optional<std::vector<qint64>> DbSearchIndex::rowsContaining(
    const DbSearchFields& fields, std::string_view needle, std::vector<qint64> rows) const
{
    const DbTextColumn* kept = texts(fields);
    if (!kept)
        return std::nullopt;
    rows.clear();
    // Scans every row in order, so the rows come out ascending; they are row numbers, not keys.
    for (size_t row = 0; row < kept->size(); ++row) {
        if (kept->at(row).find(needle) != std::string_view::npos)
            rows.push_back(qint64(row));
    }
    return rows;
}

bool DbSearchIndex::asRows(
    std::vector<std::vector<qint64>>& lists, const std::vector<bool>& ofRows) const
{
    // When no list holds rows, the lists are left untouched and false is returned.
    if (std::find(ofRows.begin(), ofRows.end(), true) == ofRows.end())
        return false;
    for (size_t i = 0; i < lists.size(); ++i) {
        if (ofRows[i])
            continue;
        std::vector<qint64>& list = lists[i];
        size_t next = 0;
        size_t kept = 0;
        for (const qint64 key : list) {
            // Keys are expected ascending: the search starts just after the previous hit. With
            // keys [3,5,7,9], 5 gives row 1 and 9 then gives row 3.
            const std::optional<size_t> row = rowOf(key, next);
            if (!row)
                continue;
            next = *row + 1;
            list[kept++] = qint64(*row);
        }
        list.resize(kept);
    }
    return true;
}

void DbSearchIndex::eraseKeys(qint64 first, qint64 last)
{
    if (!m_kept)
        return;
    const auto begin = std::lower_bound(m_keys.begin(), m_keys.end(), first);
    // Inclusive range: for keys [2,4,6,8], first 3 and last 6 select rows 1 and 2.
    const auto end = std::upper_bound(begin, m_keys.end(), last);
    const size_t row = size_t(begin - m_keys.begin());
    const size_t count = size_t(end - begin);
    if (count == 0)
        return;
    m_keys.erase(begin, end);
    m_texts.erase(m_texts.begin() + qsizetype(row), m_texts.begin() + qsizetype(row + count));
    for (auto& [fields, texts] : m_searchTexts)
        texts.erase(row, count);
    for (auto& [member, copies] : m_members)
        copies.erase(row, count);
}

void DbSearchIndex::textsMoved(const Records& records)
{
    if (!m_kept)
        return;
    size_t row = 0;
    // Overwrites only the views, so `records` must hold exactly the kept keys in the same order.
    for (const auto& [key, text] : records)
        m_texts[row++] = text;
}

std::optional<size_t> DbSearchIndex::rowFurtherOn(qint64 key, size_t from) const
{
    // Mostly one a few rows on.
    size_t row = std::min(from, m_keys.size());
    // Checks up to four rows one by one, then falls back to a binary search from where that
    // stopped.
    for (const size_t near = std::min(row + 4, m_keys.size()); row < near; ++row) {
        if (m_keys[row] >= key)
            break;
    }
    if (row < m_keys.size() && m_keys[row] < key)
        row = size_t(
            std::lower_bound(m_keys.begin() + qsizetype(row), m_keys.end(), key) - m_keys.begin());
    if (row >= m_keys.size() || m_keys[row] != key)
        return std::nullopt;
    return row;
}

const DbTextColumn* DbSearchIndex::texts(const DbSearchFields& fields) const
{
    const auto it = m_searchTexts.find(fields);
    return it == m_searchTexts.end() ? nullptr : &it->second;
}

const DbMemberColumn* DbSearchIndex::member(std::string_view member) const
{
    const auto it = m_members.find(member);
    return it == m_members.end() ? nullptr : &it->second;
}

void DbSearchIndex::update(qint64 key, const std::string_view* text, const Json* value)
{
    if (!m_kept)
        return;
    // New records come with the largest key so far.
    const size_t row = !m_keys.empty() && m_keys.back() < key
        ? m_keys.size()
        : size_t(std::lower_bound(m_keys.begin(), m_keys.end(), key) - m_keys.begin());
    const bool held = row < m_keys.size() && m_keys[row] == key;
    // A value with an existing key replaces the row, a new key is inserted in sorted position, a
    // deletion of a held key erases it, and a deletion of an unknown key does nothing.
    if (value && held) {
        m_texts[row] = *text;
        for (auto& [fields, texts] : m_searchTexts)
            texts.set(row, fields.textOf(DbValue(*value)));
        for (auto& [member, copies] : m_members)
            copies.set(row, dbMember(*value, member));
    } else if (value) {
        insertAt(m_keys, row, key);
        insertAt(m_texts, row, *text);
        for (auto& [fields, texts] : m_searchTexts)
            texts.insert(row, fields.textOf(DbValue(*value)));
        for (auto& [member, copies] : m_members)
            copies.insert(row, dbMember(*value, member));
    } else if (held) {
        eraseAt(m_keys, row);
        eraseAt(m_texts, row);
        for (auto& [fields, texts] : m_searchTexts)
            texts.erase(row);
        for (auto& [member, copies] : m_members)
            copies.erase(row);
    }
}
