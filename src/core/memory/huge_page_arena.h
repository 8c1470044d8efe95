#pragma once

// Memory for data kept until its owner goes, handed out from regions of 2 MiB (or a multiple)
// aligned on 2 MiB, which the kernel may back with huge pages where it offers them (Linux with
// transparent huge pages set to "madvise" or "always"). A download of tens of thousands of
// records then touches a few dozen fresh huge pages instead of thousands of 4 KiB ones, each
// of which costs a fault, far dearer on a virtual machine than the copying it precedes.
// Elsewhere the regions are plain heap blocks. Nothing is let go of before the arena goes.
//
// Regions of 2 MiB let go of are kept, up to keptRegionsLimit of them, for the next arena: a
// store switch or a re-sync lets the last download's texts go (the compaction maps the file
// instead) and then writes as many again, which would otherwise touch every page afresh. On
// Linux a kept region is marked free for the kernel to take back should memory run short.

#include <cstddef>
#include <vector>

class HugePageArena {
public:
    static constexpr size_t regionSize = size_t(2) << 20;
    static constexpr size_t keptRegionsLimit = 16;

    HugePageArena() = default;
    ~HugePageArena();
    HugePageArena(HugePageArena&& other) noexcept;
    HugePageArena& operator=(HugePageArena&& other) noexcept;
    HugePageArena(const HugePageArena&) = delete;
    HugePageArena& operator=(const HugePageArena&) = delete;

    // `size` bytes that stay where they are until the arena goes. Throws std::bad_alloc when
    // the system has no memory left.
    char* allocate(size_t size);

    // A region of its own, of `size` bytes (a multiple of regionSize), until release() gives
    // it back; its bytes are whatever they were. Throws std::bad_alloc when the system has no
    // memory left.
    struct Region {
        char* data = nullptr;
        size_t size = 0;
    };
    static Region reserveRegion(size_t size);
    static void release(const Region& region);

private:
    static Region mapRegion(size_t size);
    static void unmapRegion(const Region& region);
    void releaseAll();

    std::vector<Region> m_regions;
    // Bytes handed out of the last region.
    size_t m_used = 0;
};
