#include "core/local_db/local_database.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <iterator>
#include <thread>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

#include <simdjson.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QPromise>
#include <QScopeGuard>
#include <QThread>

#include "core/files/durable_file.h"
#include "core/local_db/local_database_error.h"

namespace {

// Compaction writes its temporary file in pieces of about this size: small enough that the one
// buffer stays in the cache and its memory is touched once, not once per megabyte written.
constexpr qsizetype compactionChunkSize = 256 * 1024;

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

// Whether `pid` is a running instance of this program on this machine. In doubt (the system
// does not tell), it is.
bool isRunningInstance(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
#ifdef Q_OS_UNIX
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
#endif
#ifdef Q_OS_LINUX
    // A process id is used again once its process has ended: it must be this program's.
    QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (!program.isEmpty()) {
        program.remove(QStringLiteral(" (deleted)"));
        return QFileInfo(program).fileName()
            == QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    }
#endif
    return true;
}

// Whether a lock that `lock` could not take is left over from an instance that is gone: one
// that names no running instance of this program on this machine, whatever host name it gives
// (the machine may have been renamed), or an empty or garbled one (written when the disk was
// full, or cut short by a power cut).
bool lockIsLeftOver(QLockFile& lock)
{
    qint64 pid = 0;
    QString host, application;
    if (!lock.getLockInfo(&pid, &host, &application)) {
        // An instance starting at this moment writes its lock right after creating it.
        QThread::msleep(100);
        if (!lock.getLockInfo(&pid, &host, &application))
            return true;
    }
    return !isRunningInstance(pid);
}

// Adds the time from its making to its end to a sum.
class ReadingTime {
public:
    explicit ReadingTime(qint64& sum) : m_sum(sum) { m_timer.start(); }
    ~ReadingTime() { m_sum += m_timer.nsecsElapsed(); }
    ReadingTime(const ReadingTime&) = delete;
    ReadingTime& operator=(const ReadingTime&) = delete;

private:
    qint64& m_sum;
    QElapsedTimer m_timer;
};

// Texts that the lines of a piece of the file read, besides the file's own: names of
// collections and values written again. Elements of a deque stay where they are.
using OwnTexts = std::deque<std::string>;

// One line of the file as read at open.
struct ReadLine {
    enum class Kind : unsigned char { Unusable, Meta, Record, Deletion };

    std::string_view text;
    std::string_view store; // empty: the default collection
    qint64 key = 0;
    // A record line in written form (writtenRecordLine): where its value's text begins.
    size_t keptValueStart = 0;
    // A record line not in written form: the text of its value, as a write of that value would
    // write it.
    std::string* valueText = nullptr;
    Kind kind = Kind::Unusable;
    bool terminated = false;
    bool hasVersion = false;
};

// The lines of a range of the file, and the texts they read.
struct ReadRange {
    std::vector<ReadLine> lines;
    OwnTexts own;
    // The name of the last collection a line named, as the lines share it: one copy, close at
    // hand when the lines are applied, rather than where each line holds it in the file.
    std::string_view lastName;

