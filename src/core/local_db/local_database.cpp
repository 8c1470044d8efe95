#include "core/local_db/local_database.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QLockFile>

#include "core/local_db/local_database_error.h"
#include "platform/durable_file.h"

namespace {

// Compaction writes its temporary file in pieces of about this size.
constexpr qsizetype compactionChunkSize = 5'000'000;

std::string toUtf8(const QString& text)
{
    return text.toStdString();
}

[[noreturn]] void fail(LocalDatabaseError::Kind kind, const QString& message)
{
    throw LocalDatabaseError(kind, toUtf8(message));
}

// Whether a failed write ran out of room: a full disk, a used-up quota or a file-size limit.
bool isOutOfRoom(int error)
{
    return error == ENOSPC || error == EFBIG
#ifdef EDQUOT
        || error == EDQUOT
#endif
        ;
}

LocalDatabaseError::Kind writeFailureKind(int error)
{
    return isOutOfRoom(error) ? LocalDatabaseError::Kind::DiskFull
                              : LocalDatabaseError::Kind::Unwritable;
}

// One line of the file as read at open.
struct ReadLine {
    enum class Kind { Unusable, Meta, Record, Deletion };

    std::string_view text;
    bool terminated = false;
    Kind kind = Kind::Unusable;
    bool hasVersion = false;
    qint64 key = 0;
    std::string store; // empty: the default collection
    Json value;
};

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
        fail(LocalDatabaseError::Kind::UnsupportedValue,
            QStringLiteral("type non-finite number not supported"));
    if (value.is_binary())
        fail(LocalDatabaseError::Kind::UnsupportedValue,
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

void unwrapInPlace(Json& value, bool mayBeWrapper = true)
{
    if (value.is_array()) {
        for (Json& element : value)
            unwrapInPlace(element);
        return;
    }
    if (!value.is_object())
        return;
    if (mayBeWrapper && value.size() == 1 && value.begin().key() == "@"
        && value.begin().value().is_object()) {
        Json inner = std::move(value.begin().value());
        value = std::move(inner);
        unwrapInPlace(value, false);
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it)
        unwrapInPlace(it.value());
}

// Whether a line may hold a member named "@...". '@' is rare in records, '"' is everywhere, so
// the search looks for the former.
bool mayHoldWrappedValues(std::string_view text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, '@', size_t(end - at)));
        if (!at)
            return false;
        if (at > begin && at[-1] == '"')
            return true;
    }
    return false;
}

std::vector<ReadLine> splitLines(const char* data, qsizetype size)
{
    // A line ends at LF, CR LF or CR. JSON text never holds a raw CR or LF; files written here
    // hold no CR at all, which spares a second search per line.
    const bool hasCarriageReturns = std::memchr(data, '\r', size_t(size)) != nullptr;
    std::vector<ReadLine> lines;
    qsizetype pos = 0;
    while (pos < size) {
        const char* lf
            = static_cast<const char*>(std::memchr(data + pos, '\n', size_t(size - pos)));
        qsizetype end = lf ? lf - data : size;
        if (hasCarriageReturns) {
            if (const void* cr = std::memchr(data + pos, '\r', size_t(end - pos)))
                end = static_cast<const char*>(cr) - data;
        }
        const bool terminated = end < size;
        ReadLine& line = lines.emplace_back();
        line.text = std::string_view(data + pos, size_t(end - pos));
        line.terminated = terminated;
        pos = end + 1;
        if (terminated && data[end] == '\r' && pos < size && data[pos] == '\n')
            ++pos;
    }
    return lines;
}

// Keys stay within the whole numbers that every JSON reader holds exactly, far below where
// counting up could overflow.
constexpr qint64 largestKey = (qint64(1) << 53) - 1;

