#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "utils/id_set.h"

// Every insert answers as a plain set does: ids at both ends of the range (the lowest is the
// table's own free mark), zero, negatives, ids alike in their low or high bits, repeats, and
// enough of them to grow the table many times over.
TEST(IdSetTest, AnswersEveryInsertAsAPlainSetDoes)
{
    std::vector<qint64> ids
        = {std::numeric_limits<qint64>::min(), 0, -1, 1, std::numeric_limits<qint64>::max(),
            std::numeric_limits<qint64>::min(), 0, std::numeric_limits<qint64>::max() - 1};
    for (qint64 i = 1; i <= 3000; ++i) {
        ids.push_back(i << 32); // alike in their low 32 bits
        ids.push_back(i); // alike in their high bits
    }
    std::mt19937_64 random(7);
    std::uniform_int_distribution<qint64> anyId;
    for (int i = 0; i < 60000; ++i)
        ids.push_back(anyId(random));
    // Each seen again, in another order.
    std::vector<qint64> again = ids;
    std::shuffle(again.begin(), again.end(), random);
    ids.insert(ids.end(), again.begin(), again.end());

    IdSet set;
    std::set<qint64> expected;
    for (const qint64 id : ids)
        ASSERT_EQ(set.insert(id), expected.insert(id).second) << id;
    EXPECT_EQ(set.size(), expected.size());
}
