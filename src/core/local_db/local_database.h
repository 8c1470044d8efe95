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
// applied and reach the file in the order in which they were started. A database opened in the
// background takes its lock and reads its file on a thread of its own; every call first waits
// for that thread, so calls see the database exactly as if it had been opened at once. Only reads
// of a collection that no read prepared after the opening reads wait just for the opening, not
// for those reads (see readable()).
//
// Memory: the file is read whole at open (mapped where the system allows: see db_texts.h) and
// every line is checked then; a record is held as a view of the compact JSON text of its value
// where its line holds it, not as a tree of values and not as a copy (a line as the program
// writes it, its value in written form, is kept as it is; any other line's value is parsed and
// written again, and that text kept). A write keeps the lines it appended the same way, so memory
// holds what the file holds until a compaction rewrites both.
// Reads build the values they return, tests of single members read those from the text, and a
// compaction writes the texts as they are. Look-ups by a text member, or by its absence, or by a
// text in the members of a list's elements, use an index of it, built on the first such look-up
// and kept up to date by every write; text searches read search texts, and text searches and
// scans of many records read copies of the members they test and sort by, kept the same way
// (search_index.h). A database opened in the background can build what named reads will need
// (their indexes and kept copies) on its opening thread, right after the file is read, so the
// first such read costs what later ones do.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QFuture>
#include <QString>

#include "core/json/json.h"
#include "core/json/record_members.h"
#include "core/local_db/db_filter.h"
#include "core/local_db/db_record_map.h"
#include "core/local_db/db_texts.h"
#include "core/local_db/search_index.h"
#include "core/memory/huge_page_allocator.h"

class LocalDatabaseError;
class QLockFile;

struct DbRecord {
    qint64 key = 0;
    Json value;
};

// A slice of a find and how many records its filter selects in all.
struct DbPage {
    std::vector<DbRecord> records;
    qint64 total = 0;
};

// A read that the opening of a database prepares: what `finder` reads of `collection` is built
// then. The values its filter compares with do not matter, only what it tests. One prepared
// `afterOpening` is built once the opening has ended, on the same thread: meanwhile the other
// collections can be read (see readable()).
//
// What the opening thread builds lies in its own processor's caches, where the first read of the
// thread that uses the database would meet it, and that read builds its answer in heap memory the
// thread has not touched yet. A prepared read with `readWhenOpened` is also read whole once the
// opening has ended, on the thread of the LocalDatabaseClient that opened it, when its event loop
// comes to it; its answer is handed to `readWhenOpened`, which builds from it what its reader
// builds, and dropped. The first read there then finds what it reads at hand.
struct DbPreparedRead {
    std::string collection;
    DbFinder finder;
    bool afterOpening = false;
    std::function<void(const DbPage& page)> readWhenOpened = nullptr;
};

class LocalDatabase {
public:
    static constexpr const char* fileName = "svl_pos.db";
    static constexpr const char* tempFileName = "~svl_pos.db";
    static constexpr const char* lockFileName = "svl_pos.db.lock";

    // Opens the database file in `folder`, creating folder and file when missing, and reads it
    // into memory. Throws LocalDatabaseError when another process holds it or it cannot be read.
    static std::unique_ptr<LocalDatabase> open(const QString& folder);
    // As open, but returns once the lock is taken: any repair, the reading and then building
    // what `prepared` reads need (those prepared afterOpening last) run on a thread of their
    // own. Every call waits for it (see readable() for the exception), and
    // throws its LocalDatabaseError when it (or taking the lock) failed; a failure to take the
    // lock is in opening() at once. A preparation that fails is only logged: its read builds
    // what it needs itself.
    static std::unique_ptr<LocalDatabase> openInBackground(
        const QString& folder, std::vector<DbPreparedRead> prepared = {});
    ~LocalDatabase();

    // Finished once the opening has ended; holds its LocalDatabaseError when it failed.
    // Awaiting it does not block the thread.
    QFuture<void> opening() const { return m_opened; }
    // Blocks until the opening thread has ended (the reads prepared after the opening too);
    // throws its LocalDatabaseError when the opening failed.
    void waitUntilOpen() const;
    // Finished once reads of `collection` no longer wait for the opening thread: after the
    // opening for a collection that no read prepared after the opening reads, else when the
    // thread has ended. A read called before blocks until then; awaiting
    // this first does not block.
    QFuture<void> readable(std::string_view collection) const;
    // Expires when the database is destroyed: a read that waited for readable() checks it.
    std::weak_ptr<const bool> lifetime() const { return m_lifetime; }

    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    QString filePath() const;
    // Where the opening kept a copy of a damaged file before it dropped the lines it could not
    // read; absent when the file was sound (or no copy could be made).
    std::optional<QString> damagedCopy() const;
    // Records held, all collections together.
    qint64 recordCount() const;
    // Lines in the file, and how many of them later lines superseded.
    qint64 lineCount() const;
    qint64 obsoleteCount() const;
    // How long reading the file at its opening and holding every record it has took (the
    // start-up measurement).
    qint64 readingNs() const;

