#pragma once

// A set of record ids kept in one block, open to probing: for a download that adds tens of
// thousands of ids one at a time and never removes one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <QtGlobal>

class IdSet {
public:
    // Whether `id` was not in the set; it is from now on.
    bool insert(qint64 id)
    {
        if (id == empty)
            return !std::exchange(m_hasEmpty, true);
        if (2 * (m_count + 1) > m_places.size())
            grow();
        const size_t mask = m_places.size() - 1;
        for (size_t at = placeOf(id, mask);; at = (at + 1) & mask) {
            if (m_places[at] == id)
                return false;
            if (m_places[at] == empty) {
                m_places[at] = id;
                ++m_count;
                return true;
            }
        }
    }

    size_t size() const { return m_count + (m_hasEmpty ? 1 : 0); }

private:
    // The value of a free place; the id itself is noted apart.
    static constexpr qint64 empty = std::numeric_limits<qint64>::min();

    static size_t placeOf(qint64 id, size_t mask)
    {
        return size_t((std::uint64_t(id) * 0x9E3779B97F4A7C15u) >> 32) & mask;
    }

    // Twice the places (a power of two), every id placed again.
    void grow()
    {
        std::vector<qint64> places(std::max<size_t>(1024, 2 * m_places.size()), empty);
        const size_t mask = places.size() - 1;
        for (const qint64 id : m_places) {
            if (id == empty)
                continue;
            size_t at = placeOf(id, mask);
            while (places[at] != empty)
                at = (at + 1) & mask;
            places[at] = id;
        }
        m_places = std::move(places);
    }

    std::vector<qint64> m_places;
    size_t m_count = 0;
    bool m_hasEmpty = false;
};
