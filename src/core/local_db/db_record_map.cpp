/*
 * Keeps a DbRecordMap's pairs in one key-sorted block. Look-ups binary-search it, stores append
 * when the key exceeds the last, and erasing marks a pair with a zero-length view of erasedMark()
 * instead of removing it. trimErased keeps the last pair live, and m_live counts only unmarked
 * pairs.
 */
#include "core/local_db/db_record_map.h"

#include <algorithm>

namespace {

bool keyBefore(const DbRecordMap::Entry& entry, qint64 key)
{
    return entry.first < key;
}

} // namespace

const char* DbRecordMap::erasedMark()
{
    // No record's text lies here: a view of it marks a pair as erased.
    static const char mark = 0;
    return &mark;
}

DbRecordMap::Block::const_iterator DbRecordMap::rangeStart(qint64 first) const
{
    return std::lower_bound(m_block.begin(), m_block.end(), first, keyBefore);
}

DbRecordMap::iterator DbRecordMap::find(qint64 key)
{
    const auto at = std::lower_bound(m_block.begin(), m_block.end(), key, keyBefore);
    if (at == m_block.end() || at->first != key || isErased(*at))
        return end();
    return iterator(&*at, blockEnd());
}

DbRecordMap::const_iterator DbRecordMap::find(qint64 key) const
{
    const auto at = rangeStart(key);
    if (at == m_block.end() || at->first != key || isErased(*at))
        return end();
    return const_iterator(&*at, blockEnd());
}

size_t DbRecordMap::countIn(qint64 first, qint64 last) const
{
    size_t count = 0;
    forEachIn(first, last, [&](qint64, std::string_view) { ++count; });
    return count;
}

std::string_view* DbRecordMap::assign(qint64 key, std::string_view text)
{
    // Larger keys append without a search; since the last pair is kept live, back() holds the
    // largest live key.
    if (m_block.empty() || m_block.back().first < key) {
        m_block.emplace_back(key, text);
        ++m_live;
        return &m_block.back().second;
    }
    const auto at = std::lower_bound(m_block.begin(), m_block.end(), key, keyBefore);
    if (at != m_block.end() && at->first == key) {
        // Storing a key whose pair was erased revives that pair, so only then does the live count
        // rise.
        m_live += isErased(*at) ? 1 : 0;
        at->second = text;
        return &at->second;
    }
    // Only a file whose lines were put out of key order by hand comes here.
    ++m_live;
    return &m_block.emplace(at, key, text)->second;
}

void DbRecordMap::markErased(Entry& entry)
{
    entry.second = std::string_view(erasedMark(), 0);
    --m_live;
    // Example of packing: 100 pairs with 40 live are packed, as 60 erased exceed 40.
    trimErased();
    // Packed once erased pairs outnumber the live ones: walks and searches stay short.
    if (m_block.size() > 64 && m_block.size() - m_live > m_live)
        std::erase_if(m_block, isErased);
}

void DbRecordMap::trimErased()
{
    while (!m_block.empty() && isErased(m_block.back()))
        m_block.pop_back();
}

bool DbRecordMap::erase(qint64 key)
{
    const auto at = std::lower_bound(m_block.begin(), m_block.end(), key, keyBefore);
    if (at == m_block.end() || at->first != key || isErased(*at))
        return false;
    markErased(*at);
    return true;
}

void DbRecordMap::erase(iterator at)
{
    markErased(*at);
}

std::vector<DbRecordMap::Entry> DbRecordMap::take(qint64 first, qint64 last)
{
    const auto begin = std::lower_bound(m_block.begin(), m_block.end(), first, keyBefore);
    // The range includes `last`; erased pairs in it are removed too, but only live ones are
    // counted off m_live.
    const auto end = std::upper_bound(begin, m_block.end(), last,
        [](qint64 key, const Entry& entry) { return key < entry.first; });
    std::vector<Entry> taken;
    std::copy_if(
        begin, end, std::back_inserter(taken), [](const Entry& entry) { return !isErased(entry); });
    m_block.erase(begin, end);
    m_live -= taken.size();
    trimErased();
    return taken;
}

void DbRecordMap::putBack(const std::vector<Entry>& entries)
{
    Block merged;
    merged.reserve(m_block.size() + entries.size());
    // One merge keeps the block sorted, given ascending entries whose keys the block lacks.
    std::merge(m_block.begin(), m_block.end(), entries.begin(), entries.end(),
        std::back_inserter(merged),
        [](const Entry& a, const Entry& b) { return a.first < b.first; });
    m_block.swap(merged);
    m_live += entries.size();
}
