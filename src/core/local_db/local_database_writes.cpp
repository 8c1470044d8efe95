// The writes: each change appended to the file as a line, in transactions, applied to the
// collections and their indexes; a value written as the database keeps it.
#include "core/local_db/local_database.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include <QDebug>
#include <QFile>
#include <QScopeGuard>

#include "core/files/durable_file.h"

#include "core/local_db/local_database_parts.h"

namespace {

// Whether a failed write ran out of room: a full disk, a used-up quota or a file-size limit.
bool isOutOfRoom(int error)
{
    return error == ENOSPC || error == EFBIG
#ifdef EDQUOT
        || error == EDQUOT
#endif
        ;
}

bool startsWithAt(const std::string& name)
{
    return !name.empty() && name.front() == '@';
}

// Objects with a single member named "@..." are how special values (timestamps, bytes) are
// written. A plain object of that shape is written wrapped as {"@": object}; reading unwraps it.
bool needsWrapping(const Json& value)
{
    if (value.is_object()) {
        if (value.size() == 1 && startsWithAt(value.begin().key()))
            return true;
        return std::any_of(
            value.begin(), value.end(), [](const Json& v) { return needsWrapping(v); });
    }
    if (value.is_array())
        return std::any_of(
            value.begin(), value.end(), [](const Json& v) { return needsWrapping(v); });
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        local_database_parts::fail(LocalDatabaseError::Kind::UnsupportedValue,
            QStringLiteral("type non-finite number not supported"));
    if (value.is_binary())
        local_database_parts::fail(LocalDatabaseError::Kind::UnsupportedValue,
            QStringLiteral("type binary not supported"));
    return false;
}

Json wrapped(const Json& value)
{
    if (value.is_array()) {
        Json array = Json::array();
        for (const Json& element : value)
            array.push_back(wrapped(element));
        return array;
    }
    if (!value.is_object())
        return value;
    Json object = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it)
        object[it.key()] = wrapped(it.value());
    if (object.size() == 1 && startsWithAt(object.begin().key())) {
        Json wrapper = Json::object();
        wrapper["@"] = std::move(object);
        return wrapper;
    }
    return object;
}

void requireObjectValue(const Json& value)
{
    if (!value.is_object())
        local_database_parts::fail(LocalDatabaseError::Kind::UnsupportedValue,
            QStringLiteral("type %1 not supported").arg(QString::fromUtf8(value.type_name())));
}

} // namespace

