#pragma once

// What the files of LocalDatabase share: the failures they throw, the written form of a stored
// value, and the walk over a collection's matches that the reads and the writes by filter take.
// No file outside src/core/local_db/ includes it.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QFileDevice>
#include <QString>

#include "core/local_db/local_database.h"
#include "core/local_db/local_database_error.h"
#include "core/local_db/search_index.h"

namespace local_database_parts {

[[noreturn]] void fail(LocalDatabaseError::Kind kind, const QString& message);

LocalDatabaseError::Kind writeFailureKind(int error);

// The database file and everything written beside it hold the terminal's sales and customers:
// readable by their owner only.
void restrictToOwner(QFileDevice& file);

// Keys stay within the whole numbers that every JSON reader holds exactly, far below where
// counting up could overflow.
inline constexpr qint64 largestKey = (qint64(1) << 53) - 1;

// The text of a record's value as its file line holds it. Throws for values that cannot be
// written.
std::string encodedValue(const Json& value);

// The texts of `element` in the objects of the list that the top-level member `member` of
// `text` (a record in written form) holds, read without building the list, and whether an
// object lacks it or holds null; false where only the built value can tell (escapes, wrapped
// values, a text not in written form).
bool writtenElementTexts(std::string_view text, std::string_view member, std::string_view element,
    std::vector<std::string_view>& texts, bool& absent);

inline bool searchesText(const DbLookup& lookup)
{
    return lookup.kind == DbLookup::Kind::Contains
        || std::any_of(lookup.parts.begin(), lookup.parts.end(), searchesText);
}

} // namespace local_database_parts

template <class Visit>
void LocalDatabase::forEachMatch(std::string_view name, const DbFilter* filter, Visit visit,
    const std::vector<DbSortOrder>& orders) const
{
    auto it = m_collections.find(name);
    if (it == m_collections.end())
        return;
    Collection& collection = it->second;
    const DbLookup* lookup = filter ? filter->lookup() : nullptr;
    std::optional<std::vector<qint64>> keys;
    Proof proof;
    if (lookup)
        keys = candidates(collection, *lookup, m_slicerRooms, proof);
    // The list's memory serves the next look-up.
    const struct GiveBack {
        std::optional<std::vector<qint64>>& keys;
        DbSlicerRooms& rooms;
        ~GiveBack()
        {
            if (keys)
                rooms.giveBackKeys(std::move(*keys));
        }
    } giveBack {keys, m_slicerRooms};
    // Scans of many records read the members they test and sort by from kept copies rather than
    // from each record's text.
    constexpr size_t fewRecords = 256;
    const bool readsMembers = (filter && !filter->members().empty()) || !orders.empty();
    if ((lookup && local_database_parts::searchesText(*lookup))
        || (readsMembers && (!keys || keys->size() > fewRecords)))
        keepForSearch(collection, filter, orders);
    const DbSearchIndex& index = collection.searchIndex;
    if (index.hasRows()) {
        // The index holds a row for every record: the records are reached through it, and only
        // the tests that its copies cannot answer read them. What the look-up proved of its keys
        // is not tested again.
        const bool proven = !filter || (keys && proof.all);
        // The part of the filter the look-up proved, when it proved one: a plain pair, set
        // whatever the branch, where an optional read in the lambda below looks unset to the
        // optimiser.
        const bool skips = keys && proof.part.has_value();
        const size_t skippedPart = skips ? *proof.part : 0;
        // Tests of single members compare their kept columns' cells, row by row.
        const std::optional<DbColumnTests> columns = proven
            ? std::nullopt
            : DbColumnTests::of(
                *filter, index, skips ? std::optional<size_t>(skippedPart) : std::nullopt);
        const auto passes = [&](const DbValue& value, const DbRow& at) {
            if (proven)
                return true;
            if (columns)
                return columns->hold(value, at);
            return skips ? filter->matchesBesides(skippedPart, value, at)
                         : filter->matches(value, at);
        };
        const auto test = [&](size_t row) {
            const DbRow at {&index, row};
            const DbValue value(index.textViewAt(row));
            return !passes(value, at) || visit(index.keyAt(row), value, at);
        };
        if (!keys) {
            for (size_t row = 0; row < index.rowCount(); ++row) {
                if (!test(row))
                    return;
            }
            return;
        }
        if (proof.rows) {
            for (const qint64 row : *keys) {
                if (!test(size_t(row)))
                    return;
            }
            return;
        }
        size_t next = 0;
        for (const qint64 key : *keys) {
            const std::optional<size_t> row = index.rowOf(key, next);
            if (!row)
                continue;
            next = *row + 1;
            if (!test(*row))
                return;
        }
        return;
    }
    if (!keys) {
        for (const auto& [key, text] : collection.records) {
            const DbValue value(text);
            if ((!filter || filter->matches(value, DbRow {})) && !visit(key, value, DbRow {}))
                return;
        }
        return;
    }
    for (const qint64 key : *keys) {
        const auto record = collection.records.find(key);
        if (record == collection.records.end())
            continue;
        const DbValue value(record->second);
        if (filter->matches(value, DbRow {}) && !visit(key, value, DbRow {}))
            return;
    }
}
