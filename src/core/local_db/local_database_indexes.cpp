// The indexes of a collection's members: each record filed under the hashes of the texts it
// holds, kept as records change, and the keys a look-up's index gives as its candidates.
#include "core/local_db/local_database.h"

#include <QScopeGuard>
#include <algorithm>
#include <bit>
#include <iterator>
#include <map>
#include <mutex>

#include "core/local_db/local_database_parts.h"

namespace {

template <class Keys> void insertSorted(Keys& keys, qint64 key)
{
    if (keys.empty() || keys.back() < key) {
        keys.push_back(key);
        return;
    }
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at == keys.end() || *at != key)
        keys.insert(at, key);
}

template <class Keys> void eraseSorted(Keys& keys, qint64 key)
{
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at != keys.end() && *at == key)
        keys.erase(at);
}

size_t textHash(std::string_view text)
{
    return std::hash<std::string_view>()(text);
}

// Where an index files a record: under the hash of each text it holds (none for values that
// are neither text nor missing or null), and as absent. A plain index reads the member; an index
// of elements reads `element` of each object in the array that the member holds.
void filingsOf(const DbValue& value, const std::string& member, const std::string& element,
    std::vector<size_t>& hashes, bool& absent)
{
    hashes.clear();
    absent = false;
    if (element.empty()) {
        // Most records file under a plain text or as absent, told from their text alone.
        const DbValue::Peek peeked = value.peek(member);
        switch (peeked.kind) {
        case DbValue::Peek::Kind::Absent:
            absent = true;
            return;
        case DbValue::Peek::Kind::Text:
            hashes.push_back(textHash(peeked.text));
            return;
        case DbValue::Peek::Kind::Other:
            return;
        case DbValue::Peek::Kind::Unknown:
            break;
        }
    }
    if (!element.empty()) {
        // The elements' texts read where they lie in the record's text: building the member's
        // list of values costs far more.
        thread_local std::vector<std::string_view> texts;
        const std::string_view written = value.text();
        if (!written.empty()
            && local_database_parts::writtenElementTexts(written, member, element, texts, absent)) {
            for (const std::string_view text : texts)
                hashes.push_back(textHash(text));
            return;
        }
        absent = false;
    }
    const Json* held = value.member(member);
    if (element.empty()) {
        if (!held)
            absent = true;
        else if (held->is_string())
            hashes.push_back(textHash(held->get_ref<const std::string&>()));
        return;
    }
    if (!held || !held->is_array())
        return;
    for (const Json& item : *held) {
        if (!item.is_object())
            continue;
        const Json* text = dbMember(item, element);
        if (!text)
            absent = true;
        else if (text->is_string())
            hashes.push_back(textHash(text->get_ref<const std::string&>()));
    }
}

// The keys in any of `lists`, each ascending: merged, as a search's own list is most of a
// collection and the exact look-ups beside it hold a key or two.
std::vector<qint64> unionOf(std::vector<std::vector<qint64>> lists, DbSlicerRooms& rooms)
{
    std::vector<qint64> all;
    for (std::vector<qint64>& list : lists) {
        if (list.empty()) {
            rooms.giveBackKeys(std::move(list));
            continue;
        }
        if (all.empty()) {
            rooms.giveBackKeys(std::move(all));
            all = std::move(list);
            continue;
        }
        std::vector<qint64> merged = rooms.takeKeys();
        merged.reserve(all.size() + list.size());
        std::set_union(
            all.begin(), all.end(), list.begin(), list.end(), std::back_inserter(merged));
        rooms.giveBackKeys(std::move(all));
        rooms.giveBackKeys(std::move(list));
        all = std::move(merged);
    }
    return all;
}

} // namespace