    std::string_view shared(std::string_view name)
    {
        if (lastName.data() == nullptr || lastName != name)
            lastName = own.emplace_back(name);
        return lastName;
    }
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

// A record line as this program writes it (appendLine), {"key":k,"store":"name","value":{...}}
// without the store for the unnamed collection, whose value text is already the text the
// database keeps of that value: in written form (json::isWrittenForm) and without the member
// names that wrapping concerns. Such a line is read without building its value.
struct WrittenRecordLine {
    qint64 key = 0;
    std::string_view store;
    std::string_view value;
};

std::optional<WrittenRecordLine> writtenRecordLine(std::string_view line)
{
    constexpr std::string_view keyStart = "{\"key\":";
    constexpr std::string_view storeStart = ",\"store\":\"";
    constexpr std::string_view valueStart = ",\"value\":";
    if (!line.starts_with(keyStart) || !line.ends_with('}'))
        return std::nullopt;
    line.remove_prefix(keyStart.size());
    line.remove_suffix(1);
    WrittenRecordLine found;
    size_t digits = 0;
    while (digits < line.size() && digits < 17 && line[digits] >= '0' && line[digits] <= '9')
        found.key = found.key * 10 + (line[digits++] - '0');
    if (digits == 0 || line[0] == '0' || found.key > largestKey)
        return std::nullopt;
    line.remove_prefix(digits);
    if (line.starts_with(storeStart)) {
        line.remove_prefix(storeStart.size());
        const size_t end = line.find('"');
        if (end == std::string_view::npos || !json::isPlainText(line.substr(0, end)))
            return std::nullopt;
        found.store = line.substr(0, end);
        line.remove_prefix(end + 1);
    }
    if (!line.starts_with(valueStart))
        return std::nullopt;
    line.remove_prefix(valueStart.size());
    if (!line.starts_with('{') || dbMayHoldWrappedValues(line) || !json::isWrittenForm(line))
        return std::nullopt;
    found.value = line;
    return found;
}

// Reads what a line says: the meta line, a record line or a deletion line. Anything else, and
// a record line without a value, is unusable.
void interpret(ReadLine& line, Json parsed, OwnTexts& own, Json& value)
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
        line.store = own.emplace_back(storeIt->get<std::string>());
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
    value = std::move(*valueIt);
    if (dbMayHoldWrappedValues(line.text))
        dbUnwrapInPlace(value);
}

// A record line not in written form: its value parsed and written again, as a write of that
// value would write it, whatever spacing or number forms the line itself used.
void buildValueText(ReadLine& line, OwnTexts& own)
{
    line.kind = ReadLine::Kind::Unusable;
    Json value;
    try {
        interpret(line, json::parse(line.text), own, value);
    } catch (const json::JsonParseError&) {
        return; // stays unusable
    }
    if (line.kind == ReadLine::Kind::Record)
        line.valueText = &own.emplace_back(encodedValue(value));
}

// Reads what a line says: the same verdict as interpret() on the parsed line, where a repeated
// member name counts by its last occurrence. A record line in written form is read without
// building its value; any other has its value's text built (buildValueText).
void classify(ReadLine& line, simdjson::dom::parser& parser, ReadRange& range)
{
    // Most lines: read without a parse.
    if (const std::optional<WrittenRecordLine> written = writtenRecordLine(line.text)) {
        line.kind = ReadLine::Kind::Record;
        line.key = written->key;
        line.store = range.shared(written->store);
        line.keptValueStart = size_t(written->value.data() - line.text.data());
        return;
    }
    using Type = simdjson::dom::element_type;
    simdjson::dom::element root;
    if (parser.parse(line.text.data(), line.text.size(), true).get(root)
        || root.type() != Type::OBJECT)
        return;
    std::optional<simdjson::dom::element> key, store, deleted, value;
    for (const simdjson::dom::key_value_pair field : simdjson::dom::object(root)) {
        if (field.key == "version")
            line.hasVersion = true;
        else if (field.key == "key")
            key = field.value;
        else if (field.key == "store")
            store = field.value;
        else if (field.key == "deleted")
            deleted = field.value;
        else if (field.key == "value")
            value = field.value;
    }
    if (!key) {
        if (line.hasVersion)
            line.kind = ReadLine::Kind::Meta;
        return;
    }
    std::optional<qint64> number;
    if (key->type() == Type::INT64 && int64_t(*key) >= 1 && int64_t(*key) <= largestKey)
        number = int64_t(*key);
    else if (key->type() == Type::UINT64 && uint64_t(*key) >= 1
        && uint64_t(*key) <= quint64(largestKey))
        number = qint64(uint64_t(*key));
    if (!number || (store && store->type() != Type::STRING))
        return;
    line.key = *number;
    if (store)
        line.store = range.own.emplace_back(std::string_view(*store));
    if (deleted && deleted->type() == Type::BOOL && bool(*deleted)) {
        line.kind = ReadLine::Kind::Deletion;
        return;
    }
    // Records are objects; any other value is a damaged line.
    if (!value || value->type() != Type::OBJECT)
        return;
    buildValueText(line, range.own);
}

// Splits `text`, whole lines, into `range`'s lines and reads what each says (classify), one at
// a time, so that a line is read while its bytes are close at hand. A line ends at LF, CR LF or
// CR; lines the program writes hold no CR (JSON text never holds a raw CR or LF), so only a line
// that is not in written form is looked at for one.
void readRange(std::string_view text, simdjson::dom::parser& parser, ReadRange& range)
{
    const char* const data = text.data();
    const size_t size = text.size();
    // Room for lines of 64 bytes on average: room never used is never touched, so it costs
    // nothing, while growing the list would copy it.
    range.lines.reserve(size / 64 + 16);
    const auto read = [&](size_t from, size_t end) -> ReadLine& {
        ReadLine& line = range.lines.emplace_back();
        line.text = text.substr(from, end - from);
        line.terminated = end < size;
        classify(line, parser, range);
        return line;
    };
    size_t pos = 0;
    while (pos < size) {
        const char* const lf = static_cast<const char*>(std::memchr(data + pos, '\n', size - pos));
        const size_t end = lf ? size_t(lf - data) : size;
        const ReadLine& line = read(pos, end);
        const bool writtenForm = line.kind == ReadLine::Kind::Record && line.keptValueStart != 0;
        if (!writtenForm && std::memchr(data + pos, '\r', end - pos) != nullptr) {
            // Lines ended by CR: read one by one; a CR before the LF ends a line with it.
            range.lines.pop_back();
            for (size_t at = pos; at < end;) {
                const auto* cr = static_cast<const char*>(std::memchr(data + at, '\r', end - at));
                const size_t stop = cr ? size_t(cr - data) : end;
                read(at, stop);
                at = stop + 1;
            }
        }
        pos = end + 1;
    }
}

// Ranges of whole lines of `text`, each about `size` bytes or more.
std::vector<std::string_view> wholeLineRanges(std::string_view text, size_t size)
{
    std::vector<std::string_view> ranges;
    while (!text.empty()) {
        size_t end = text.size();
        if (end > size) {
            const size_t feed = text.find('\n', size);
            end = feed == std::string_view::npos ? text.size() : feed + 1;
        }
        ranges.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return ranges;
}

// Reads the lines of `text` in ranges, on a few threads that each take the next range left,
// and calls `apply(range)` on this thread for every range in file order, as soon as it is read:
// applying the lines read overlaps reading the rest.
template <class Apply> void readInRanges(std::string_view text, Apply apply)
{
    constexpr size_t rangeSize = 1 << 20;
    const std::vector<std::string_view> ranges = wholeLineRanges(text, rangeSize);
    std::vector<ReadRange> read(ranges.size());
    std::vector<std::promise<void>> readDone(ranges.size());
    std::vector<std::future<void>> isRead;
    isRead.reserve(ranges.size());
    for (std::promise<void>& done : readDone)
        isRead.push_back(done.get_future());
    std::atomic<size_t> next {0};
    std::vector<std::jthread> workers;
    // Joined before anything they use goes, also when applying fails.
    const auto join = qScopeGuard([&] {
        next = ranges.size();
        workers.clear();
    });
    // One range or one thread: this thread reads them itself.
    const size_t threads = std::min(dbMaxThreads(), ranges.size());
    for (size_t t = 0; threads > 1 && t < threads; ++t) {
        workers.emplace_back([&] {
            simdjson::dom::parser parser;
            for (size_t i = next++; i < ranges.size(); i = next++) {
                try {
                    readRange(ranges[i], parser, read[i]);
                    readDone[i].set_value();
                } catch (...) {
                    readDone[i].set_exception(std::current_exception());
                }
            }
        });
    }
    simdjson::dom::parser parser;
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (workers.empty())
            readRange(ranges[i], parser, read[i]);
        else
            isRead[i].get();
        apply(read[i]);
        read[i] = ReadRange();
    }
}

} // namespace

