// The file read at opening: its lines split into ranges read on a few threads, each line's
// verdict (meta, record, deletion, unusable), and the records applied in file order.
#include "core/local_db/local_database.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <thread>

#include <simdjson.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>

#include "core/local_db/local_database_parts.h"

namespace {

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

std::optional<qint64> recordKey(const Json& key)
{
    if (key.is_number_unsigned())
        return key.get<quint64>() >= 1
                && key.get<quint64>() <= quint64(local_database_parts::largestKey)
            ? std::optional(qint64(key.get<quint64>()))
            : std::nullopt;
    if (key.is_number_integer() && key.get<qint64>() >= 1
        && key.get<qint64>() <= local_database_parts::largestKey)
        return key.get<qint64>();
    return std::nullopt;
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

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
    if (digits == 0 || line[0] == '0' || found.key > local_database_parts::largestKey)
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
        line.valueText = &own.emplace_back(local_database_parts::encodedValue(value));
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
    if (key->type() == Type::INT64 && int64_t(*key) >= 1
        && int64_t(*key) <= local_database_parts::largestKey)
        number = int64_t(*key);
    else if (key->type() == Type::UINT64 && uint64_t(*key) >= 1
        && uint64_t(*key) <= quint64(local_database_parts::largestKey))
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
// applying the lines read overlaps reading the rest. The threads read at most a few ranges ahead
// of the one applied: the lines of every range read and not yet applied are held meanwhile, and
// the memory they leave behind stays with each thread's heap once the opening is done.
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
    // Ranges applied so far; a thread waits for it to reach `ahead` before the range it took.
    std::atomic<size_t> applied {0};
    std::vector<std::jthread> workers;
    // Joined before anything they use goes, also when applying fails.
    const auto join = qScopeGuard([&] {
        next = ranges.size();
        applied = ranges.size();
        applied.notify_all();
        workers.clear();
    });
    // One range or one thread: this thread reads them itself.
    const size_t threads = std::min(dbMaxThreads(), ranges.size());
    const size_t ahead = 2 * threads;
    for (size_t t = 0; threads > 1 && t < threads; ++t) {
        workers.emplace_back([&] {
            simdjson::dom::parser parser;
            for (size_t i = next++; i < ranges.size(); i = next++) {
                for (size_t done = applied; done + ahead <= i; done = applied)
                    applied.wait(done);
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
        applied = i + 1;
        applied.notify_all();
    }
}

} // namespace

void LocalDatabase::readFile()
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    const QString path = filePath();
    const QString tempPath = QDir(m_folder).filePath(QString::fromLatin1(tempFileName));
    if (!QFile::exists(path)) {
        // A compaction was interrupted after its temporary file was complete and synced.
        if (QFile::exists(tempPath) && !QFile::rename(tempPath, path))
            local_database_parts::fail(LocalDatabaseError::Kind::Unreadable,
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
            local_database_parts::fail(LocalDatabaseError::Kind::Unreadable,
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
                    : m_texts.keep(*line.valueText);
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
        // Mostly in ascending key order: each goes at the end, with nothing looked for.
        held = !records.empty() && records.lastKey() >= key && records.contains(key);
        records.assign(key, *value);
    } else {
        held = records.erase(key);
    }
    if (held)
        ++m_obsoleteCount;
}