LocalDatabase::MemberIndex& LocalDatabase::indexOf(
    Collection& collection, const std::string& member, const std::string& element)
{
    const IndexPath path {member, element};
    if (auto it = collection.indexes.find(path); it != collection.indexes.end())
        return it->second;
    const auto made = collection.indexes.try_emplace(path).first;
    MemberIndex& index = made->second;
    // An index left half built would answer its look-ups wrongly from then on.
    auto unkept = qScopeGuard([&] { collection.indexes.erase(made); });
    // Reading the records is the slow part: a few threads read them, each into its own part,
    // in flat lists rather than a list per record (the opening's peak of memory).
    std::vector<const DbRecordMap::Entry*> records;
    records.reserve(collection.records.size());
    for (const DbRecordMap::Entry& record : collection.records)
        records.push_back(&record);
    struct Part {
        std::vector<std::pair<qint64, size_t>> filed;
        std::vector<qint64> absent;
    };
    std::mutex partsMutex;
    std::map<size_t, Part> parts;
    dbInParallel(records.size(), [&](size_t first, size_t last) {
        Part part;
        part.filed.reserve(last - first);
        std::vector<size_t> hashes;
        for (size_t i = first; i < last; ++i) {
            const auto& [key, text] = *records[i];
            bool missing = false;
            filingsOf(DbValue(text), member, element, hashes, missing);
            if (missing)
                part.absent.push_back(key);
            for (const size_t hash : hashes)
                part.filed.emplace_back(key, hash);
        }
        const std::lock_guard lock(partsMutex);
        parts.emplace(first, std::move(part));
    });
    // The table sized once for every filing: an index of elements files most records more than
    // once, and growing it on the way would file them all again.
    size_t filings = 0;
    for (const auto& [first, part] : parts)
        filings += part.filed.size();
    index.reserve(filings);
    // In key order: the parts follow each other as their records do.
    for (auto& [first, part] : parts) {
        index.absent.insert(index.absent.end(), part.absent.begin(), part.absent.end());
        for (const auto& [key, hash] : part.filed)
            index.file(hash, key);
        part = Part();
    }
    unkept.dismiss();
    return index;
}

namespace {

enum SlotTag : size_t { freeSlot = 0, oneKey = 1, severalKeys = 2, tagBits = 3 };

size_t untagged(size_t hash)
{
    return hash & ~size_t(tagBits);
}

} // namespace

void LocalDatabase::MemberIndex::reserve(size_t count)
{
    // At most three table in four taken: probes stay short.
    size_t size = 16;
    while (size / 4 * 3 < count)
        size *= 2;
    if (size <= table.size())
        return;
    std::vector<Slot, HugePageAllocator<Slot>> old(size);
    old.swap(table);
    for (const Slot& slot : old) {
        if (slot.tagged != freeSlot)
            table[slotOf(untagged(slot.tagged))] = slot;
    }
}