namespace local_database_parts {

LocalDatabaseError::Kind writeFailureKind(int error)
{
    return isOutOfRoom(error) ? LocalDatabaseError::Kind::DiskFull
                              : LocalDatabaseError::Kind::Unwritable;
}

// The database file and everything written beside it hold the terminal's sales and customers:
// readable by their owner only.
void restrictToOwner(QFileDevice& file)
{
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The text of a record's value as its file line holds it. Throws for values that cannot be
// written.
std::string encodedValue(const Json& value)
{
    // Written into a buffer that keeps its room, then copied to a text of its own size: a text
    // grown as it is written holds up to twice the room it needs, for as long as it is kept.
    thread_local std::string buffer;
    buffer.clear();
    if (needsWrapping(value))
        json::dumpTo(buffer, wrapped(value));
    else
        json::dumpTo(buffer, value); // no copy of the value, as a conditional expression makes
    std::string text(buffer);
    if (buffer.capacity() > (size_t(1) << 20))
        buffer = std::string(); // the room of a rare large value is not kept
    return text;
}

} // namespace local_database_parts

QByteArray LocalDatabase::metaLine()
{
    return QByteArrayLiteral("{\"version\":1,\"svl_db\":1}\n");
}

std::string LocalDatabase::storePartOf(const std::string& collection)
{
    std::string part;
    if (collection.empty())
        return part;
    part = ",\"store\":";
    json::dumpTextTo(part, collection);
    return part;
}

size_t LocalDatabase::appendLine(
    std::string& out, std::string_view storePart, qint64 key, const std::string_view* valueText)
{
    std::array<char, 32> start {};
    constexpr std::string_view keyName = "{\"key\":";
    std::memcpy(start.data(), keyName.data(), keyName.size());
    const char* const end
        = std::to_chars(start.data() + keyName.size(), start.data() + start.size(), key).ptr;
    out.append(start.data(), size_t(end - start.data()));
    if (!valueText) {
        out += ",\"deleted\":true";
        out += storePart;
        out += "}\n";
        return 0;
    }
    out += storePart;
    out += ",\"value\":";
    const size_t valueStart = out.size();
    out += *valueText;
    out += "}\n";
    return valueStart;
}

qint64 LocalDatabase::nextKeys(std::string_view name, qint64 count) const
{
    const Collection* collection = collectionOrNull(name);
    const qint64 last = collection ? collection->lastKey : 0;
    if (last > local_database_parts::largestKey - count)
        local_database_parts::fail(LocalDatabaseError::Kind::Unwritable,
            QStringLiteral("The collection %1 of the local database %2 has no new key left")
                .arg(QString::fromUtf8(name.data(), qsizetype(name.size())), filePath()));
    return last + 1;
}

qint64 LocalDatabase::add(std::string_view name, const Json& value)
{
    waitUntilOpen();
    requireObjectValue(value);
    const qint64 key = nextKeys(name, 1);
    std::vector<Change> changes;
    changes.push_back({std::string(name), key, value});
    commit(std::move(changes));
    return key;
}

LocalDatabase::Additions LocalDatabase::additions(std::string_view name, std::vector<Json> values)
{
    for (const Json& value : values)
        requireObjectValue(value);
    Additions added {nextKeys(name, qint64(values.size())), {}};
    added.changes.reserve(values.size());
    qint64 key = added.first;
    for (Json& value : values)
        added.changes.push_back({std::string(name), key++, std::move(value)});
    return added;
}

LocalDatabase::Additions LocalDatabase::additions(
    std::string_view name, std::vector<json::WrittenObject> values)
{
    Additions added {nextKeys(name, qint64(values.size())), {}};
    added.changes.reserve(values.size());
    qint64 key = added.first;
    for (json::WrittenObject& value : values) {
        if (value.unwritableType)
            local_database_parts::fail(LocalDatabaseError::Kind::UnsupportedValue,
                QStringLiteral("type %1 not supported").arg(QLatin1String(value.unwritableType)));
        if (value.hasNamesWithAt) {
            // May hold objects that the file holds wrapped: encoded from the value, as any other.
            added.changes.push_back({std::string(name), key++, json::parse(value.text)});
            continue;
        }
        added.changes.push_back(
            {std::string(name), key++, std::nullopt, std::move(value.text), true});
    }
    return added;
}

qint64 LocalDatabase::addAll(std::string_view name, std::vector<Json> values)
{
    waitUntilOpen();
    Additions added = additions(name, std::move(values));
    commit(std::move(added.changes));
    return added.first;
}

qint64 LocalDatabase::addAll(std::string_view name, std::vector<json::WrittenObject> values)
{
    waitUntilOpen();
    Additions added = additions(name, std::move(values));
    commit(std::move(added.changes));
    return added.first;
}

qint64 LocalDatabase::update(std::string_view name, const Json& value, const DbFilter& filter)
{
    waitUntilOpen();
    requireObjectValue(value);
    std::vector<Change> changes;
    forEachMatch(name, &filter, [&](qint64 key, const DbValue& stored, const DbRow&) {
        Json merged = stored.whole();
        for (auto it = value.begin(); it != value.end(); ++it)
            merged[it.key()] = it.value();
        changes.push_back({std::string(name), key, std::move(merged)});
        return true;
    });
    const qint64 changed = qint64(changes.size());
    commit(std::move(changes));
    return changed;
}

qint64 LocalDatabase::remove(std::string_view name, const DbFilter& filter)
{
    waitUntilOpen();
    std::vector<Change> changes;
    forEachMatch(name, &filter, [&](qint64 key, const DbValue&, const DbRow&) {
        changes.push_back({std::string(name), key, std::nullopt});
        return true;
    });
    const qint64 removed = qint64(changes.size());
    commit(std::move(changes));
    return removed;
}

qint64 LocalDatabase::updateKey(std::string_view name, qint64 key, const Json& value)
{
    waitUntilOpen();
    requireObjectValue(value);
    const Collection* collection = collectionOrNull(name);
    if (!collection)
        return 0;
    const auto stored = collection->records.find(key);
    if (stored == collection->records.end())
        return 0;
    Json merged = dbValueOf(stored->second);
    for (auto it = value.begin(); it != value.end(); ++it)
        merged[it.key()] = it.value();
    std::vector<Change> changes;
    changes.push_back({std::string(name), key, std::move(merged)});
    commit(std::move(changes));
    return 1;
}

qint64 LocalDatabase::removeKey(std::string_view name, qint64 key)
{
    waitUntilOpen();
    const Collection* collection = collectionOrNull(name);
    if (!collection || !collection->records.contains(key))
        return 0;
    std::vector<Change> changes;
    changes.push_back({std::string(name), key, std::nullopt});
    commit(std::move(changes));
    return 1;
}

qint64 LocalDatabase::removeKeyRange(std::string_view name, qint64 first, qint64 last)
{
    waitUntilOpen();
    const Collection* collection = collectionOrNull(name);
    if (!collection || first > last)
        return 0;
    const qint64 removed = qint64(collection->records.countIn(first, last));
    if (removed == 0 || removeByCompaction(name, first, last, removed))
        return removed;
    std::vector<Change> changes;
    changes.reserve(size_t(removed));
    collection->records.forEachIn(first, last, [&](qint64 key, std::string_view) {
        changes.push_back({std::string(name), key, std::nullopt});
    });
    commit(std::move(changes));
    return removed;
}

bool LocalDatabase::removeByCompaction(
    std::string_view name, qint64 first, qint64 last, qint64 count)
{
    if (m_needsRewrite || !compactionDue(m_lineCount + count, m_obsoleteCount + count))
        return false;
    // The deletion lines would be followed by a compaction at once (a download replacing the
    // copy before it): the records leave memory first, so that the rewritten file leaves them
    // out, and come back should it fail, when the deletion lines go in as usual.
    Collection& collection = collectionFor(name);
    const std::vector<DbRecordMap::Entry> taken = collection.records.take(first, last);
    // In one pass where the records lie in a list: one at a time would move every one after it.
    removeFromIndexes(collection, first, last, taken);
    collection.searchIndex.eraseKeys(first, last);
    try {
        compact();
        return true;
    } catch (const LocalDatabaseError& error) {
        postponeCompaction(error);
    }
    for (const auto& [key, text] : taken)
        addToIndexes(collection, key, DbValue(text));
    collection.records.putBack(taken);
    // Built again, with the records back, by the next read that needs it.
    collection.searchIndex = DbSearchIndex();
    return false;
}

void LocalDatabase::drop(std::string_view name)
{
    waitUntilOpen();
    const auto it = m_collections.find(name);
    if (it == m_collections.end())
        return;
    const qint64 count = qint64(it->second.records.size());
    if (count == 0) {
        m_collections.erase(it);
        return;
    }
    if (!m_needsRewrite && compactionDue(m_lineCount + count, m_obsoleteCount + count)) {
        // Its deletion lines would be followed by a compaction at once: the compaction alone
        // drops it, leaving it out of the rewritten file, and no deletion line is written.
        try {
            compact(name);
            m_collections.erase(it);
            return;
        } catch (const LocalDatabaseError& error) {
            // The file is as it was: the deletion lines go in as usual.
            postponeCompaction(error);
        }
    }
    // Deleting needs the keys only: nothing kept of the records (indexes, search texts) is
    // brought up to date, as it all goes at once.
    const std::string collection(name);
    const std::string storePart = storePartOf(collection);
    m_lines.clear();
    for (const auto& entry : it->second.records)
        appendLine(m_lines, storePart, entry.first, nullptr);
    const qint64 lines = m_lineCount;
    const qint64 obsolete = m_obsoleteCount;
    if (!m_needsRewrite) {
        appendToFile(m_lines, m_syncedCollections.contains(name));
        m_lineCount += count;
        m_obsoleteCount += count;
        m_collections.erase(it);
        compactWhenNeeded();
        return;
    }
    // The file lacks lines of an earlier write: rewrite it whole without the collection, and
    // keep it when that fails too.
    Collection saved = std::move(it->second);
    m_collections.erase(it);
    m_lineCount += count;
    m_obsoleteCount += count;
    try {
        compact();
    } catch (...) {
        m_collections.emplace(collection, std::move(saved));
        m_lineCount = lines;
        m_obsoleteCount = obsolete;
        throw;
    }
}

void LocalDatabase::commit(std::vector<Change> changes)
{
    if (changes.empty())
        return;
    // Encoding first: a value that cannot be written fails the transaction before anything
    // is stored.
    size_t size = 0;
    for (Change& change : changes) {
        if (change.value)
            change.text = local_database_parts::encodedValue(*change.value);
        size += change.text.size() + change.collection.size() + 64;
    }
    // The lines, once written, are where the database holds the values' texts: built in the
    // buffer kept for it and then kept whole (m_texts).
    std::string& text = m_lines;
    text.clear();
    text.reserve(size);
    // Where in the lines each value's text lies.
    std::vector<std::pair<size_t, size_t>> spans;
    spans.reserve(changes.size());
    // The part naming the collection, written once for a run of changes to one collection.
    std::string storePart;
    const std::string* storePartOfCollection = nullptr;
    for (Change& change : changes) {
        if (!storePartOfCollection || *storePartOfCollection != change.collection) {
            storePart = storePartOf(change.collection);
            storePartOfCollection = &change.collection;
        }
        const std::string_view value = change.text;
        spans.emplace_back(
            appendLine(text, storePart, change.key, change.stores() ? &value : nullptr),
            value.size());
        change.text = std::string();
    }

    const bool syncToDisk = std::any_of(changes.begin(), changes.end(),
        [&](const Change& change) { return m_syncedCollections.contains(change.collection); });
    if (!m_needsRewrite)
        appendToFile(text, syncToDisk);
    // Written, or about to be written whole: from now on the values' texts lie in the lines.
    const std::string_view held = m_texts.keep(text);
    if (text.capacity() > (size_t(4) << 20))
        text = std::string(); // the room of a rare large write is not kept
    for (size_t i = 0; i < changes.size(); ++i)
        changes[i].held = held.substr(spans[i].first, spans[i].second);
    if (!m_needsRewrite) {
        for (Change& change : changes)
            applyChange(change);
        compactWhenNeeded();
        return;
    }

    // The file lacks lines of an earlier write: rewrite it whole, this transaction included,
    // and keep memory as it was when that fails too.
    std::map<std::string, std::optional<Collection>, std::less<>> saved;
    for (const Change& change : changes) {
        if (!saved.contains(change.collection)) {
            const Collection* collection = collectionOrNull(change.collection);
            saved[change.collection] = collection ? std::optional(*collection) : std::nullopt;
        }
    }
    const qint64 lines = m_lineCount;
    const qint64 obsolete = m_obsoleteCount;
    for (Change& change : changes)
        applyChange(change);
    try {
        compact();
    } catch (...) {
        for (auto& [name, collection] : saved) {
            if (collection)
                m_collections[name] = std::move(*collection);
            else
                m_collections.erase(name);
        }
        m_lineCount = lines;
        m_obsoleteCount = obsolete;
        throw;
    }
}

void LocalDatabase::applyChange(Change& change)
{
    Collection& collection = collectionFor(change.collection);
    collection.lastKey = std::max(collection.lastKey, change.key);
    // A key past every held one (each record a download adds) is not looked for.
    const bool past = collection.records.empty() || collection.records.lastKey() < change.key;
    const auto stored = past ? collection.records.end() : collection.records.find(change.key);
    const bool held = stored != collection.records.end();
    if (held)
        removeFromIndexes(collection, change.key, DbValue(stored->second));
    if (change.stores()) {
        const std::string_view* text = collection.records.assign(change.key, change.held);
        // A value that came as text is built only for what reads whole values.
        const DbValue value = change.value ? DbValue(*change.value) : DbValue(*text);
        addToIndexes(collection, change.key, value);
        if (collection.searchIndex.hasRows())
            collection.searchIndex.update(change.key, text, &value.whole());
    } else if (held) {
        collection.records.erase(stored);
        collection.searchIndex.update(change.key, nullptr, nullptr);
    }
    ++m_lineCount;
    if (held)
        ++m_obsoleteCount;
}

void LocalDatabase::syncWritesOf(std::string_view collection)
{
    // Opening never reads this set: no need to wait for it.
    m_syncedCollections.emplace(collection);
}

void LocalDatabase::appendToFile(std::string_view text, bool syncToDisk)
{
    if (!m_file.isOpen()) {
        m_file.setFileName(filePath());
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            local_database_parts::fail(LocalDatabaseError::Kind::Unwritable,
                QStringLiteral("Cannot open the local database %1 for writing: %2")
                    .arg(filePath(), m_file.errorString()));
        local_database_parts::restrictToOwner(m_file);
    }
    const qint64 sizeBefore = m_file.size();
    errno = 0;
    if (m_file.write(text.data(), qint64(text.size())) == qint64(text.size()) && m_file.flush()) {
        if (!syncToDisk || syncOpenFileToDisk(m_file.handle()))
            return;
    }
    const int cause = errno;
    const QString reason
        = cause != 0 ? QString::fromLocal8Bit(std::strerror(cause)) : m_file.errorString();
    // Take back a partly written line, so that the next append starts on a line of its own.
    if (!m_file.resize(sizeBefore))
        m_needsRewrite = true;
    local_database_parts::fail(local_database_parts::writeFailureKind(cause),
        QStringLiteral("Cannot write to the local database %1: %2").arg(filePath(), reason));
}
