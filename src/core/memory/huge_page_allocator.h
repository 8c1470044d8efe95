#pragma once

// An allocator for the tables a program grows as its data grows (a collection's records by key,
// an index's slots), whose blocks lie in huge pages (huge_page_arena.h). A download of tens of
// thousands of records grows such tables block by block to a megabyte or so each: from the heap,
// each block is fresh memory touched 4 KiB at a time, which costs a fault per page. Here the
// blocks of 64 KiB to 1 MiB are carved out of shared regions of huge pages and, once let go of,
// kept for the next block of their size (a later download grows the same tables again); larger
// blocks are regions of their own, given back when let go of; smaller ones come from the heap.

#include <cstddef>

#include "core/memory/huge_page_arena.h"

namespace huge_page_tables {

// `bytes` of memory aligned on 16 bytes, and the same given back. Thread-safe.
void* allocate(size_t bytes);
void deallocate(void* block, size_t bytes) noexcept;

} // namespace huge_page_tables

template <class T> class HugePageAllocator {
public:
    using value_type = T;

    HugePageAllocator() = default;
    template <class U> HugePageAllocator(const HugePageAllocator<U>&) noexcept { }

    T* allocate(size_t count)
    {
        return static_cast<T*>(huge_page_tables::allocate(count * sizeof(T)));
    }
    void deallocate(T* data, size_t count) noexcept
    {
        huge_page_tables::deallocate(data, count * sizeof(T));
    }

    template <class U> bool operator==(const HugePageAllocator<U>&) const noexcept { return true; }
};