std::optional<qint64> recordKey(const Json& key)
{
    if (key.is_number_unsigned())
        return key.get<quint64>() >= 1 && key.get<quint64>() <= quint64(largestKey)
            ? std::optional(qint64(key.get<quint64>()))
            : std::nullopt;
    if (key.is_number_integer() && key.get<qint64>() >= 1 && key.get<qint64>() <= largestKey)
        return key.get<qint64>();
    return std::nullopt;
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The database file and everything written beside it hold the terminal's sales and customers:
// readable by their owner only.
void restrictToOwner(QFileDevice& file)
{
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Reads what a line says: the meta line, a record line or a deletion line. Anything else, and
// a record line without a value, is unusable.
void interpret(ReadLine& line, Json parsed)
{
    if (!parsed.is_object())
        return;
    line.hasVersion = parsed.contains("version");
    const auto keyIt = parsed.find("key");
    if (keyIt == parsed.end()) {
        if (line.hasVersion)
            line.kind = ReadLine::Kind::Meta;
        return;
    }
    const auto storeIt = parsed.find("store");
    const std::optional<qint64> key = recordKey(*keyIt);
    if (!key || (storeIt != parsed.end() && !storeIt->is_string()))
        return;
    line.key = *key;
    if (storeIt != parsed.end())
        line.store = storeIt->get<std::string>();
    const auto deletedIt = parsed.find("deleted");
    if (deletedIt != parsed.end() && deletedIt->is_boolean() && deletedIt->get<bool>()) {
        line.kind = ReadLine::Kind::Deletion;
        return;
    }
    const auto valueIt = parsed.find("value");
    // Records are objects; any other value is a damaged line.
    if (valueIt == parsed.end() || !valueIt->is_object())
        return;
    line.kind = ReadLine::Kind::Record;
    line.value = std::move(*valueIt);
    if (mayHoldWrappedValues(line.text))
        unwrapInPlace(line.value);
}

void parseRange(ReadLine* first, ReadLine* last)
{
    for (ReadLine* line = first; line < last; ++line) {
        try {
            interpret(*line, json::parse(line->text));
        } catch (const json::JsonParseError&) {
            // stays unusable
        }
    }
}

// Building the records is the slow part of opening a large file (about a hundred allocations per
// order). Lines are independent, so big files are parsed by a few threads, each on its own range;
// they end before opening goes on, and the records are applied in file order afterwards.
void parseLines(std::vector<ReadLine>& lines)
{
    constexpr size_t linesPerThread = 2000;
    const size_t threads
        = std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), 4), 1,
            std::max<size_t>(lines.size() / linesPerThread, 1));
    if (threads == 1) {
        parseRange(lines.data(), lines.data() + lines.size());
        return;
    }
    std::vector<std::exception_ptr> errors(threads);
    {
        std::vector<std::jthread> workers;
        const size_t share = (lines.size() + threads - 1) / threads;
        for (size_t t = 0; t < threads; ++t) {
            ReadLine* first = lines.data() + std::min(lines.size(), t * share);
            ReadLine* last = lines.data() + std::min(lines.size(), (t + 1) * share);
            workers.emplace_back([first, last, error = &errors[t]] {
                try {
                    parseRange(first, last);
                } catch (...) {
                    *error = std::current_exception(); // out of memory
                }
            });
        }
    }
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

QByteArray encodeValue(const Json& value)
{
    return needsWrapping(value) ? json::dump(wrapped(value)) : json::dump(value);
}

void requireObjectValue(const Json& value)
{
    if (!value.is_object())
        fail(LocalDatabaseError::Kind::UnsupportedValue,
            QStringLiteral("type %1 not supported").arg(QString::fromUtf8(value.type_name())));
}

} // namespace

LocalDatabase::LocalDatabase(QString folder) : m_folder(std::move(folder))
{ }

LocalDatabase::~LocalDatabase() = default;

std::unique_ptr<LocalDatabase> LocalDatabase::open(const QString& folder)
{
    std::unique_ptr<LocalDatabase> database(new LocalDatabase(QDir(folder).absolutePath()));
    database->load();
    return database;
}

QString LocalDatabase::filePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(fileName));
}

qint64 LocalDatabase::recordCount() const
{
    qint64 count = 0;
    for (const auto& entry : m_collections)
        count += qint64(entry.second.records.size());
    return count;
}

