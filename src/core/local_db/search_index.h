#pragma once

// What text searches, and scans of many records, read instead of the records themselves (each
// held as the text of its value), kept for each record of a collection:
// - search texts (DbFilter::containsText): the members of a search joined and, where case does
//   not matter, lowered once when the record is written, rather than for every record on every
//   keystroke;
// - copies of the members that the other tests of a search's or a scan's filter and its sort
//   orders read (a status, a "sync_type", an "updated_at"), side by side in one compact column
//   per member (db_member_column.h), so that deciding and ordering every match of a short needle
//   reads none of their records.
// The index holds one row per record, in ascending key order, with where its collection holds
// the record's text; each set of search fields and each member is kept from the
// first search that needs it on, and every write after that keeps it in step.

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include <QString>

#include "core/local_db/db_filter.h"
#include "core/local_db/db_member_column.h"
#include "core/local_db/db_record_map.h"

// How many processors this process may run on: fewer than the machine has where it is bound to
// some (a container's share of a larger machine).
inline size_t dbUsableProcessors()
{
#ifdef __linux__
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return static_cast<size_t>(CPU_COUNT(&allowed));
#endif
    return std::thread::hardware_concurrency();
}

// How many threads the database works on at most: a few, leaving the rest of the processors
// to the screens.
inline size_t dbMaxThreads()
{
    return std::clamp<size_t>(dbUsableProcessors(), 1, 4);
}

