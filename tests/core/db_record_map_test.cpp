#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/local_db/db_record_map.h"

namespace {

using RecordMapModel = std::map<qint64, std::string_view>;

std::vector<DbRecordMap::Entry> recordMapEntries(const DbRecordMap& records)
{
    return {records.begin(), records.end()};
}

std::vector<DbRecordMap::Entry> recordMapEntries(const RecordMapModel& model)
{
    return {model.begin(), model.end()};
}

// Each change made to the map and to a std::map beside it, in random order over a few hundred
// keys: stores at the end and out of order, stores again, erasures (enough to pack the block),
// ranges taken out and put back. The map must hold what the std::map holds after each.
TEST(DbRecordMapTest, HoldsWhatAnOrderedMapHoldsAcrossEveryKindOfChange)
{
    std::mt19937 random(11);
    const auto pick = [&](int n) { return qint64(random() % unsigned(n)); };
    const std::vector<std::string> texts = {"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"};
    DbRecordMap records;
    RecordMapModel model;
    for (int step = 0; step < 4000; ++step) {
        const qint64 key = pick(400) + 1;
        const std::string_view text = texts[size_t(pick(3))];
        switch (pick(9)) {
        case 0:
        case 1: {
            // Mostly past the last key, as new records come.
            const qint64 next = model.empty() ? 1 : model.rbegin()->first + 1 + pick(3);
            EXPECT_EQ(*records.assign(next, text), text);
            model[next] = text;
            break;
        }
        case 2:
            records.assign(key, text);
            model[key] = text;
            break;
        case 3:
        case 4:
        case 5:
            ASSERT_EQ(records.erase(key), model.erase(key) > 0) << "step " << step;
            break;
        case 6:
            if (const auto at = records.find(key); at != records.end()) {
                records.erase(at);
                model.erase(key);
            }
            break;
        case 7: {
            const qint64 last = key + pick(50);
            const std::vector<DbRecordMap::Entry> taken = records.take(key, last);
            const RecordMapModel expected(model.lower_bound(key), model.upper_bound(last));
            ASSERT_EQ(taken, recordMapEntries(expected)) << "step " << step;
            if (pick(2))
                records.putBack(taken);
            else
                model.erase(model.lower_bound(key), model.upper_bound(last));
            break;
        }
        default: {
            const qint64 last = key + pick(50);
            const RecordMapModel expected(model.lower_bound(key), model.upper_bound(last));
            ASSERT_EQ(records.countIn(key, last), expected.size());
            std::vector<DbRecordMap::Entry> visited;
            records.forEachIn(
                key, last, [&](qint64 k, std::string_view t) { visited.emplace_back(k, t); });
            ASSERT_EQ(visited, recordMapEntries(expected));
        }
        }
        ASSERT_EQ(records.size(), model.size()) << "step " << step;
        ASSERT_EQ(records.empty(), model.empty());
        if (!model.empty()) {
            ASSERT_EQ(records.lastKey(), model.rbegin()->first) << "step " << step;
        }
        ASSERT_EQ(records.contains(key), model.contains(key)) << "step " << step;
        if (step % 50 == 0) {
            ASSERT_EQ(recordMapEntries(records), recordMapEntries(model)) << "step " << step;
        }
    }
    EXPECT_EQ(recordMapEntries(records), recordMapEntries(model));
}

} // namespace