void LocalDatabase::load()
{
    if (!QDir().mkpath(m_folder))
        fail(LocalDatabaseError::Kind::Unreadable,
            QStringLiteral("Cannot create the folder %1 for the local database").arg(m_folder));

    const QString lockPath = QDir(m_folder).filePath(QString::fromLatin1(lockFileName));
    m_lock = std::make_unique<QLockFile>(lockPath);
    // Only a lock whose process has ended counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host, application;
            m_lock->getLockInfo(&pid, &host, &application);
            fail(LocalDatabaseError::Kind::Locked,
                QStringLiteral("The local database %1 is already in use by another running "
                               "instance of the program (process %2). Close it and try again.")
                    .arg(filePath())
                    .arg(pid));
        }
        fail(LocalDatabaseError::Kind::Unreadable,
            QStringLiteral("Cannot lock the local database in %1: the folder is not writable")
                .arg(m_folder));
    }
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile::setPermissions(lockPath, ownerOnly);

    const QString path = filePath();
    const QString tempPath = QDir(m_folder).filePath(QString::fromLatin1(tempFileName));
    if (!QFile::exists(path)) {
        // A compaction was interrupted after its temporary file was complete and synced.
        if (QFile::exists(tempPath) && !QFile::rename(tempPath, path))
            fail(LocalDatabaseError::Kind::Unreadable,
                QStringLiteral("Cannot restore the local database from %1").arg(tempPath));
    } else if (QFile::exists(tempPath)) {
        // A compaction stopped before its rename: the database file itself is intact.
        QFile::remove(tempPath);
    }

    QFile file(path);
    if (file.exists()) {
        // Files written before their permissions were tightened.
        file.setPermissions(ownerOnly);
        if (!file.open(QIODevice::ReadOnly))
            fail(LocalDatabaseError::Kind::Unreadable,
                QStringLiteral("Cannot open the local database %1: %2")
                    .arg(path, file.errorString()));
        // Mapped rather than read: the lines are parsed straight from the page cache.
        const qint64 size = file.size();
        if (uchar* mapped = size > 0 ? file.map(0, size) : nullptr) {
            readLines(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size));
            file.unmap(mapped);
        } else {
            const QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                fail(LocalDatabaseError::Kind::Unreadable,
                    QStringLiteral("Cannot read the local database %1: %2")
                        .arg(path, file.errorString()));
            readLines(bytes);
        }
    }
    finishOpening();
}

void LocalDatabase::readLines(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype size = bytes.size();
    // An editor may have put a byte-order mark in front of the meta line.
    if (std::string_view(data, size_t(size)).starts_with(byteOrderMark)) {
        data += byteOrderMark.size();
        size -= qsizetype(byteOrderMark.size());
        m_hadByteOrderMark = true;
    }
    m_endsWithNewline = size == 0 || data[size - 1] == '\n' || data[size - 1] == '\r';

    std::vector<ReadLine> lines = splitLines(data, size);
    parseLines(lines);

    for (ReadLine& line : lines) {
        const bool firstLine = m_lineCount == 0;
        ++m_lineCount;
        if (firstLine && line.hasVersion && line.kind == ReadLine::Kind::Meta) {
            m_metaRead = true;
            continue;
        }
        // A damaged meta line: the records below it are still read.
        switch (line.kind) {
        case ReadLine::Kind::Meta:
            break; // a later meta line only records a change of version
        case ReadLine::Kind::Unusable:
            // Skipped; the lines after it still load.
            ++m_badLines;
            m_tornLastLine = !line.terminated;
            break;
        case ReadLine::Kind::Record:
        case ReadLine::Kind::Deletion:
            applyLine(
                line.store, line.key, line.kind == ReadLine::Kind::Record ? &line.value : nullptr);
            break;
        }
    }
}

void LocalDatabase::applyLine(const std::string& store, qint64 key, Json* value)
{
    Collection& collection = collectionFor(store);
    collection.lastKey = std::max(collection.lastKey, key);
    const bool held = value ? !collection.records.insert_or_assign(key, std::move(*value)).second
                            : collection.records.erase(key) > 0;
    if (held)
        ++m_obsoleteCount;
}

