#pragma once

// The terminal's document database: named collections of JSON records keyed by whole numbers,
// all held in memory and kept in one append-only file of JSON lines.
//
// File: the first line is the meta line {"version":1,"svl_db":1}; each write appends one line
// per record it touched, {"key":k,"store":"products","value":{...}} for a stored value and
// {"key":k,"deleted":true,"store":"products"} for a deletion. A later line for a key supersedes
// the earlier ones. When more than five lines, and more than a fifth of all lines, are
// superseded, the file is rewritten with only the live records (compaction).
//
// Durability: a write reports success only after its lines were handed to the operating system,
// so a crash of the program loses nothing that was reported as stored. Compaction writes
// "~svl_pos.db" completely, syncs it to disk and renames it over the database, so a power cut
// leaves either the old or the new file whole. A torn last line is dropped when the file is
// opened. One process at a time owns the file, through a lock file beside it.
//
// All calls happen on one thread. Each write runs to its end before it returns, so writes are
// applied and reach the file in the order in which they were started.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "core/json/json.h"
#include "core/local_db/db_filter.h"

class QLockFile;

struct DbRecord {
    qint64 key = 0;
    Json value;
};

class LocalDatabase {
public:
    static constexpr const char* fileName = "svl_pos.db";
    static constexpr const char* tempFileName = "~svl_pos.db";
    static constexpr const char* lockFileName = "svl_pos.db.lock";

    // Opens the database file in `folder`, creating folder and file when missing, and reads it
    // into memory. Throws LocalDatabaseError when another process holds it or it cannot be read.
    static std::unique_ptr<LocalDatabase> open(const QString& folder);
    ~LocalDatabase();

    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    QString filePath() const;
    // Records held, all collections together.
    qint64 recordCount() const;
    // Lines in the file, and how many of them later lines superseded.
    qint64 lineCount() const { return m_lineCount; }
    qint64 obsoleteCount() const { return m_obsoleteCount; }

    // Reads, answered from memory. Without sort orders records come in ascending key order.
    std::vector<DbRecord> find(std::string_view collection, const DbFinder& finder) const;
    std::optional<DbRecord> findFirst(
        std::string_view collection, const std::optional<DbFilter>& filter) const;
    qint64 count(std::string_view collection, const std::optional<DbFilter>& filter) const;

    // Writes, one transaction each. A write that fails to reach the file throws
    // LocalDatabaseError and leaves the records in memory as they were.
    // Stores `value` (a JSON object) under a new key and returns the key.
    qint64 add(std::string_view collection, const Json& value);
    // Merges the members of `value` into every matching record; returns how many matched.
    qint64 update(std::string_view collection, const Json& value, const DbFilter& filter);
    // Deletes every matching record; returns how many.
    qint64 remove(std::string_view collection, const DbFilter& filter);
    // As update and remove, for the one record stored under `key` (0 or 1).
    qint64 updateKey(std::string_view collection, qint64 key, const Json& value);
    qint64 removeKey(std::string_view collection, qint64 key);
    // Deletes every record and forgets the collection: its keys start again at 1.
    void drop(std::string_view collection);

    // Writes that touch this collection reach the disk itself, not only the operating system,
    // before they return: a power cut cannot undo them. Costs a disk flush per transaction, so
    // it is kept for records that cannot be fetched again (sales and their payments).
    void syncWritesOf(std::string_view collection);

private:
    struct Collection {
        std::map<qint64, Json> records;
        qint64 lastKey = 0;
    };
    // One line of a transaction: a new value for a key, or its deletion (no value).
    struct Change {
        std::string collection;
        qint64 key = 0;
        std::optional<Json> value;
    };

    explicit LocalDatabase(QString folder);

    void load();
    void readLines(const QByteArray& bytes);
    // A record line (with its value) or a deletion line (without) of the file being opened.
    void applyLine(const std::string& store, qint64 key, Json* value);
    void keepDamagedCopy(const QString& reason);
    void finishOpening();

    void commit(std::vector<Change> changes);
    void applyChange(Change& change);
    void appendToFile(const QByteArray& text, bool syncToDisk);
    void compactWhenNeeded();
    void compact();
    bool needsCompaction() const;

    const Collection* collectionOrNull(std::string_view name) const;
    Collection& collectionFor(std::string_view name);

    static QByteArray lineOf(const std::string& collection, qint64 key, const Json* value);
    static QByteArray metaLine();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QFile m_file;
    std::map<std::string, Collection, std::less<>> m_collections;
    std::set<std::string, std::less<>> m_syncedCollections;
    qint64 m_lineCount = 0;
    qint64 m_obsoleteCount = 0;
    bool m_metaRead = false;
    bool m_endsWithNewline = true;
    bool m_hadByteOrderMark = false;
    // Lines that could not be used while opening, and whether only a torn last line was lost.
    qint64 m_badLines = 0;
    bool m_tornLastLine = false;
    // The file no longer matches memory (a failed append could not be undone, or a repair at
    // open failed): the next write rewrites it whole instead of appending.
    bool m_needsRewrite = false;
    // After a compaction failed: no new attempt before the file has this many lines.
    qint64 m_nextCompactionAt = 0;
};