namespace {

void requireObjectValue(const Json& value)
{
    if (!value.is_object())
        fail(LocalDatabaseError::Kind::UnsupportedValue,
            QStringLiteral("type %1 not supported").arg(QString::fromUtf8(value.type_name())));
}

} // namespace

LocalDatabase::LocalDatabase(QString folder) : m_folder(std::move(folder))
{ }

LocalDatabase::~LocalDatabase()
{
    if (m_opening.joinable())
        m_opening.join();
}

std::unique_ptr<LocalDatabase> LocalDatabase::open(const QString& folder)
{
    std::unique_ptr<LocalDatabase> database(new LocalDatabase(QDir(folder).absolutePath()));
    QPromise<void> opened;
    database->m_opened = opened.future();
    opened.start();
    database->load();
    opened.finish();
    return database;
}

std::unique_ptr<LocalDatabase> LocalDatabase::openInBackground(
    const QString& folder, std::vector<DbPreparedRead> prepared)
{
    std::unique_ptr<LocalDatabase> database(new LocalDatabase(QDir(folder).absolutePath()));
    QPromise<void> opened;
    database->m_opened = opened.future();
    opened.start();
    // The lock is taken before this returns: a second instance knows at once that it must stop,
    // before it has sent a request or written a preference.
    try {
        database->takeLock();
    } catch (...) {
        database->m_openFailure = std::current_exception();
        opened.setException(database->m_openFailure);
        opened.finish();
        return database;
    }
    QPromise<void> preparing;
    database->m_prepared = preparing.future();
    preparing.start();
    std::vector<DbPreparedRead> atOpening;
    std::vector<DbPreparedRead> afterOpening;
    for (DbPreparedRead& read : prepared) {
        if (read.afterOpening)
            database->m_later.insert(read.collection);
        (read.afterOpening ? afterOpening : atOpening).push_back(std::move(read));
    }
    // Until the opening has ended nothing else touches the database; then only reads of the
    // collections built whole by it, until the thread ends (every other call joins it first).
    database->m_opening = std::thread(
        [db = database.get(), opened = std::move(opened), preparing = std::move(preparing),
            atOpening = std::move(atOpening), afterOpening = std::move(afterOpening)]() mutable {
            try {
                db->readFile();
            } catch (...) {
                db->m_openFailure = std::current_exception();
                opened.setException(db->m_openFailure);
            }
            if (!db->m_openFailure) {
                for (const DbPreparedRead& read : atOpening)
                    db->prepare(read);
            }
            opened.finish();
            if (!db->m_openFailure) {
                for (const DbPreparedRead& read : afterOpening)
                    db->prepare(read);
            }
            preparing.finish();
        });
    return database;
}