    // Reads, answered from memory. Without sort orders records come in ascending key order.
    std::vector<DbRecord> find(std::string_view collection, const DbFinder& finder) const;
    // As find, with the count of every match, from one pass over the records.
    DbPage findPage(std::string_view collection, const DbFinder& finder) const;
    std::optional<DbRecord> findFirst(
        std::string_view collection, const std::optional<DbFilter>& filter) const;
    qint64 count(std::string_view collection, const std::optional<DbFilter>& filter) const;

    // Writes, one transaction each. A write that fails to reach the file throws
    // LocalDatabaseError and leaves the records in memory as they were.
    // Stores `value` (a JSON object) under a new key and returns the key.
    qint64 add(std::string_view collection, const Json& value);
    // Stores each of `values` under a new key, in their order, in one transaction: all of them
    // or, when the write fails, none. Returns the first key; the others follow it.
    qint64 addAll(std::string_view collection, std::vector<Json> values);
    // As addAll, for values that their records wrote as text themselves (record_members.h):
    // nothing is built, unless an index of the collection reads the values.
    qint64 addAll(std::string_view collection, std::vector<json::WrittenObject> values);
    // Merges the members of `value` into every matching record; returns how many matched.
    qint64 update(std::string_view collection, const Json& value, const DbFilter& filter);
    // Deletes every matching record; returns how many.
    qint64 remove(std::string_view collection, const DbFilter& filter);
    // As update and remove, for the one record stored under `key` (0 or 1).
    qint64 updateKey(std::string_view collection, qint64 key, const Json& value);
    qint64 removeKey(std::string_view collection, qint64 key);
    // Deletes the records stored under the keys `first` to `last` in one transaction; returns
    // how many.
    qint64 removeKeyRange(std::string_view collection, qint64 first, qint64 last);
    // Deletes every record and forgets the collection: its keys start again at 1.
    void drop(std::string_view collection);

    // Downloads that replace a collection's records. The records of a download are stored
    // under new keys beside the collection's copy, and a mark, kept in the file with them (in the
    // collection named downloadMarks, in the same write as each of their batches), lists the
    // keys they took. endDownload(mark, true) then removes the copy from before the download
    // (every record under a key below the download's first; every record when the download
    // stored none), endDownload(mark, false) the downloaded records; the mark goes last. A
    // database opened after a stop between the two finishes what was under way: the records of
    // a download whose end was not reached go, and where the end had begun with the download
    // whole, the copy from before it goes. So after any stop the collection holds the old copy
    // or the new one, whole, never both.
    static constexpr const char* downloadMarks = "unfinished_downloads";
    // Starts a download into `collection`; gives its mark.
    qint64 beginDownload(std::string_view collection);
    // As addAll, into the download's collection, noting the keys in the mark in the same write.
    qint64 addAllDownloaded(qint64 mark, std::vector<Json> values);
    qint64 addAllDownloaded(qint64 mark, std::vector<json::WrittenObject> values);
    // Ends the download: `whole`, the copy from before it goes; otherwise what it stored goes.
    // A failure leaves the mark, and the next opening does it.
    void endDownload(qint64 mark, bool whole);

    // Writes that touch this collection reach the disk itself, not only the operating system,
    // before they return: a power cut cannot undo them. Costs a disk flush per transaction, so
    // it is kept for records that cannot be fetched again (sales and their payments).
    void syncWritesOf(std::string_view collection);

private:
    // The keys of the records whose member holds each text (by the text's hash; the filter
    // decides for each), and of those where it is missing or null; each list ascending. An
    // index of elements files a record under the text of each element's member instead.
    struct MemberIndex {
        // One open-addressed table (linear probing) sized from the record count, in place of a
        // node per text: a slot holds a hash with its low two bits for a tag and the key filed
        // under it. Most texts (a uuid, a barcode) are held by one record; a hash that files
        // more keys keeps them all, ascending, in `several`, its slot tagged to say so. Two bits
        // fewer of a hash only list a key more at times: the filter tests every key listed.
        struct Slot {
            size_t tagged = 0;
            qint64 key = 0;
        };
        std::vector<Slot, HugePageAllocator<Slot>> table;
        size_t filed = 0;
        std::unordered_map<size_t, std::vector<qint64>> several;
        std::vector<qint64, HugePageAllocator<qint64>> absent;

