// The reads: the records a finder matches, in its order and slice, their count and the first
// of them.
#include "core/local_db/local_database.h"

#include <algorithm>

#include "core/local_db/local_database_parts.h"

// Hands each match of the finder's filter to the slicer and stops once the slicer holds `enough`
// of them; a negative `enough` takes every match.
void LocalDatabase::collectMatches(
    std::string_view name, const DbFinder& finder, qint64 enough, DbSlicer& slicer) const
{
    // Nothing wanted, so the collection is not walked at all.
    if (enough == 0)
        return;
    forEachMatch(
        name, finder.filter ? &*finder.filter : nullptr,
        [&](qint64 key, const DbValue& value, const DbRow& at) {
            slicer.add(key, value, at);
            // Returning false ends forEachMatch's walk: with an enough of 3, the walk stops right
            // after the third add.
            return enough < 0 || slicer.size() < enough;
        },
        finder.sortOrders);
}

namespace {

std::vector<DbRecord> recordsOf(const std::vector<DbMatch>& slice)
{
    std::vector<DbRecord> records;
    records.reserve(slice.size());
    for (const auto& [key, text] : slice)
        records.push_back({key, dbValueOf(text)});
    return records;
}

} // namespace

std::vector<DbRecord> LocalDatabase::find(std::string_view name, const DbFinder& finder) const
{
    waitUntilReadable(name);
    // Unsorted, the first records in key order are the slice: the rest need no look.
    const bool sorted = !finder.sortOrders.empty();
    // Offset 20 and limit 10 give 30 matches needed. A negative offset or limit counts as zero, so
    // a limit of 0 collects nothing. A sorted finder may take its slice from any match, so -1
    // collects them all.
    const qint64 enough = !sorted && finder.limit
        ? std::max<qint64>(finder.offset, 0) + std::max<qint64>(*finder.limit, 0)
        : -1;
    DbSlicer slicer(finder.sortOrders, m_slicerRooms, finder.offset, finder.limit);
    collectMatches(name, finder, enough, slicer);
    return recordsOf(slicer.slice());
}

DbPage LocalDatabase::findPage(std::string_view name, const DbFinder& finder) const
{
    waitUntilReadable(name);
    DbSlicer slicer(finder.sortOrders, m_slicerRooms, finder.offset, finder.limit);
    // Every match is collected, so the slicer's size is the total of all matches, not just the
    // page.
    collectMatches(name, finder, -1, slicer);
    DbPage page;
    page.total = slicer.size();
    page.records = recordsOf(slicer.slice());
    return page;
}

std::optional<DbRecord> LocalDatabase::findFirst(
    std::string_view name, const std::optional<DbFilter>& filter) const
{
    waitUntilReadable(name);
    std::optional<DbRecord> found;
    forEachMatch(
        name, filter ? &*filter : nullptr, [&](qint64 key, const DbValue& value, const DbRow&) {
            found = DbRecord {key, value.whole()};
            // False stops the walk, so the record kept is the first one the walk reaches.
            return false;
        });
    return found;
}

qint64 LocalDatabase::count(std::string_view name, const std::optional<DbFilter>& filter) const
{
    waitUntilReadable(name);
    if (!filter) {
        // Counting reads no record.
        const auto it = m_collections.find(name);
        // A collection that was never written counts zero.
        return it == m_collections.end() ? 0 : qint64(it->second.records.size());
    }
    qint64 matching = 0;
    forEachMatch(name, &*filter, [&](qint64, const DbValue&, const DbRow&) {
        ++matching;
        return true;
    });
    return matching;
}