void LocalDatabase::keepDamagedCopy(const QString& reason)
{
    // Lines that cannot be read are about to be dropped; keep the bytes for whoever can repair
    // them.
    const QString copy = filePath() + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::copy(filePath(), copy)
        && QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qWarning().noquote() << "Local database" << filePath() << reason << "- kept a copy as"
                             << copy;
    else
        qWarning().noquote() << "Local database" << filePath() << reason
                             << "- could not keep a copy as" << copy;
}

void LocalDatabase::finishOpening()
{
    const bool noMeta = !m_metaRead && m_lineCount > 0;
    const bool onlyTornTail = m_badLines == 1 && m_tornLastLine;
    if (noMeta)
        keepDamagedCopy(QStringLiteral("does not start with a meta line; keeping the %1 records "
                                       "that can be read and dropping %2 unreadable lines")
                            .arg(recordCount())
                            .arg(m_badLines));
    else if (m_badLines > 0 && !onlyTornTail)
        keepDamagedCopy(QStringLiteral("has %1 unreadable lines").arg(m_badLines));

    // A new or damaged file, one with a byte-order mark, or one whose last line lacks its line
    // feed, is rewritten now: the meta line must come first and the next append must start on a
    // line of its own.
    if (!m_metaRead || m_badLines > 0 || !m_endsWithNewline || m_hadByteOrderMark
        || needsCompaction()) {
        try {
            compact();
        } catch (const LocalDatabaseError& error) {
            qWarning().noquote() << error.what();
            m_needsRewrite = true;
        }
    }
}

bool LocalDatabase::needsCompaction() const
{
    return m_obsoleteCount > 5 && m_obsoleteCount * 5 > m_lineCount;
}

const LocalDatabase::Collection* LocalDatabase::collectionOrNull(std::string_view name) const
{
    const auto it = m_collections.find(name);
    return it == m_collections.end() ? nullptr : &it->second;
}

LocalDatabase::Collection& LocalDatabase::collectionFor(std::string_view name)
{
    auto it = m_collections.find(name);
    if (it == m_collections.end())
        it = m_collections.emplace(std::string(name), Collection()).first;
    return it->second;
}

QByteArray LocalDatabase::metaLine()
{
    return QByteArrayLiteral("{\"version\":1,\"svl_db\":1}\n");
}

QByteArray LocalDatabase::lineOf(const std::string& collection, qint64 key, const Json* value)
{
    const QByteArray store
        = collection.empty() ? QByteArray() : ",\"store\":" + json::dump(Json(collection));
    if (!value)
        return "{\"key\":" + QByteArray::number(key) + ",\"deleted\":true" + store + "}\n";
    return "{\"key\":" + QByteArray::number(key) + store + ",\"value\":" + encodeValue(*value)
        + "}\n";
}

std::vector<DbRecord> LocalDatabase::find(std::string_view name, const DbFinder& finder) const
{
    const Collection* collection = collectionOrNull(name);
    if (!collection)
        return {};
    const bool sorted = !finder.sortOrders.empty();
    const qint64 offset = std::max<qint64>(finder.offset, 0);
    const qint64 wanted = finder.limit ? offset + std::max<qint64>(*finder.limit, 0) : -1;

    std::vector<const std::pair<const qint64, Json>*> matches;
    for (const auto& entry : collection->records) {
        if (!sorted && wanted >= 0 && qint64(matches.size()) >= wanted)
            break;
        if (!finder.filter || finder.filter->matches(entry.second))
            matches.push_back(&entry);
    }
    if (sorted) {
        std::stable_sort(matches.begin(), matches.end(), [&](const auto* a, const auto* b) {
            for (const DbSortOrder& order : finder.sortOrders) {
                const int c = compareDbValues(
                    dbMember(a->second, order.member), dbMember(b->second, order.member));
                if (c != 0)
                    return order.ascending ? c < 0 : c > 0;
            }
            return false;
        });
    }
    const auto first = matches.begin() + std::min<qint64>(offset, qint64(matches.size()));
    const auto last
        = wanted >= 0 && wanted < qint64(matches.size()) ? matches.begin() + wanted : matches.end();
    std::vector<DbRecord> records;
    for (auto it = first; it < last; ++it)
        records.push_back({(*it)->first, (*it)->second});
    return records;
}