        // Room for `count` hashes without growing the table.
        void reserve(size_t count);
        void file(size_t hash, qint64 key);
        void unfile(size_t hash, qint64 key);
        // Takes out every key from `first` to `last`, whatever it is filed under.
        void unfileKeys(qint64 first, qint64 last);
        std::vector<qint64> keysOf(size_t hash) const;

    private:
        // The slot of `hash` (tag bits clear), or the free slot where it would go.
        size_t slotOf(size_t hash) const;
        size_t homeOf(size_t hash) const;
        void free(size_t slot);
    };
    // What an index reads: a member, and for an index of elements the member of each element.
    using IndexPath = std::pair<std::string, std::string>;
    struct Collection {
        // Each record as the compact JSON text of its value, the same text that its line in the
        // file holds (wrapped values stay wrapped), held in m_texts: a fraction of the memory of
        // the built value. Reads build values from it; tests of single members read them from it.
        DbRecordMap records;
        qint64 lastKey = 0;
        std::map<IndexPath, MemberIndex> indexes;
        DbSearchIndex searchIndex;
    };
    // One line of a transaction: a new value for a key, or its deletion (no value, no text).
    struct Change {
        std::string collection;
        qint64 key = 0;
        std::optional<Json> value;
        // The value's text, once the transaction encoded it, or as its record wrote it.
        std::string text = {};
        // The value came as text only: `value` stays empty.
        bool written = false;
        // Where the database holds the text once its line is written (m_texts).
        std::string_view held = {};

        bool stores() const { return value || written; }
    };

    explicit LocalDatabase(QString folder);

    // Runs on the opening thread of a database opened in the background, so it and what it
    // calls never wait for that thread.
    void load();
    // Creates the folder and takes the lock file; fails when another process holds it.
    void takeLock();
    // Repairs and reads the file of a locked folder.
    void readFile();
    // Builds what `read` needs, as its first run would.
    void prepare(const DbPreparedRead& read) const;
    // Whether reads of `name` need not wait for the reads prepared after the opening (the
    // opening has ended).
    bool builtAtOpening(std::string_view name) const;
    // Each read waits here first: until the opening has ended, and for the opening thread to
    // end unless builtAtOpening(name).
    void waitUntilReadable(std::string_view name) const;
    // Reads the lines of `text`, the whole file being opened.
    void readLines(std::string_view text);
    // A record line (its value's text) or a deletion line (nothing) of the file being opened.
    void applyLine(std::string_view store, qint64 key, std::optional<std::string_view> value);
    qint64 heldRecordCount() const;
    void keepDamagedCopy(const QString& reason);
    void finishOpening();

    // Removes the records of `name` under the keys `first` to `last` (`count` of them) by a
    // compaction that leaves them out, where their deletion lines would make one due at once;
    // false, with nothing changed, where it is not due or fails.
    bool removeByCompaction(std::string_view name, qint64 first, qint64 last, qint64 count);
    void commit(std::vector<Change> changes);
    void applyChange(Change& change);
    void appendToFile(std::string_view text, bool syncToDisk);
    void compactWhenNeeded();
    // Rewrites the file with the live records, those of `leftOut` (when given) left out.
    void compact(std::optional<std::string_view> leftOut = std::nullopt);
    // After a compaction failed: no new attempt before the file has grown by a fifth.
    void postponeCompaction(const LocalDatabaseError& error);
    bool needsCompaction() const;
    // Whether a compaction is due when the file has `lines` lines, `obsolete` of them obsolete.
    bool compactionDue(qint64 lines, qint64 obsolete) const;

    // What a download's mark holds: the collection, the keys its records took (runs, ascending)
    // and whether its end has begun with the download whole.
    struct DownloadMark {
        std::string collection;
        std::vector<std::pair<qint64, qint64>> keys;
        bool whole = false;