size_t LocalDatabase::MemberIndex::homeOf(size_t hash) const
{
    // The high bits of a multiplicative mix: texts that differ only at the end still spread.
    const int bits = std::countr_zero(table.size());
    return size_t((quint64(hash) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

size_t LocalDatabase::MemberIndex::slotOf(size_t hash) const
{
    const size_t mask = table.size() - 1;
    size_t at = homeOf(hash);
    while (table[at].tagged != freeSlot && untagged(table[at].tagged) != hash)
        at = (at + 1) & mask;
    return at;
}

void LocalDatabase::MemberIndex::free(size_t slot)
{
    // Each slot after it, up to a free one, moves back into the hole where its probe passes it,
    // so that no probe meets a hole before its slot.
    const size_t mask = table.size() - 1;
    size_t hole = slot;
    for (size_t at = (slot + 1) & mask; table[at].tagged != freeSlot; at = (at + 1) & mask) {
        const size_t home = homeOf(untagged(table[at].tagged));
        if (((at - home) & mask) >= ((at - hole) & mask)) {
            table[hole] = table[at];
            hole = at;
        }
    }
    table[hole] = Slot();
    --filed;
}

void LocalDatabase::MemberIndex::file(size_t hash, qint64 key)
{
    reserve(filed + 1);
    hash = untagged(hash);
    Slot& slot = table[slotOf(hash)];
    switch (slot.tagged & tagBits) {
    case freeSlot:
        slot = {hash | oneKey, key};
        ++filed;
        return;
    case severalKeys:
        insertSorted(several[hash], key);
        return;
    default:
        if (slot.key == key)
            return;
        several.emplace(
            hash, std::vector<qint64> {std::min(slot.key, key), std::max(slot.key, key)});
        slot.tagged = hash | severalKeys;
    }
}

void LocalDatabase::MemberIndex::unfile(size_t hash, qint64 key)
{
    if (table.empty())
        return;
    hash = untagged(hash);
    const size_t at = slotOf(hash);
    Slot& slot = table[at];
    if ((slot.tagged & tagBits) == oneKey) {
        if (slot.key == key)
            free(at);
        return;
    }
    const auto it = several.find(hash);
    if (it == several.end())
        return;
    eraseSorted(it->second, key);
    if (it->second.size() > 1)
        return;
    if (it->second.empty())
        free(at);
    else
        slot = {hash | oneKey, it->second.front()};
    several.erase(it);
}

void LocalDatabase::MemberIndex::unfileKeys(qint64 first, qint64 last)
{
    // The slots that keep a key are filed again into a table of the same size: no text of the
    // records taken out is read to find where they were filed.
    std::vector<Slot, HugePageAllocator<Slot>> old(table.size());
    old.swap(table);
    filed = 0;
    for (Slot slot : old) {
        const size_t hash = untagged(slot.tagged);
        switch (slot.tagged & tagBits) {
        case freeSlot:
            continue;
        case severalKeys: {
            const auto it = several.find(hash);
            std::vector<qint64>& keys = it->second;
            const auto begin = std::lower_bound(keys.begin(), keys.end(), first);
            keys.erase(begin, std::upper_bound(begin, keys.end(), last));
            if (keys.size() > 1)
                break;
            const std::optional<qint64> left
                = keys.empty() ? std::nullopt : std::optional(keys.front());
            several.erase(it);
            if (!left)
                continue;
            slot = {hash | oneKey, *left};
            break;
        }
        default:
            if (slot.key >= first && slot.key <= last)
                continue;
        }
        table[slotOf(hash)] = slot;
        ++filed;
    }
}

std::vector<qint64> LocalDatabase::MemberIndex::keysOf(size_t hash) const
{
    if (table.empty())
        return {};
    hash = untagged(hash);
    const Slot& slot = table[slotOf(hash)];
    switch (slot.tagged & tagBits) {
    case oneKey:
        return {slot.key};
    case severalKeys:
        return several.at(hash);
    default:
        return {};
    }
}

void LocalDatabase::addToIndexes(Collection& collection, qint64 key, const DbValue& value)
{
    // Kept from record to record: a download files tens of thousands in a row.
    thread_local std::vector<size_t> hashes;
    bool absent = false;
    for (auto& [path, index] : collection.indexes) {
        filingsOf(value, path.first, path.second, hashes, absent);
        if (absent)
            insertSorted(index.absent, key);
        for (const size_t hash : hashes)
            index.file(hash, key);
    }
}

void LocalDatabase::removeFromIndexes(Collection& collection, qint64 key, const DbValue& value)
{
    std::vector<size_t> hashes;
    bool absent = false;
    for (auto& [path, index] : collection.indexes) {
        filingsOf(value, path.first, path.second, hashes, absent);
        if (absent)
            eraseSorted(index.absent, key);
        for (const size_t hash : hashes)
            index.unfile(hash, key);
    }
}

void LocalDatabase::removeFromIndexes(Collection& collection, qint64 first, qint64 last,
    const std::vector<DbRecordMap::Entry>& removed)
{
    std::vector<size_t> hashes;
    bool absent = false;
    for (auto& [path, index] : collection.indexes) {
        // The keys filed as absent (a download's every record, for "sync_type") leave in one
        // pass: one at a time, each would move the rest of the list.
        const auto begin = std::lower_bound(index.absent.begin(), index.absent.end(), first);
        index.absent.erase(begin, std::upper_bound(begin, index.absent.end(), last));
        // Many records (a download's old copy): the table is gone through once instead.
        if (removed.size() * 32 >= index.table.size()) {
            index.unfileKeys(first, last);
            continue;
        }
        for (const auto& [key, text] : removed) {
            filingsOf(DbValue(text), path.first, path.second, hashes, absent);
            for (const size_t hash : hashes)
                index.unfile(hash, key);
        }
    }
}

std::optional<std::vector<qint64>> LocalDatabase::candidates(
    Collection& collection, const DbLookup& lookup, DbSlicerRooms& rooms, Proof& proof)
{
    proof = {};
    switch (lookup.kind) {
    case DbLookup::Kind::Text: {
        // Filed by the hash of the text: a key listed may hold another text, but none is left
        // out, so an empty list is exact.
        const MemberIndex& index = indexOf(collection, lookup.member, lookup.element);
        std::vector<qint64> keys = index.keysOf(textHash(lookup.text));
        proof.all = keys.empty();
        return keys;
    }
    case DbLookup::Kind::Absent: {
        const MemberIndex& index = indexOf(collection, lookup.member, lookup.element);
        std::vector<qint64> keys(index.absent.begin(), index.absent.end());
        proof.all = keys.empty();
        return keys;
    }
    case DbLookup::Kind::Contains:
        // The keys of the very search texts that the filter tests, with the same needle.
        collection.searchIndex.keepTexts(lookup.fields, collection.records);
        proof.all = true;
        proof.rows = true;
        if (!lookup.needle)
            return std::vector<qint64>();
        return collection.searchIndex.rowsContaining(
            lookup.fields, *lookup.needle, rooms.takeKeys());
    case DbLookup::Kind::AnyOf: {
        // Each key comes from a part that lists it: the parts' proofs together prove the whole.
        std::vector<std::vector<qint64>> lists;
        std::vector<bool> ofRows;
        bool all = true;
        for (const DbLookup& part : lookup.parts) {
            Proof partProof;
            auto keys = candidates(collection, part, rooms, partProof);
            if (!keys) {
                for (std::vector<qint64>& list : lists)
                    rooms.giveBackKeys(std::move(list));
                return std::nullopt;
            }
            all = all && partProof.all;
            ofRows.push_back(partProof.rows);
            lists.push_back(std::move(*keys));
        }
        proof.all = all;
        proof.rows = collection.searchIndex.asRows(lists, ofRows);
        return unionOf(std::move(lists), rooms);
    }
    case DbLookup::Kind::AllOf: {
        // Every part must hold: the shortest list of any part is enough.
        std::optional<std::vector<qint64>> fewest;
        Proof fewestProof;
        size_t fewestPart = 0;
        for (const DbLookup& part : lookup.parts) {
            Proof partProof;
            auto keys = candidates(collection, part, rooms, partProof);
            if (!keys)
                continue;
            if (!fewest || keys->size() < fewest->size()) {
                std::swap(fewest, keys);
                fewestProof = partProof;
                fewestPart = part.filterPart;
            }
            if (keys)
                rooms.giveBackKeys(std::move(*keys));
        }
        if (fewest) {
            proof.all = fewest->empty();
            proof.rows = fewestProof.rows;
            if (fewestProof.all)
                proof.part = fewestPart;
        }
        return fewest;
    }
    }
    return std::nullopt;
}

void LocalDatabase::keepForSearch(
    Collection& collection, const DbFilter* filter, const std::vector<DbSortOrder>& orders)
{
    std::vector<std::string> members;
    if (filter)
        members = filter->members();
    for (const DbSortOrder& order : orders)
        members.push_back(order.member);
    collection.searchIndex.keepMembers(members, collection.records);
}