void LocalDatabase::prepare(const DbPreparedRead& read) const
{
    try {
        // The read itself, with its answer dropped: it builds exactly what its later runs read.
        {
            DbSlicer slicer(read.finder.sortOrders, m_slicerRooms);
            collectMatches(read.collection, read.finder, 1, slicer);
        }
        // And room for its matches: a find that selects the whole collection grows none.
        if (const Collection* collection = collectionOrNull(read.collection))
            m_slicerRooms.prepare(collection->records.size(), read.finder.sortOrders.size());
    } catch (const std::exception& error) {
        qWarning().noquote() << "Local database: could not prepare reads of"
                             << QString::fromStdString(read.collection) << "-" << error.what();
    }
}

// Each public call that reads or writes the database waits here first; the private helpers do
// not, as the opening thread runs some of them itself.
void LocalDatabase::waitUntilOpen() const
{
    if (m_opening.joinable())
        m_opening.join();
    if (m_openFailure)
        std::rethrow_exception(m_openFailure);
}

namespace {

// Blocks until `future` has finished; a failure it holds is the opening's, which the caller
// reads from the database.
void waitFor(QFuture<void> future)
{
    try {
        future.waitForFinished();
    } catch (...) { }
}

} // namespace

bool LocalDatabase::builtAtOpening(std::string_view name) const
{
    return !m_later.contains(name);
}

void LocalDatabase::waitUntilReadable(std::string_view name) const
{
    if (m_opening.joinable()) {
        waitFor(m_opened);
        if (m_openFailure || !builtAtOpening(name))
            m_opening.join();
    }
    if (m_openFailure)
        std::rethrow_exception(m_openFailure);
}

QFuture<void> LocalDatabase::readable(std::string_view name) const
{
    if (!m_opening.joinable())
        return QtFuture::makeReadyFuture();
    if (!m_opened.isFinished())
        return m_opened;
    // Returns at once; it orders the reads below after what the opening thread wrote.
    waitFor(m_opened);
    if (m_openFailure || !builtAtOpening(name))
        return m_prepared;
    return QtFuture::makeReadyFuture();
}

std::optional<QString> LocalDatabase::damagedCopy() const
{
    // Known once the file is read.
    if (m_opening.joinable())
        waitFor(m_opened);
    if (m_openFailure)
        std::rethrow_exception(m_openFailure);
    return m_damagedCopy;
}

QString LocalDatabase::filePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(fileName));
}

qint64 LocalDatabase::recordCount() const
{
    waitUntilOpen();
    return heldRecordCount();
}

qint64 LocalDatabase::heldRecordCount() const
{
    qint64 count = 0;
    for (const auto& entry : m_collections)
        count += qint64(entry.second.records.size());
    return count;
}

qint64 LocalDatabase::lineCount() const
{
    waitUntilOpen();
    return m_lineCount;
}

qint64 LocalDatabase::obsoleteCount() const
{
    waitUntilOpen();
    return m_obsoleteCount;
}

qint64 LocalDatabase::readingNs() const
{
    waitUntilOpen();
    return m_readingNs;
}

void LocalDatabase::load()
{
    takeLock();
    readFile();
}

void LocalDatabase::takeLock()
{
    if (!makeOwnFolder(m_folder))
        fail(LocalDatabaseError::Kind::Unreadable,
            QStringLiteral("Cannot create the folder %1 for the local database").arg(m_folder));

    const QString lockPath = QDir(m_folder).filePath(QString::fromLatin1(lockFileName));
    m_lock = std::make_unique<QLockFile>(lockPath);
    // Only a lock whose process has ended counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0) && m_lock->error() == QLockFile::LockFailedError
        && lockIsLeftOver(*m_lock)) {
        qWarning().noquote() << "Local database: taking over the lock" << lockPath
                             << "that no running instance holds";
        m_lock->removeStaleLockFile();
        m_lock->tryLock(0);
    }
    if (!m_lock->isLocked()) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host, application;
            // An instance starting at this moment writes its lock right after creating it.
            if (!m_lock->getLockInfo(&pid, &host, &application)) {
                QThread::msleep(100);
                m_lock->getLockInfo(&pid, &host, &application);
            }
            const QString holder = pid > 0 ? QStringLiteral(" (process %1)").arg(pid) : QString();
            fail(LocalDatabaseError::Kind::Locked,
                QStringLiteral("The local database %1 is already in use by another running "
                               "instance of the program%2. Close it and try again; "
                               "if none runs, delete the lock file %3.")
                    .arg(filePath(), holder, lockPath));
        }
        fail(LocalDatabaseError::Kind::Unreadable,
            QStringLiteral("Cannot lock the local database in %1: the folder is not writable")
                .arg(m_folder));
    }
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile::setPermissions(lockPath, ownerOnly);
}

void LocalDatabase::readFile()
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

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

    if (QFile::exists(path)) {
        // Files written before their permissions were tightened.
        QFile::setPermissions(path, ownerOnly);
        const ReadingTime time(m_readingNs);
        QString error;
        const std::optional<std::string_view> text = m_texts.readFile(path, &error);
        if (!text)
            fail(LocalDatabaseError::Kind::Unreadable,
                QStringLiteral("Cannot open the local database %1: %2").arg(path, error));
        readLines(*text);
    }
    finishOpening();
}