std::optional<DbRecord> LocalDatabase::findFirst(
    std::string_view name, const std::optional<DbFilter>& filter) const
{
    if (const Collection* collection = collectionOrNull(name)) {
        for (const auto& [key, value] : collection->records) {
            if (!filter || filter->matches(value))
                return DbRecord {key, value};
        }
    }
    return std::nullopt;
}

qint64 LocalDatabase::count(std::string_view name, const std::optional<DbFilter>& filter) const
{
    const Collection* collection = collectionOrNull(name);
    if (!collection)
        return 0;
    if (!filter)
        return qint64(collection->records.size());
    return std::count_if(collection->records.begin(), collection->records.end(),
        [&](const auto& entry) { return filter->matches(entry.second); });
}

qint64 LocalDatabase::add(std::string_view name, const Json& value)
{
    requireObjectValue(value);
    qint64 key = 1;
    if (const Collection* collection = collectionOrNull(name)) {
        if (collection->lastKey >= largestKey)
            fail(LocalDatabaseError::Kind::Unwritable,
                QStringLiteral("The collection %1 of the local database %2 has no new key left")
                    .arg(QString::fromUtf8(name.data(), qsizetype(name.size())), filePath()));
        key = collection->lastKey + 1;
    }
    std::vector<Change> changes;
    changes.push_back({std::string(name), key, value});
    commit(std::move(changes));
    return key;
}

qint64 LocalDatabase::update(std::string_view name, const Json& value, const DbFilter& filter)
{
    requireObjectValue(value);
    std::vector<Change> changes;
    if (const Collection* collection = collectionOrNull(name)) {
        for (const auto& [key, stored] : collection->records) {
            if (!filter.matches(stored))
                continue;
            Json merged = stored;
            for (auto it = value.begin(); it != value.end(); ++it)
                merged[it.key()] = it.value();
            changes.push_back({std::string(name), key, std::move(merged)});
        }
    }
    const qint64 changed = qint64(changes.size());
    commit(std::move(changes));
    return changed;
}

qint64 LocalDatabase::remove(std::string_view name, const DbFilter& filter)
{
    std::vector<Change> changes;
    if (const Collection* collection = collectionOrNull(name)) {
        for (const auto& [key, stored] : collection->records) {
            if (filter.matches(stored))
                changes.push_back({std::string(name), key, std::nullopt});
        }
    }
    const qint64 removed = qint64(changes.size());
    commit(std::move(changes));
    return removed;
}

qint64 LocalDatabase::updateKey(std::string_view name, qint64 key, const Json& value)
{
    requireObjectValue(value);
    const Collection* collection = collectionOrNull(name);
    if (!collection)
        return 0;
    const auto stored = collection->records.find(key);
    if (stored == collection->records.end())
        return 0;
    Json merged = stored->second;
    for (auto it = value.begin(); it != value.end(); ++it)
        merged[it.key()] = it.value();
    std::vector<Change> changes;
    changes.push_back({std::string(name), key, std::move(merged)});
    commit(std::move(changes));
    return 1;
}

qint64 LocalDatabase::removeKey(std::string_view name, qint64 key)
{
    const Collection* collection = collectionOrNull(name);
    if (!collection || !collection->records.contains(key))
        return 0;
    std::vector<Change> changes;
    changes.push_back({std::string(name), key, std::nullopt});
    commit(std::move(changes));
    return 1;
}

void LocalDatabase::drop(std::string_view name)
{
    const Collection* collection = collectionOrNull(name);
    if (!collection)
        return;
    std::vector<Change> changes;
    for (const auto& entry : collection->records)
        changes.push_back({std::string(name), entry.first, std::nullopt});
    commit(std::move(changes));
    m_collections.erase(m_collections.find(name));
}

