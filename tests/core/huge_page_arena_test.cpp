#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/memory/huge_page_arena.h"

namespace {

struct FilledBlock {
    char* data = nullptr;
    char fill = 0;
};

// Fills a block of a whole region's size in `arena` with `fill`.
FilledBlock fillRegionOf(HugePageArena& arena, char fill)
{
    char* const data = arena.allocate(HugePageArena::regionSize);
    std::memset(data, fill, HugePageArena::regionSize);
    return {data, fill};
}

bool holdsOnly(const FilledBlock& block)
{
    for (size_t at = 0; at < HugePageArena::regionSize; at += 4096) {
        if (block.data[at] != block.fill || block.data[at + 4095] != block.fill)
            return false;
    }
    return true;
}

} // namespace

// The regions an arena lets go of serve the arenas made after it, each to one arena only: two
// arenas filling regions in turns, past the number kept, each find their own bytes.
TEST(HugePageArenaTest, RegionsLetGoOfServeLaterArenasOneAtATime)
{
    const size_t regions = HugePageArena::keptRegionsLimit + 2;
    std::vector<char*> given;
    {
        HugePageArena first;
        for (size_t i = 0; i < regions; ++i)
            given.push_back(fillRegionOf(first, 'a').data);
    }
    HugePageArena second;
    HugePageArena third;
    std::vector<FilledBlock> blocks;
    for (size_t i = 0; i < regions; ++i) {
        blocks.push_back(fillRegionOf(second, char('b' + i % 8)));
        blocks.push_back(fillRegionOf(third, char('k' + i % 8)));
    }
    size_t reused = 0;
    for (const FilledBlock& block : blocks) {
        EXPECT_TRUE(holdsOnly(block)) << "a region filled with " << block.fill;
        reused += std::count(given.begin(), given.end(), block.data);
    }
    EXPECT_GE(reused, HugePageArena::keptRegionsLimit);
}
