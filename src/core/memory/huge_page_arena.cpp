#include "core/memory/huge_page_arena.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/mman.h>

#include <cstdint>
#endif

namespace {

// The regions of regionSize let go of, kept for the next to be reserved.
struct KeptRegions {
    KeptRegions() { regions.reserve(HugePageArena::keptRegionsLimit); }

    std::mutex mutex;
    // Room for every one kept: letting a region go never allocates.
    std::vector<HugePageArena::Region> regions;
};

KeptRegions& regionsKept()
{
    // Never destroyed: static arenas may let their regions go after it would be.
    static KeptRegions* const kept = new KeptRegions;
    return *kept;
}

// Marks a kept region's memory as free for the kernel to take back under memory pressure; until
// it does, writing to it again costs no fault.
void offerToKernel(const HugePageArena::Region& region)
{
#if defined(Q_OS_LINUX) && defined(MADV_FREE)
    madvise(region.data, region.size, MADV_FREE);
#else
    Q_UNUSED(region);
#endif
}

} // namespace

HugePageArena::Region HugePageArena::reserveRegion(size_t size)
{
    if (size == regionSize) {
        KeptRegions& kept = regionsKept();
        const std::lock_guard lock(kept.mutex);
        if (!kept.regions.empty()) {
            const Region region = kept.regions.back();
            kept.regions.pop_back();
            return region;
        }
    }
    return mapRegion(size);
}

void HugePageArena::release(const Region& region)
{
    if (region.size == regionSize) {
        KeptRegions& kept = regionsKept();
        const std::lock_guard lock(kept.mutex);
        if (kept.regions.size() < keptRegionsLimit) {
            offerToKernel(region);
            kept.regions.push_back(region);
            return;
        }
    }
    unmapRegion(region);
}

HugePageArena::~HugePageArena()
{
    releaseAll();
}

HugePageArena::HugePageArena(HugePageArena&& other) noexcept
    : m_regions(std::exchange(other.m_regions, {})), m_used(std::exchange(other.m_used, 0))
{ }

HugePageArena& HugePageArena::operator=(HugePageArena&& other) noexcept
{
    if (this != &other) {
        releaseAll();
        m_regions = std::exchange(other.m_regions, {});
        m_used = std::exchange(other.m_used, 0);
    }
    return *this;
}

char* HugePageArena::allocate(size_t size)
{
    // Blocks start on 16 bytes, as the heap's do.
    const size_t aligned = (size + 15) & ~size_t(15);
    if (m_regions.empty() || m_regions.back().size - m_used < aligned) {
        const size_t regionBytes = (aligned + regionSize - 1) / regionSize * regionSize;
        m_regions.reserve(m_regions.size() + 1);
        m_regions.push_back(reserveRegion(std::max(regionBytes, regionSize)));
        m_used = 0;
    }
    char* const block = m_regions.back().data + m_used;
    m_used += aligned;
    return block;
}

void HugePageArena::releaseAll()
{
    for (const Region& region : m_regions)
        release(region);
    m_regions.clear();
    m_used = 0;
}

#ifdef Q_OS_LINUX

HugePageArena::Region HugePageArena::mapRegion(size_t size)
{
    // Mapped with a region's worth to spare, then trimmed to the 2 MiB boundary: a huge page
    // can only back an aligned range.
    const size_t mappedSize = size + regionSize;
    void* const mapped
        = mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + regionSize - 1) & ~uintptr_t(regionSize - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const size_t tail = start + mappedSize - (aligned + size); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    char* const data = reinterpret_cast<char*>(aligned);
    // Only advice: a kernel without transparent huge pages refuses it and 4 KiB pages serve.
    madvise(data, size, MADV_HUGEPAGE);
    return {data, size};
}

void HugePageArena::unmapRegion(const Region& region)
{
    munmap(region.data, region.size);
}

#else

HugePageArena::Region HugePageArena::mapRegion(size_t size)
{
    return {new char[size], size};
}

void HugePageArena::unmapRegion(const Region& region)
{
    delete[] region.data;
}

#endif