void LocalDatabase::readLines(std::string_view text)
{
    // An editor may have put a byte-order mark in front of the meta line.
    m_hadByteOrderMark = text.starts_with(byteOrderMark);
    if (m_hadByteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    m_endsWithNewline = text.empty() || text.back() == '\n' || text.back() == '\r';
    readInRanges(text, [&](ReadRange& range) {
        for (ReadLine& line : range.lines) {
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
            case ReadLine::Kind::Record: {
                // A line in written form holds the text kept of its value, up to its closing brace;
                // any other line's value was written again.
                const std::string_view value = line.keptValueStart != 0
                    ? line.text.substr(
                        line.keptValueStart, line.text.size() - line.keptValueStart - 1)
                    : m_texts.keep(std::move(*line.valueText));
                applyLine(line.store, line.key, value);
                break;
            }
            case ReadLine::Kind::Deletion:
                applyLine(line.store, line.key, std::nullopt);
                break;
            }
        }
    });
}

void LocalDatabase::applyLine(
    std::string_view store, qint64 key, std::optional<std::string_view> value)
{
    auto it = m_collections.find(store);
    if (it == m_collections.end())
        it = m_collections.emplace(std::string(store), Collection()).first;
    Collection& collection = it->second;
    collection.lastKey = std::max(collection.lastKey, key);
    auto& records = collection.records;
    bool held = false;
    if (value) {
        // Mostly in ascending key order: each goes at the end.
        if (records.empty() || records.rbegin()->first < key) {
            records.emplace_hint(records.end(), key, *value);
        } else {
            held = !records.insert_or_assign(key, *value).second;
        }
    } else {
        held = records.erase(key) > 0;
    }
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
        && QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning().noquote() << "Local database" << filePath() << reason << "- kept a copy as"
                             << copy;
        m_damagedCopy = copy;
    } else {
        qWarning().noquote() << "Local database" << filePath() << reason
                             << "- could not keep a copy as" << copy;
    }
}

void LocalDatabase::finishOpening()
{
    const bool noMeta = !m_metaRead && m_lineCount > 0;
    const bool onlyTornTail = m_badLines == 1 && m_tornLastLine;
    if (noMeta)
        keepDamagedCopy(QStringLiteral("does not start with a meta line; keeping the %1 records "
                                       "that can be read and dropping %2 unreadable lines")
                            .arg(heldRecordCount())
                            .arg(m_badLines));
    else if (m_badLines > 0 && !onlyTornTail)
        keepDamagedCopy(QStringLiteral("has %1 unreadable lines").arg(m_badLines));

    // A new or damaged file, one with a byte-order mark, or one whose last line lacks its line
    // feed, is rewritten now: the meta line must come first and the next append must start on a
    // line of its own. Until that rewrite succeeds, every write rewrites the file.
    if (!m_metaRead || m_badLines > 0 || !m_endsWithNewline || m_hadByteOrderMark) {
        try {
            compact();
        } catch (const LocalDatabaseError& error) {
            qWarning().noquote() << error.what();
            m_needsRewrite = true;
        }
    } else {
        // A sound file takes appends as it is: a compaction without room waits for later.
        compactWhenNeeded();
    }
}

bool LocalDatabase::needsCompaction() const
{
    return compactionDue(m_lineCount, m_obsoleteCount);
}

bool LocalDatabase::compactionDue(qint64 lines, qint64 obsolete) const
{
    return obsolete > 5 && obsolete * 5 > lines && lines >= m_nextCompactionAt;
}

const LocalDatabase::Collection* LocalDatabase::collectionOrNull(std::string_view name) const
{
    const auto it = m_collections.find(name);
    if (it == m_collections.end())
        return nullptr;
    return &it->second;
}

LocalDatabase::Collection& LocalDatabase::collectionFor(std::string_view name)
{
    auto it = m_collections.find(name);
    if (it == m_collections.end())
        it = m_collections.emplace(std::string(name), Collection()).first;
    return it->second;
}

namespace {

void insertSorted(std::vector<qint64>& keys, qint64 key)
{
    if (keys.empty() || keys.back() < key) {
        keys.push_back(key);
        return;
    }
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at == keys.end() || *at != key)
        keys.insert(at, key);
}

void eraseSorted(std::vector<qint64>& keys, qint64 key)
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
    MemberIndex& index = collection.indexes[path];
    // Reading the records is the slow part: a few threads read them, each into its own rows.
    std::vector<std::pair<qint64, const std::string_view*>> records;
    records.reserve(collection.records.size());
    for (const auto& [key, text] : collection.records)
        records.emplace_back(key, &text);
    std::vector<std::vector<size_t>> hashes(records.size());
    std::vector<char> absent(records.size(), 0);
    dbInParallel(records.size(), [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            bool missing = false;
            filingsOf(DbValue(*records[i].second), member, element, hashes[i], missing);
            absent[i] = missing;
        }
    });
    for (size_t i = 0; i < records.size(); ++i) {
        const qint64 key = records[i].first; // ascending: records come in key order
        if (absent[i])
            index.absent.push_back(key);
        for (const size_t hash : hashes[i])
            index.file(hash, key);
    }
    return index;
}

