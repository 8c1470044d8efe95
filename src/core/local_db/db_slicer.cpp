// The order of stored values and the slice of the matches a query asks for (its offset and
// limit, in its sort order), with the room for them kept from one query to the next.
#include "core/local_db/db_filter.h"

#include <algorithm>
#include <limits>

#include "core/local_db/search_index.h"

namespace {

template <class T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNumbers(const Json& a, const Json& b)
{
    if (a.is_number_float() || b.is_number_float())
        return threeWay(a.get<double>(), b.get<double>());
    if (a.is_number_unsigned() && b.is_number_unsigned())
        return threeWay(a.get<quint64>(), b.get<quint64>());
    if (a.is_number_unsigned())
        return b.get<qint64>() < 0 ? 1 : threeWay(a.get<quint64>(), quint64(b.get<qint64>()));
    if (b.is_number_unsigned())
        return a.get<qint64>() < 0 ? -1 : threeWay(quint64(a.get<qint64>()), b.get<quint64>());
    return threeWay(a.get<qint64>(), b.get<qint64>());
}

} // namespace

int dbKindRank(const Json* value)
{
    if (!value)
        return 0;
    switch (value->type()) {
    case Json::value_t::boolean:
        return 1;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return 2;
    case Json::value_t::string:
        return 3;
    case Json::value_t::binary:
        return 4;
    case Json::value_t::array:
        return 5;
    case Json::value_t::object:
        return 6;
    default:
        return 0;
    }
}