void LocalDatabase::commit(std::vector<Change> changes)
{
    if (changes.empty())
        return;
    // Encoding first: a value that cannot be written fails the transaction before anything
    // is stored.
    QByteArray text;
    for (const Change& change : changes)
        text += lineOf(change.collection, change.key, change.value ? &*change.value : nullptr);

    const bool syncToDisk = std::any_of(changes.begin(), changes.end(),
        [&](const Change& change) { return m_syncedCollections.contains(change.collection); });
    if (!m_needsRewrite) {
        appendToFile(text, syncToDisk);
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
    bool held = false;
    if (change.value) {
        held = !collection.records.insert_or_assign(change.key, std::move(*change.value)).second;
    } else {
        held = collection.records.erase(change.key) > 0;
    }
    ++m_lineCount;
    if (held)
        ++m_obsoleteCount;
}

void LocalDatabase::syncWritesOf(std::string_view collection)
{
    m_syncedCollections.emplace(collection);
}

void LocalDatabase::appendToFile(const QByteArray& text, bool syncToDisk)
{
    if (!m_file.isOpen()) {
        m_file.setFileName(filePath());
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            fail(LocalDatabaseError::Kind::Unwritable,
                QStringLiteral("Cannot open the local database %1 for writing: %2")
                    .arg(filePath(), m_file.errorString()));
        restrictToOwner(m_file);
    }
    const qint64 sizeBefore = m_file.size();
    errno = 0;
    if (m_file.write(text) == text.size() && m_file.flush()) {
        if (!syncToDisk || syncOpenFileToDisk(m_file.handle()))
            return;
    }
    const int cause = errno;
    const QString reason
        = cause != 0 ? QString::fromLocal8Bit(std::strerror(cause)) : m_file.errorString();
    // Take back a partly written line, so that the next append starts on a line of its own.
    if (!m_file.resize(sizeBefore))
        m_needsRewrite = true;
    fail(writeFailureKind(cause),
        QStringLiteral("Cannot write to the local database %1: %2").arg(filePath(), reason));
}

void LocalDatabase::compactWhenNeeded()
{
    if (!needsCompaction() || m_lineCount < m_nextCompactionAt)
        return;
    try {
        compact();
    } catch (const LocalDatabaseError& error) {
        // The transaction's lines are already in the file. A full disk stays full for a while:
        // a later write tries again only once the file has grown by a fifth, not at every write.
        qWarning().noquote() << error.what();
        m_nextCompactionAt = m_lineCount + std::max<qint64>(m_lineCount / 5, 100);
    }
}

void LocalDatabase::compact()
{
    const QString path = filePath();
    const QString tempPath = QDir(m_folder).filePath(QString::fromLatin1(tempFileName));
    QFile::remove(tempPath);
    QFile out(tempPath);
    const auto failWith = [&](const QString& reason) {
        const int cause = errno;
        out.close();
        QFile::remove(tempPath);
        fail(writeFailureKind(cause),
            QStringLiteral("Cannot rewrite the local database %1: %2").arg(path, reason));
    };
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failWith(out.errorString());
    restrictToOwner(out);

    QByteArray chunk = metaLine();
    qint64 lines = 1;
    const auto writeChunk = [&] {
        if (out.write(chunk) != chunk.size())
            failWith(out.errorString());
        chunk.clear();
    };
    for (const auto& [name, collection] : m_collections) {
        for (const auto& [key, value] : collection.records) {
            chunk += lineOf(name, key, &value);
            ++lines;
            if (chunk.size() > compactionChunkSize)
                writeChunk();
        }
    }
    writeChunk();
    if (!out.flush())
        failWith(out.errorString());
    out.close();
    if (!syncFileToDisk(tempPath))
        failWith(QStringLiteral("cannot sync %1 to disk").arg(tempPath));

    m_file.close();
    QString renameError;
    if (!replaceFile(tempPath, path, &renameError))
        failWith(renameError);
    if (!syncFolderToDisk(m_folder))
        qWarning().noquote() << "Cannot sync the folder" << m_folder << "to disk";

    m_lineCount = lines;
    m_obsoleteCount = 0;
    m_needsRewrite = false;
    m_endsWithNewline = true;
    m_nextCompactionAt = 0;
}