void LocalDatabase::MemberIndex::file(size_t hash, qint64 key)
{
    if (const auto it = several.find(hash); it != several.end()) {
        insertSorted(it->second, key);
        return;
    }
    const auto [it, alone] = one.try_emplace(hash, key);
    if (alone || it->second == key)
        return;
    several.emplace(
        hash, std::vector<qint64> {std::min(it->second, key), std::max(it->second, key)});
    one.erase(it);
}

void LocalDatabase::MemberIndex::unfile(size_t hash, qint64 key)
{
    if (const auto it = one.find(hash); it != one.end()) {
        if (it->second == key)
            one.erase(it);
        return;
    }
    const auto it = several.find(hash);
    if (it == several.end())
        return;
    eraseSorted(it->second, key);
    if (it->second.size() == 1)
        one.emplace(hash, it->second.front());
    if (it->second.size() <= 1)
        several.erase(it);
}

std::vector<qint64> LocalDatabase::MemberIndex::keysOf(size_t hash) const
{
    if (const auto it = one.find(hash); it != one.end())
        return {it->second};
    const auto it = several.find(hash);
    return it == several.end() ? std::vector<qint64>() : it->second;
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
        std::vector<qint64> keys = indexOf(collection, lookup.member, lookup.element).absent;
        proof.all = keys.empty();
        return keys;
    }
    case DbLookup::Kind::Contains:
        // The keys of the very search texts that the filter tests, with the same needle.
        collection.searchIndex.keepTexts(lookup.fields, collection.records);
        proof.all = true;
        if (!lookup.needle)
            return std::vector<qint64>();
        return collection.searchIndex.keysContaining(
            lookup.fields, *lookup.needle, rooms.takeKeys());
    case DbLookup::Kind::AnyOf: {
        // Each key comes from a part that lists it: the parts' proofs together prove the whole.
        std::vector<std::vector<qint64>> lists;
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
            lists.push_back(std::move(*keys));
        }
        proof.all = all;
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
            if (fewestProof.all)
                proof.part = fewestPart;
        }
        return fewest;
    }
    }
    return std::nullopt;
}

namespace {

bool searchesText(const DbLookup& lookup)
{
    return lookup.kind == DbLookup::Kind::Contains
        || std::any_of(lookup.parts.begin(), lookup.parts.end(), searchesText);
}

} // namespace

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

template <class Visit>
void LocalDatabase::forEachMatch(std::string_view name, const DbFilter* filter, Visit visit,
    const std::vector<DbSortOrder>& orders) const
{
    auto it = m_collections.find(name);
    if (it == m_collections.end())
        return;
    Collection& collection = it->second;
    const DbLookup* lookup = filter ? filter->lookup() : nullptr;
    std::optional<std::vector<qint64>> keys;
    Proof proof;
    if (lookup)
        keys = candidates(collection, *lookup, m_slicerRooms, proof);
    // The list's memory serves the next look-up.
    const struct GiveBack {
        std::optional<std::vector<qint64>>& keys;
        DbSlicerRooms& rooms;
        ~GiveBack()
        {
            if (keys)
                rooms.giveBackKeys(std::move(*keys));
        }
    } giveBack {keys, m_slicerRooms};
    // Scans of many records read the members they test and sort by from kept copies rather than
    // from each record's text.
    constexpr size_t fewRecords = 256;
    const bool readsMembers = (filter && !filter->members().empty()) || !orders.empty();
    if ((lookup && searchesText(*lookup)) || (readsMembers && (!keys || keys->size() > fewRecords)))
        keepForSearch(collection, filter, orders);
    const DbSearchIndex& index = collection.searchIndex;
    if (index.hasRows()) {
        // The index holds a row for every record: the records are reached through it, and only
        // the tests that its copies cannot answer read them. What the look-up proved of its keys
        // is not tested again.
        const auto passes = [&](const DbValue& value, const DbRow& at) {
            if (!filter || (keys && proof.all))
                return true;
            return keys && proof.part ? filter->matchesBesides(*proof.part, value, at)
                                      : filter->matches(value, at);
        };
        const auto test = [&](size_t row) {
            const DbRow at {&index, row};
            const std::string_view text = index.textAt(row);
            const DbValue value(text);
            return !passes(value, at) || visit(index.keyAt(row), text, value, at);
        };
        if (!keys) {
            for (size_t row = 0; row < index.rowCount(); ++row) {
                if (!test(row))
                    return;
            }
            return;
        }
        size_t next = 0;
        for (const qint64 key : *keys) {
            const std::optional<size_t> row = index.rowOf(key, next);
            if (!row)
                continue;
            next = *row + 1;
            if (!test(*row))
                return;
        }
        return;
    }
    if (!keys) {
        for (const auto& [key, text] : collection.records) {
            const DbValue value(text);
            if ((!filter || filter->matches(value, DbRow {})) && !visit(key, text, value, DbRow {}))
                return;
        }
        return;
    }
    for (const qint64 key : *keys) {
        const auto record = collection.records.find(key);
        if (record == collection.records.end())
            continue;
        const DbValue value(record->second);
        if (filter->matches(value, DbRow {}) && !visit(key, record->second, value, DbRow {}))
            return;
    }
}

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