int compareDbValues(const Json* a, const Json* b)
{
    // Sort members are mostly texts: they skip the ranking of kinds.
    if (a && b && a->is_string() && b->is_string())
        return threeWay(
            a->get_ref<const std::string&>().compare(b->get_ref<const std::string&>()), 0);
    const int rankA = dbKindRank(a);
    const int rankB = dbKindRank(b);
    if (rankA != rankB)
        return threeWay(rankA, rankB);
    if (!a || !b || a->is_null())
        return 0;
    switch (a->type()) {
    case Json::value_t::boolean:
        return threeWay(a->get<bool>(), b->get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return compareNumbers(*a, *b);
    case Json::value_t::string:
        return threeWay(
            a->get_ref<const std::string&>().compare(b->get_ref<const std::string&>()), 0);
    case Json::value_t::array: {
        const size_t common = std::min(a->size(), b->size());
        for (size_t i = 0; i < common; ++i) {
            const Json& x = (*a)[i];
            const Json& y = (*b)[i];
            const int order
                = compareDbValues(x.is_null() ? nullptr : &x, y.is_null() ? nullptr : &y);
            if (order != 0)
                return order;
        }
        return threeWay(a->size(), b->size());
    }
    default:
        return 0;
    }
}

namespace {

constexpr size_t spareRoomCount = 2;
constexpr size_t keptMatchesAtMost = size_t(1) << 20;
constexpr size_t spareKeyListCount = 2;

} // namespace

DbSlicerRooms::Room DbSlicerRooms::take()
{
    const std::lock_guard lock(m_mutex);
    if (m_spare.empty())
        return {};
    Room room = std::move(m_spare.back());
    m_spare.pop_back();
    return room;
}

void DbSlicerRooms::giveBack(Room room)
{
    if (room.matches.capacity() > keptMatchesAtMost)
        return;
    room.matches.clear();
    room.values.clear();
    room.positions.clear();
    room.best.clear();
    const std::lock_guard lock(m_mutex);
    if (m_spare.size() < spareRoomCount)
        m_spare.push_back(std::move(room));
}

void DbSlicerRooms::prepare(size_t matches)
{
    matches = std::min(matches, keptMatchesAtMost);
    Room room = take();
    // Sized, not reserved: the sizing writes every page, which stays the room's once cleared.
    const auto makeRoom = [](auto& column, size_t size) {
        if (column.capacity() < size)
            column.resize(size);
    };
    makeRoom(room.matches, matches);
    makeRoom(room.positions, matches);
    giveBack(std::move(room));
    // A search's own list and the list it is merged into with the exact look-ups beside it.
    std::vector<std::vector<qint64>> lists;
    for (size_t i = 0; i < spareKeyListCount; ++i) {
        lists.push_back(takeKeys());
        makeRoom(lists.back(), matches);
    }
    for (std::vector<qint64>& keys : lists)
        giveBackKeys(std::move(keys));
}

std::vector<qint64> DbSlicerRooms::takeKeys()
{
    const std::lock_guard lock(m_mutex);
    if (m_spareKeys.empty())
        return {};
    std::vector<qint64> keys = std::move(m_spareKeys.back());
    m_spareKeys.pop_back();
    return keys;
}

void DbSlicerRooms::giveBackKeys(std::vector<qint64> keys)
{
    if (keys.capacity() > keptMatchesAtMost || keys.capacity() == 0)
        return;
    keys.clear();
    const std::lock_guard lock(m_mutex);
    if (m_spareKeys.size() < spareKeyListCount) {
        m_spareKeys.push_back(std::move(keys));
        return;
    }
    // The largest lists are kept: a long list is what fresh memory makes slow.
    const auto smallest = std::min_element(m_spareKeys.begin(), m_spareKeys.end(),
        [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    if (smallest->capacity() < keys.capacity())
        *smallest = std::move(keys);
}

DbSlicer::DbSlicer(const std::vector<DbSortOrder>& orders, DbSlicerRooms& rooms, qint64 offset,
    std::optional<qint64> limit)
    : m_orders(orders), m_offset(offset), m_limit(limit),
      m_sliceEnd(limit ? size_t(std::max<qint64>(offset, 0)) + size_t(std::max<qint64>(*limit, 0))
                       : std::numeric_limits<size_t>::max()),
      m_rooms(rooms), m_room(rooms.take())
{
    for (const DbSortOrder& order : orders) {
        m_members.emplace_back(order.member);
        m_flips.push_back(order.ascending ? 0 : ~quint64(0));
    }
    m_kept.resize(m_members.size(), nullptr);
    m_entry.resize(m_members.size() + 1);
}

DbSlicer::~DbSlicer()
{
    m_rooms.giveBack(std::move(m_room));
}

void DbSlicer::add(qint64 key, const DbValue& value, const DbRow& at)
{
    if (size() == 0) {
        if (at.index != m_index) {
            m_index = at.index;
            for (size_t o = 0; o < m_members.size(); ++o)
                m_kept[o] = m_index ? m_index->member(m_members[o].member()) : nullptr;
        }
        // Mostly dates of one shape: each match's order is then a number or two, compared
        // without reading the columns again.
        m_ordered = m_index && !m_kept.empty()
            && std::find(m_kept.begin(), m_kept.end(), nullptr) == m_kept.end();
    }
    const bool kept = at.index && at.index == m_index;
    if (m_ordered) {
        if (kept && addOrdered(at.row))
            return;
        stopOrdering();
    }
    m_room.matches.emplace_back(key, value.text());
    for (size_t o = 0; o < m_members.size(); ++o) {
        if (kept && m_kept[o] && m_kept[o]->holds(at.row)) {
            m_room.values.push_back((quint64(at.row) << 1) | 1);
            continue;
        }
        const Json* read = m_members[o].in(value);
        if (read) {
            m_read.push_front(*read);
            read = &m_read.front();
        }
        m_room.values.push_back(quint64(reinterpret_cast<quintptr>(read)));
    }
}

bool DbSlicer::addOrdered(size_t row)
{
    if (m_sliceEnd == 0) {
        m_room.positions.push_back(quint32(row));
        return true;
    }
    const size_t width = m_members.size();
    quint64* entry = m_entry.data();
    // Once the slice's number of best matches is held, a match goes among them only where it
    // orders before the last of them: the first of its numbers that differs from the last's
    // decides, and its later copies are not read. On a tie the last, the earlier match, stays.
    const std::vector<quint32>& best = m_room.best;
    const quint64* last = best.size() < m_sliceEnd
        ? nullptr
        : m_room.values.data() + size_t(best.front()) * m_entry.size();
    bool amongBest = !last;
    for (size_t o = 0; o < width; ++o) {
        const std::optional<quint64> order = m_kept[o]->orderAt(row);
        if (!order)
            return false;
        entry[o] = *order ^ m_flips[o];
        if (amongBest)
            continue;
        if (entry[o] > last[o])
            break;
        amongBest = entry[o] < last[o];
    }
    m_room.positions.push_back(quint32(row));
    if (!amongBest)
        return true;
    entry[width] = m_room.positions.size() - 1;
    keepAmongBest(entry);
    return true;
}

void DbSlicer::keepAmongBest(const quint64* entry)
{
    // An entry ends with its place: ties go to the earlier match, as a stable sort's do.
    const size_t stride = m_entry.size();
    std::vector<quint64>& values = m_room.values;
    std::vector<quint32>& best = m_room.best;
    const auto before = [&](quint32 a, quint32 b) {
        const quint64* x = values.data() + size_t(a) * stride;
        const quint64* y = values.data() + size_t(b) * stride;
        return std::lexicographical_compare(x, x + stride, y, y + stride);
    };
    if (best.size() < m_sliceEnd) {
        best.push_back(quint32(best.size()));
        values.insert(values.end(), entry, entry + stride);
        std::push_heap(best.begin(), best.end(), before);
        return;
    }
    std::pop_heap(best.begin(), best.end(), before);
    std::copy(entry, entry + stride, values.begin() + qsizetype(size_t(best.back()) * stride));
    std::push_heap(best.begin(), best.end(), before);
}

void DbSlicer::stopOrdering()
{
    m_ordered = false;
    const size_t width = m_members.size();
    m_room.values.resize(m_room.positions.size() * width);
    for (size_t i = 0; i < m_room.positions.size(); ++i) {
        const size_t row = m_room.positions[i];
        m_room.matches.emplace_back(m_index->keyAt(row), m_index->textAt(row));
        for (size_t o = 0; o < width; ++o)
            m_room.values[i * width + o] = (quint64(row) << 1) | 1;
    }
    m_room.positions.clear();
    m_room.best.clear();
}

namespace {

// The matches from `first` to `last` in the order `before` gives the positions of the matches,
// without sorting those outside the page; `positions` is room for one position a match.
template <class Before>
std::vector<DbMatch> pickPage(const std::vector<DbMatch>& matches, std::vector<quint32>& positions,
    size_t first, size_t last, Before before)
{
    positions.resize(matches.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = quint32(i);
    const auto begin = positions.begin();
    if (first > 0)
        std::nth_element(begin, begin + qsizetype(first), positions.end(), before);
    std::partial_sort(begin + qsizetype(first), begin + qsizetype(last), positions.end(), before);
    std::vector<DbMatch> slice;
    slice.reserve(last - first);
    for (size_t i = first; i < last; ++i)
        slice.push_back(matches[positions[i]]);
    return slice;
}

} // namespace

std::vector<DbMatch> DbSlicer::sliceOrdered(size_t first, size_t last)
{
    const size_t stride = m_entry.size();
    const quint64* values = m_room.values.data();
    std::vector<quint32>& best = m_room.best;
    std::sort_heap(best.begin(), best.end(), [&](quint32 a, quint32 b) {
        const quint64* x = values + size_t(a) * stride;
        const quint64* y = values + size_t(b) * stride;
        return std::lexicographical_compare(x, x + stride, y, y + stride);
    });
    std::vector<DbMatch> slice;
    slice.reserve(last - first);
    for (size_t i = first; i < last; ++i) {
        const size_t row = m_room.positions[values[size_t(best[i]) * stride + stride - 1]];
        slice.emplace_back(m_index->keyAt(row), m_index->textAt(row));
    }
    return slice;
}

std::vector<DbMatch> DbSlicer::slice()
{
    const size_t size = size_t(this->size());
    const size_t first = size_t(std::clamp<qint64>(m_offset, 0, qint64(size)));
    const size_t last
        = m_limit ? first + size_t(std::clamp<qint64>(*m_limit, 0, qint64(size - first))) : size;
    if (first == last)
        return {};
    if (m_orders.empty()) {
        return std::vector<DbMatch>(
            m_room.matches.begin() + qsizetype(first), m_room.matches.begin() + qsizetype(last));
    }
    if (m_ordered)
        return sliceOrdered(first, last);
    // Ties go to the earlier match, which makes the order total and the same as a stable
    // sort's.
    const size_t width = m_orders.size();
    const auto valueOf = [&](size_t o, quint64 value) {
        return (value & 1) != 0 ? m_kept[o]->at(size_t(value >> 1))
                                : DbMemberValue(reinterpret_cast<const Json*>(quintptr(value)));
    };
    // Two kept copies compare in their column, without being read out of it.
    const auto compare = [&](size_t o, quint64 x, quint64 y) {
        if ((x & y & 1) != 0)
            return m_kept[o]->compareRows(size_t(x >> 1), size_t(y >> 1));
        return compareDbMemberValues(valueOf(o, x), valueOf(o, y));
    };
    const quint64* values = m_room.values.data();
    const auto before = [&](quint32 a, quint32 b) {
        const quintptr* x = values + size_t(a) * width;
        const quintptr* y = values + size_t(b) * width;
        for (size_t o = 0; o < width; ++o) {
            const int c = compare(o, x[o], y[o]);
            if (c != 0)
                return m_orders[o].ascending ? c < 0 : c > 0;
        }
        return a < b;
    };
    return pickPage(m_room.matches, m_room.positions, first, last, before);
}
