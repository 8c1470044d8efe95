#include "core/memory/huge_page_allocator.h"

#include <array>
#include <bit>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr size_t smallestShared = size_t(64) << 10;
constexpr size_t largestShared = size_t(1) << 20;
constexpr int sharedSizes = std::countr_zero(largestShared / smallestShared) + 1;

// The regions that the shared blocks are carved from, and the blocks let go of, by size.
struct SharedBlocks {
    std::mutex mutex;
    HugePageArena arena;
    std::array<std::vector<void*>, sharedSizes> unused;
    // How many blocks of each size were carved: the room kept for those let go of.
    std::array<size_t, sharedSizes> carved {};
};

SharedBlocks& sharedBlocks()
{
    // Never destroyed: tables of static objects may let their blocks go after it would be.
    static SharedBlocks* const blocks = new SharedBlocks;
    return *blocks;
}

// The size of the shared block that holds `bytes`, a power of two, and its place among them.
size_t sharedSize(size_t bytes)
{
    return std::bit_ceil(bytes);
}

int sharedIndex(size_t size)
{
    return std::countr_zero(size / smallestShared);
}

size_t regionBytes(size_t bytes)
{
    constexpr size_t region = HugePageArena::regionSize;
    return (bytes + region - 1) / region * region;
}

} // namespace

void* huge_page_tables::allocate(size_t bytes)
{
    if (bytes < smallestShared)
        return ::operator new(bytes);
    if (bytes > largestShared)
        return HugePageArena::reserveRegion(regionBytes(bytes)).data;
    const size_t size = sharedSize(bytes);
    SharedBlocks& blocks = sharedBlocks();
    const std::lock_guard lock(blocks.mutex);
    const size_t index = size_t(sharedIndex(size));
    std::vector<void*>& unused = blocks.unused[index];
    if (!unused.empty()) {
        void* const block = unused.back();
        unused.pop_back();
        return block;
    }
    unused.reserve(++blocks.carved[index]);
    return blocks.arena.allocate(size);
}

void huge_page_tables::deallocate(void* block, size_t bytes) noexcept
{
    if (bytes < smallestShared) {
        ::operator delete(block);
        return;
    }
    if (bytes > largestShared) {
        HugePageArena::release({static_cast<char*>(block), regionBytes(bytes)});
        return;
    }
    SharedBlocks& blocks = sharedBlocks();
    const std::lock_guard lock(blocks.mutex);
    // Room for it was kept when it was carved: the push does not allocate.
    blocks.unused[size_t(sharedIndex(sharedSize(bytes)))].push_back(block);
}
