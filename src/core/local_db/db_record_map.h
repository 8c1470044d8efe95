#pragma once

// The records of a collection by key: one block of (key, text) pairs in ascending key order,
// 24 bytes a record, in place of a tree node of 64 per record. Keys come mostly in ascending
// order (a new record takes the largest key so far, a file is read in the order it was
// written), so a record goes at the end of the block; a record deleted leaves its pair marked
// as erased, skipped by iteration and reused should its key be stored again, until erased pairs
// outnumber the live ones and the block is packed. The block lies in huge pages
// (huge_page_allocator.h).

#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include <QtGlobal>

#include "core/memory/huge_page_allocator.h"

class DbRecordMap {
public:
    using Entry = std::pair<qint64, std::string_view>;
    using Block = std::vector<Entry, HugePageAllocator<Entry>>;

    // Walks the live pairs, ascending keys; the text of a pair may be assigned to.
    template <class E> class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = E*;
        using reference = E&;

        Iterator() = default;
        Iterator(E* at, E* end) : m_at(at), m_end(end) { skipErased(); }
        E& operator*() const { return *m_at; }
        E* operator->() const { return m_at; }
        Iterator& operator++()
        {
            ++m_at;
            skipErased();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }

    private:
        void skipErased()
        {
            while (m_at != m_end && isErased(*m_at))
                ++m_at;
        }
        E* m_at = nullptr;
        E* m_end = nullptr;
    };
    using iterator = Iterator<Entry>;
    using const_iterator = Iterator<const Entry>;

    iterator begin() { return iterator(m_block.data(), blockEnd()); }
    iterator end() { return iterator(blockEnd(), blockEnd()); }
    const_iterator begin() const { return const_iterator(m_block.data(), blockEnd()); }
    const_iterator end() const { return const_iterator(blockEnd(), blockEnd()); }

    size_t size() const { return m_live; }
    bool empty() const { return m_live == 0; }
    // The largest key held; the map must not be empty.
    qint64 lastKey() const { return m_block.back().first; }

    iterator find(qint64 key);
    const_iterator find(qint64 key) const;
    bool contains(qint64 key) const { return find(key) != end(); }
    // The live pairs with keys `first` to `last`.
    size_t countIn(qint64 first, qint64 last) const;
    template <class Visit> void forEachIn(qint64 first, qint64 last, Visit visit) const
    {
        for (auto it = rangeStart(first); it != m_block.end() && it->first <= last; ++it) {
            if (!isErased(*it))
                visit(it->first, it->second);
        }
    }

    // Holds `text` under `key`, in place of any text held; gives where it is held, which stays
    // until the map next changes.
    std::string_view* assign(qint64 key, std::string_view text);
    // Whether `key` was held.
    bool erase(qint64 key);
    void erase(iterator at);
    // The live pairs with keys `first` to `last`, out of the map in one pass, ascending.
    std::vector<Entry> take(qint64 first, qint64 last);
    // Pairs taken before (ascending keys the map does not hold) held again, in one pass.
    void putBack(const std::vector<Entry>& entries);

private:
    static bool isErased(const Entry& entry) { return entry.second.data() == erasedMark(); }
    static const char* erasedMark();
    Entry* blockEnd() { return m_block.data() + m_block.size(); }
    const Entry* blockEnd() const { return m_block.data() + m_block.size(); }
    Block::const_iterator rangeStart(qint64 first) const;
    void markErased(Entry& entry);
    // Erased pairs at the end go: the last pair is then a live one.
    void trimErased();

    Block m_block;
    size_t m_live = 0;
};