void LocalDatabase::collectMatches(
    std::string_view name, const DbFinder& finder, qint64 enough, DbSlicer& slicer) const
{
    if (enough == 0)
        return;
    forEachMatch(
        name, finder.filter ? &*finder.filter : nullptr,
        [&](qint64 key, std::string_view text, const DbValue& value, const DbRow& at) {
            slicer.add(key, text, value, at);
            return enough < 0 || slicer.size() < enough;
        },
        finder.sortOrders);
}

namespace {

std::vector<DbRecord> recordsOf(const std::vector<DbMatch>& slice)
{
    std::vector<DbRecord> records;
    records.reserve(slice.size());
    for (const auto& [key, text] : slice)
        records.push_back({key, dbValueOf(text)});
    return records;
}

} // namespace

std::vector<DbRecord> LocalDatabase::find(std::string_view name, const DbFinder& finder) const
{
    waitUntilReadable(name);
    // Unsorted, the first records in key order are the slice: the rest need no look.
    const bool sorted = !finder.sortOrders.empty();
    const qint64 enough = !sorted && finder.limit
        ? std::max<qint64>(finder.offset, 0) + std::max<qint64>(*finder.limit, 0)
        : -1;
    DbSlicer slicer(finder.sortOrders, m_slicerRooms);
    collectMatches(name, finder, enough, slicer);
    return recordsOf(slicer.slice(finder.offset, finder.limit));
}

DbPage LocalDatabase::findPage(std::string_view name, const DbFinder& finder) const
{
    waitUntilReadable(name);
    DbSlicer slicer(finder.sortOrders, m_slicerRooms);
    collectMatches(name, finder, -1, slicer);
    DbPage page;
    page.total = slicer.size();
    page.records = recordsOf(slicer.slice(finder.offset, finder.limit));
    return page;
}

std::optional<DbRecord> LocalDatabase::findFirst(
    std::string_view name, const std::optional<DbFilter>& filter) const
{
    waitUntilReadable(name);
    std::optional<DbRecord> found;
    forEachMatch(name, filter ? &*filter : nullptr,
        [&](qint64 key, std::string_view, const DbValue& value, const DbRow&) {
            found = DbRecord {key, value.whole()};
            return false;
        });
    return found;
}

qint64 LocalDatabase::count(std::string_view name, const std::optional<DbFilter>& filter) const
{
    waitUntilReadable(name);
    if (!filter) {
        // Counting reads no record.
        const auto it = m_collections.find(name);
        return it == m_collections.end() ? 0 : qint64(it->second.records.size());
    }
    qint64 matching = 0;
    forEachMatch(name, &*filter, [&](qint64, std::string_view, const DbValue&, const DbRow&) {
        ++matching;
        return true;
    });
    return matching;
}