// Calls `work(first, last)` on ranges that cover [0, size), on a few threads when there is
// enough to share; they end before this returns, and the first failure is rethrown.
template <class Work> void dbInParallel(size_t size, Work work)
{
    constexpr size_t rowsPerThread = 2000;
    const size_t threads
        = std::clamp<size_t>(dbMaxThreads(), 1, std::max<size_t>(size / rowsPerThread, 1));
    if (threads == 1) {
        work(size_t(0), size);
        return;
    }
    std::vector<std::exception_ptr> errors(threads);
    {
        std::vector<std::jthread> workers;
        const size_t share = (size + threads - 1) / threads;
        for (size_t t = 0; t < threads; ++t) {
            const size_t first = std::min(size, t * share);
            const size_t last = std::min(size, (t + 1) * share);
            workers.emplace_back([&work, first, last, error = &errors[t]] {
                try {
                    work(first, last);
                } catch (...) {
                    *error = std::current_exception();
                }
            });
        }
    }
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// Texts, one per row, held end to end in one block of UTF-8 rather than each in an allocation of
// its own: a third of the memory of UTF-16 strings, and a search reads them in the order they
// lie. A text that is replaced, inserted or erased leaves the others where they are: a new text
// goes at the end of the block, and the block is rewritten in row order once most of it is
// texts no row holds any more.
class DbTextColumn {
public:
    size_t size() const { return m_rows.size(); }
    std::string_view at(size_t row) const
    {
        const Span& span = m_rows[row];
        return std::string_view(m_block).substr(span.start, span.length);
    }

    // The texts of rows [0, count), each made by `textOf(row, into)`, on a few threads.
    template <class TextOf> void build(size_t count, TextOf textOf);
    void set(size_t row, std::string_view text);
    void insert(size_t row, std::string_view text);
    // Erases `count` rows from `row` on.
    void erase(size_t row, size_t count = 1);

private:
    struct Span {
        size_t start = 0;
        size_t length = 0;
    };
    Span append(std::string_view text);
    void compactWhenMostlyUnused();

    std::string m_block;
    std::vector<Span> m_rows;
    // Bytes of the block that no row holds.
    size_t m_unused = 0;
};

template <class TextOf> void DbTextColumn::build(size_t count, TextOf textOf)
{
    // Each thread makes the texts of its rows end to end in a block of its own; the blocks are
    // then joined in row order.
    std::mutex mutex;
    std::map<size_t, std::pair<std::string, std::vector<size_t>>> parts;
    dbInParallel(count, [&](size_t first, size_t last) {
        std::string block;
        std::vector<size_t> lengths;
        lengths.reserve(last - first);
        std::string text;
        for (size_t row = first; row < last; ++row) {
            textOf(row, text);
            block += text;
            lengths.push_back(text.size());
        }
        const std::lock_guard lock(mutex);
        parts.emplace(first, std::pair(std::move(block), std::move(lengths)));
    });
    m_block.clear();
    m_rows.clear();
    m_unused = 0;
    size_t total = 0;
    for (const auto& [first, part] : parts)
        total += part.first.size();
    m_block.reserve(total);
    m_rows.reserve(count);
    for (auto& [first, part] : parts) {
        size_t start = m_block.size();
        m_block += part.first;
        for (const size_t length : part.second) {
            m_rows.push_back({start, length});
            start += length;
        }
        std::string().swap(part.first);
    }
}

class DbSearchIndex {
public:
    // The records of a collection: the text of each value, by key.
    using Records = DbRecordMap;

    DbSearchIndex();
    // Copies and moves start empty, to be built again on first use: the rows point at the
    // values of the records they were built from.
    DbSearchIndex(const DbSearchIndex&);
    DbSearchIndex& operator=(const DbSearchIndex&);

    // Identifies what the index keeps: it changes whenever a set of fields or a member starts
    // being kept, and no other index ever had it. Filters remember where they found their
    // kept data under it.
    quint64 generation() const { return m_generation; }

    // Keeps the texts of `fields`, or the copies of `members`, from now on, building them from
    // `records` (the collection's records, which stay where they are) unless they are kept.
    void keepTexts(const DbSearchFields& fields, const Records& records);
    void keepMembers(const std::vector<std::string>& members, const Records& records);

    // The rows, ascending, of the records whose text of `fields` contains `needle`, in `rows`
    // (emptied first, its memory reused); none when those fields are not kept. A walk over
    // them reads each record at its row without looking its key up.
    std::optional<std::vector<qint64>> rowsContaining(
        const DbSearchFields& fields, std::string_view needle, std::vector<qint64> rows = {}) const;
    // Joins lists of rows (where `ofRows`) with lists of keys: when any list holds rows, each
    // list of keys is turned into the rows of those keys (a key without a record is dropped).
    // Whether the lists hold rows now.
    bool asRows(std::vector<std::vector<qint64>>& lists, const std::vector<bool>& ofRows) const;

    // Rows, once anything is kept: one per record of the collection, ascending keys.
    bool hasRows() const { return m_kept; }
    size_t rowCount() const { return m_keys.size(); }
    qint64 keyAt(size_t row) const { return m_keys[row]; }
    std::string_view textAt(size_t row) const { return m_texts[row]; }
    // Where the view of that text is kept, for a DbValue that reads it only when it must.
    const std::string_view* textViewAt(size_t row) const { return &m_texts[row]; }
    // The row of `key` at or after `from` (rows of ascending keys are looked up in turn); none
    // when no record has that key.
    std::optional<size_t> rowOf(qint64 key, size_t from = 0) const
    {
        // Mostly the very row: a search lists most keys of a short needle.
        if (from < m_keys.size() && m_keys[from] == key)
            return from;
        return rowFurtherOn(key, from);
    }

    // The kept texts of `fields`, one per row; null when not kept.
    const DbTextColumn* texts(const DbSearchFields& fields) const;
    // The kept copies of `member`, one per row; null when not kept. A copy is absent where the
    // member is missing or null; an array or an object is not copied: its record holds it.
    const DbMemberColumn* member(std::string_view member) const;

    // The texts of every record now lie elsewhere, as `records` (the collection's, the same
    // keys) hold them.
    void textsMoved(const Records& records);

    // The record under `key` was stored (`text`: where the collection holds its text now, and
    // `value` what it holds) or deleted (both null).
    void update(qint64 key, const std::string_view* text, const Json* value);
    // The records under the keys `first` to `last` were deleted: their rows go in one pass.
    void eraseKeys(qint64 first, qint64 last);

private:
    void keepRows(const Records& records);
    std::optional<size_t> rowFurtherOn(qint64 key, size_t from) const;

    quint64 m_generation;
    bool m_kept = false;
    std::vector<qint64> m_keys;
    // Where the collection holds each record's text, beside its key: a scan reads it without
    // going to the record.
    std::vector<std::string_view> m_texts;
    std::map<DbSearchFields, DbTextColumn> m_searchTexts;
    std::map<std::string, DbMemberColumn, std::less<>> m_members;
};