        static std::optional<DownloadMark> of(std::string_view text);
        Json value() const;
        // The keys whose records the end removes.
        std::vector<std::pair<qint64, qint64>> removedKeys() const;
    };
    // The changes that add `values` to the collection under fresh keys, from `first` on.
    struct Additions {
        qint64 first = 0;
        std::vector<Change> changes;
    };
    Additions additions(std::string_view name, std::vector<Json> values);
    Additions additions(std::string_view name, std::vector<json::WrittenObject> values);
    DownloadMark downloadMark(qint64 mark) const;
    // The change that stores `mark` under its key.
    static Change markChange(qint64 key, const DownloadMark& mark);
    // The addition of `changes` (records of the mark's collection, keys from `first`) with the
    // mark noting them, in one write.
    qint64 commitDownloaded(qint64 mark, qint64 first, std::vector<Change> changes);
    // At the opening: ends each download a stop interrupted, as its mark says; whether it
    // changed anything.
    bool finishInterruptedDownloads();

    // The first of `count` new keys of the collection; fails when no such keys are left.
    qint64 nextKeys(std::string_view name, qint64 count) const;
    const Collection* collectionOrNull(std::string_view name) const;
    Collection& collectionFor(std::string_view name);

    static MemberIndex& indexOf(
        Collection& collection, const std::string& member, const std::string& element);
    static void addToIndexes(Collection& collection, qint64 key, const DbValue& value);
    static void removeFromIndexes(Collection& collection, qint64 key, const DbValue& value);
    // The same for the records `removed`, every one the collection held under the keys `first`
    // to `last`.
    static void removeFromIndexes(Collection& collection, qint64 first, qint64 last,
        const std::vector<DbRecordMap::Entry>& removed);
    // What a look-up proves of the keys it lists: `all`, that the filter it is the look-up of
    // holds for each; `part`, that the filter `part` of that allOf holds for each; `rows`, that
    // it lists the records' rows of the collection's search index rather than their keys.
    struct Proof {
        bool all = false;
        std::optional<size_t> part;
        bool rows = false;
    };
    // The keys (or rows, as `proof` tells), ascending, of the only records that `lookup` may
    // hold for; none when the index cannot narrow them. Long lists are made in lists kept by
    // `rooms`, to be given back.
    static std::optional<std::vector<qint64>> candidates(
        Collection& collection, const DbLookup& lookup, DbSlicerRooms& rooms, Proof& proof);
    // Calls `visit(key, value, row)` for the records that `filter` (none: every record) holds
    // for, in ascending key order, while it returns true; `value` reads the record's text
    // (`value.text()`). A text search keeps copies of the members its filter tests and `orders`
    // sort by (search_index.h); `row` is where a record's copies are.
    template <class Visit>
    void forEachMatch(std::string_view name, const DbFilter* filter, Visit visit,
        const std::vector<DbSortOrder>& orders = {}) const;
    // Keeps what a text search, or a scan of many records, with `filter` (if any) and `orders`
    // reads of every record.
    static void keepForSearch(
        Collection& collection, const DbFilter* filter, const std::vector<DbSortOrder>& orders);
    // Gives `slicer` the records that `finder`'s filter selects, in ascending key order; once
    // `enough` are found the rest are not looked at (-1: all of them).
    void collectMatches(
        std::string_view name, const DbFinder& finder, qint64 enough, DbSlicer& slicer) const;

    // Appends the line of a record (with the text of its value) or of a deletion (without) to
    // `out`; returns where in `out` the value's text begins (0 for a deletion). `storePart`
    // names the record's collection as storePartOf writes it.
    static size_t appendLine(std::string& out, std::string_view storePart, qint64 key,
        const std::string_view* valueText);
    // The part of a line that names its collection: ,"store":"name" (nothing for the default
    // collection, which has no name).
    static std::string storePartOf(const std::string& collection);
    static QByteArray metaLine();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    // The texts of the records.
    DbTexts m_texts;
    // Appends.
    QFile m_file;
    // The lines of a write or a drop being written; kept to spare fresh memory per write.
    std::string m_lines;
    // Mutable: reads build a collection's indexes on first use.
    mutable std::map<std::string, Collection, std::less<>> m_collections;
    // Where finds collect their matches (prepared with the reads prepared at the opening).
    mutable DbSlicerRooms m_slicerRooms;
    std::set<std::string, std::less<>> m_syncedCollections;
    qint64 m_lineCount = 0;
    qint64 m_obsoleteCount = 0;
    qint64 m_readingNs = 0;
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

    // A database opened in the background: the thread that opens it, joined by the first call
    // that needs all it does, and what made the opening fail. m_prepared finishes when the
    // thread ends; m_later names the collections whose reads it prepares after the opening.
    QFuture<void> m_opened;
    QFuture<void> m_prepared;
    std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
    std::set<std::string, std::less<>> m_later;
    mutable std::thread m_opening;
    std::exception_ptr m_openFailure;
    std::optional<QString> m_damagedCopy;
};