qint64 LocalDatabase::nextKeys(std::string_view name, qint64 count) const
{
    const Collection* collection = collectionOrNull(name);
    const qint64 last = collection ? collection->lastKey : 0;
    if (last > largestKey - count)
        fail(LocalDatabaseError::Kind::Unwritable,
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

qint64 LocalDatabase::addAll(std::string_view name, std::vector<Json> values)
{
    waitUntilOpen();
    for (const Json& value : values)
        requireObjectValue(value);
    const qint64 first = nextKeys(name, qint64(values.size()));
    std::vector<Change> changes;
    changes.reserve(values.size());
    qint64 key = first;
    for (Json& value : values)
        changes.push_back({std::string(name), key++, std::move(value)});
    commit(std::move(changes));
    return first;
}

qint64 LocalDatabase::addAll(std::string_view name, std::vector<json::WrittenObject> values)
{
    waitUntilOpen();
    const qint64 first = nextKeys(name, qint64(values.size()));
    std::vector<Change> changes;
    changes.reserve(values.size());
    qint64 key = first;
    for (json::WrittenObject& value : values) {
        if (value.unwritableType)
            fail(LocalDatabaseError::Kind::UnsupportedValue,
                QStringLiteral("type %1 not supported").arg(QLatin1String(value.unwritableType)));
        if (value.hasNamesWithAt) {
            // May hold objects that the file holds wrapped: encoded from the value, as any other.
            changes.push_back({std::string(name), key++, json::parse(value.text)});
            continue;
        }
        changes.push_back({std::string(name), key++, std::nullopt, std::move(value.text), true});
    }
    commit(std::move(changes));
    return first;
}

qint64 LocalDatabase::update(std::string_view name, const Json& value, const DbFilter& filter)
{
    waitUntilOpen();
    requireObjectValue(value);
    std::vector<Change> changes;
    forEachMatch(
        name, &filter, [&](qint64 key, std::string_view, const DbValue& stored, const DbRow&) {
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
    forEachMatch(name, &filter, [&](qint64 key, std::string_view, const DbValue&, const DbRow&) {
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
    std::vector<Change> changes;
    const auto end = collection->records.upper_bound(last);
    for (auto it = collection->records.lower_bound(first); it != end; ++it)
        changes.push_back({std::string(name), it->first, std::nullopt});
    const qint64 removed = qint64(changes.size());
    commit(std::move(changes));
    return removed;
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
            change.text = encodedValue(*change.value);
        size += change.text.size() + change.collection.size() + 64;
    }
    // The lines, once written, are where the database holds the values' texts: built in a text
    // of their own size.
    std::string text;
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
    const std::string_view held = m_texts.keep(std::move(text));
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
    const bool past = collection.records.empty() || collection.records.rbegin()->first < change.key;
    const auto stored = past ? collection.records.end() : collection.records.find(change.key);
    const bool held = stored != collection.records.end();
    if (held)
        removeFromIndexes(collection, change.key, DbValue(stored->second));
    if (change.stores()) {
        const std::string_view* text = nullptr;
        if (held) {
            stored->second = change.held;
            text = &stored->second;
        } else {
            text = &collection.records.emplace_hint(stored, change.key, change.held)->second;
        }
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
            fail(LocalDatabaseError::Kind::Unwritable,
                QStringLiteral("Cannot open the local database %1 for writing: %2")
                    .arg(filePath(), m_file.errorString()));
        restrictToOwner(m_file);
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
    fail(writeFailureKind(cause),
        QStringLiteral("Cannot write to the local database %1: %2").arg(filePath(), reason));
}

void LocalDatabase::compactWhenNeeded()
{
    if (!needsCompaction())
        return;
    try {
        compact();
    } catch (const LocalDatabaseError& error) {
        // The transaction's lines are already in the file.
        postponeCompaction(error);
    }
}

void LocalDatabase::postponeCompaction(const LocalDatabaseError& error)
{
    // A full disk stays full for a while: a later write tries again only once the file has
    // grown by a fifth, not at every write.
    qWarning().noquote() << error.what();
    m_nextCompactionAt = m_lineCount + std::max<qint64>(m_lineCount / 5, 100);
}

void LocalDatabase::compact(std::optional<std::string_view> leftOut)
{
    const QString path = filePath();
    const QString tempPath = QDir(m_folder).filePath(QString::fromLatin1(tempFileName));
    QFile::remove(tempPath);
    QFile out(tempPath);
    // The system's own reason where it gave one: Qt's text of a short write is "Unknown error".
    const auto failWith = [&](const QString& qtReason) {
        const int cause = errno;
        const QString reason = cause != 0 ? QString::fromLocal8Bit(std::strerror(cause)) : qtReason;
        out.close();
        QFile::remove(tempPath);
        fail(writeFailureKind(cause),
            QStringLiteral("Cannot rewrite the local database %1: %2").arg(path, reason));
    };
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failWith(out.errorString());
    restrictToOwner(out);

    std::string chunk = metaLine().toStdString();
    chunk.reserve(size_t(compactionChunkSize) + 100'000);
    qint64 lines = 1;
    // Where the text of each record lies in the new file, in the order written.
    std::vector<size_t> valueStarts;
    valueStarts.reserve(size_t(heldRecordCount()));
    size_t written = 0;
    const auto writeChunk = [&] {
        if (out.write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size()))
            failWith(out.errorString());
        written += chunk.size();
        chunk.clear();
    };
    for (const auto& [name, collection] : m_collections) {
        if (name == leftOut)
            continue;
        // Each record's text as it is: nothing is encoded again.
        const std::string storePart = storePartOf(name);
        for (const auto& [key, text] : collection.records) {
            valueStarts.push_back(written + appendLine(chunk, storePart, key, &text));
            ++lines;
            if (qsizetype(chunk.size()) > compactionChunkSize)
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

    // The records' texts now lie in the new file, at the same places as in the text written:
    // the superseded lines leave memory as they left the file. Should the new file not be
    // readable, the texts stay where they are, which the old file's store still holds.
    DbTexts texts;
    QString error;
    const std::optional<std::string_view> text = texts.readFile(path, &error);
    if (!text || text->size() != written) {
        qWarning().noquote() << "Local database: cannot read" << path
                             << "again after rewriting it -"
                             << (text ? QStringLiteral("its size changed") : error);
        return;
    }
    size_t next = 0;
    for (auto& [name, collection] : m_collections) {
        if (name == leftOut)
            continue;
        for (auto& [key, held] : collection.records)
            held = text->substr(valueStarts[next++], held.size());
        collection.searchIndex.textsMoved(collection.records);
    }
    m_texts = std::move(texts);
}
