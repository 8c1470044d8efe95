// Downloads that replace a collection's copy: their marks, written with their records, and what
// an opening does with the marks of downloads a stop interrupted.
#include "core/local_db/local_database.h"

#include <QDebug>

#include "core/local_db/local_database_parts.h"

// Parses a mark's text. A missing or mistyped member, or a run whose first key exceeds its last,
// gives no mark rather than an error, and "whole" is false when absent. For example
// {"collection":"items","keys":[[1,3],[7,7]]} gives the runs 1–3 and 7–7, not whole.
std::optional<LocalDatabase::DownloadMark> LocalDatabase::DownloadMark::of(std::string_view text)
{
    try {
        const Json value = dbValueOf(text);
        DownloadMark mark;
        mark.collection = value.at("collection").get<std::string>();
        mark.whole = value.value("whole", false);
        for (const Json& run : value.at("keys")) {
            const qint64 first = run.at(0).get<qint64>();
            const qint64 last = run.at(1).get<qint64>();
            if (first > last)
                return std::nullopt;
            mark.keys.emplace_back(first, last);
        }
        return mark;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Json LocalDatabase::DownloadMark::value() const
{
    Json runs = Json::array();
    for (const auto& [first, last] : keys)
        runs.push_back(Json::array({first, last}));
    // Written in the shape that of() reads back, with each run as a two-element array.
    return Json {{"collection", collection}, {"keys", std::move(runs)}, {"whole", whole}};
}

std::vector<std::pair<qint64, qint64>> LocalDatabase::DownloadMark::removedKeys() const
{
    // Not whole: the download is given up, so the runs it wrote are what goes.
    if (!whole)
        return keys;
    // The copy from before the download: every key below its first, or every key when it
    // stored nothing.
    if (keys.empty())
        return {{0, local_database_parts::largestKey}};
    // With a first run starting at 100, the old copy is keys 0 to 99; a first key of 1 or less
    // leaves nothing below it.
    if (keys.front().first <= 1)
        return {};
    return {{0, keys.front().first - 1}};
}

LocalDatabase::DownloadMark LocalDatabase::downloadMark(qint64 mark) const
{
    const Collection* marks = collectionOrNull(downloadMarks);
    // This default iterator appears only when there is no marks collection, and then it is never
    // compared.
    const auto held = marks ? marks->records.find(mark) : DbRecordMap::const_iterator();
    std::optional<DownloadMark> found;
    if (marks && held != marks->records.end())
        found = DownloadMark::of(held->second);
    // A missing marks collection, a missing key and an unreadable mark all fail the same way, as
    // Unwritable.
    if (!found)
        local_database_parts::fail(LocalDatabaseError::Kind::Unwritable,
            QStringLiteral("The local database %1 holds no download %2").arg(filePath()).arg(mark));
    return *found;
}

LocalDatabase::Change LocalDatabase::markChange(qint64 key, const DownloadMark& mark)
{
    return {std::string(downloadMarks), key, mark.value()};
}

qint64 LocalDatabase::beginDownload(std::string_view collection)
{
    waitUntilOpen();
    DownloadMark mark;
    mark.collection = std::string(collection);
    const qint64 key = nextKeys(downloadMarks, 1);
    std::vector<Change> changes;
    changes.push_back(markChange(key, mark));
    // The empty mark reaches the file before any record, so a stop right after it finds a download
    // with no runs.
    commit(std::move(changes));
    return key;
}

qint64 LocalDatabase::commitDownloaded(qint64 mark, qint64 first, std::vector<Change> changes)
{
    // An empty batch commits nothing, not even the mark.
    if (changes.empty())
        return first;
    DownloadMark noted = downloadMark(mark);
    const qint64 last = first + qint64(changes.size()) - 1;
    // A batch that follows right after the last run extends it: a run of 1–100 and a batch of 50
    // from 101 give 1–150, while a batch from 200 adds the run 200–249.
    if (!noted.keys.empty() && noted.keys.back().second + 1 == first)
        noted.keys.back().second = last;
    else
        noted.keys.emplace_back(first, last);
    // The mark's line comes first: every record line that reaches the file is noted in it.
    std::vector<Change> written;
    written.reserve(changes.size() + 1);
    written.push_back(markChange(mark, noted));
    for (Change& change : changes)
        written.push_back(std::move(change));
    commit(std::move(written));
    return first;
}

qint64 LocalDatabase::addAllDownloaded(qint64 mark, std::vector<Json> values)
{
    waitUntilOpen();
    // The collection is the one the mark names, so callers pass only the mark.
    Additions added = additions(downloadMark(mark).collection, std::move(values));
    return commitDownloaded(mark, added.first, std::move(added.changes));
}

qint64 LocalDatabase::addAllDownloaded(qint64 mark, std::vector<json::WrittenObject> values)
{
    waitUntilOpen();
    Additions added = additions(downloadMark(mark).collection, std::move(values));
    return commitDownloaded(mark, added.first, std::move(added.changes));
}

void LocalDatabase::endDownload(qint64 mark, bool whole)
{
    waitUntilOpen();
    DownloadMark ending = downloadMark(mark);
    if (whole) {
        // Noted before the copy from before it goes: a stop in between finds the download
        // whole and removes that copy.
        ending.whole = true;
        std::vector<Change> changes;
        changes.push_back(markChange(mark, ending));
        commit(std::move(changes));
        try {
            // A whole download that stored nothing: the collection is dropped rather than cleared
            // range by range.
            if (ending.keys.empty())
                drop(ending.collection);
            else
                for (const auto& [first, last] : ending.removedKeys())
                    removeKeyRange(ending.collection, first, last);
        } catch (const LocalDatabaseError&) {
            // The copy from before stays: so does the download, until the caller takes it back.
            ending.whole = false;
            // The mark goes back to not whole, so an opening after a stop keeps the old copy.
            // Should that commit fail too, it is only logged and the first error is rethrown.
            std::vector<Change> undo;
            undo.push_back(markChange(mark, ending));
            try {
                commit(std::move(undo));
            } catch (const LocalDatabaseError& error) {
                qWarning().noquote() << error.what();
            }
            throw;
        }
    } else {
        // Not whole: only the runs the download wrote are removed, and the old copy stays.
        for (const auto& [first, last] : ending.removedKeys())
            removeKeyRange(ending.collection, first, last);
    }
    // The records are as the end leaves them: a mark left behind only repeats that at the next
    // opening.
    try {
        removeKey(downloadMarks, mark);
    } catch (const LocalDatabaseError& error) {
        qWarning().noquote() << error.what();
    }
}

// Works on memory only, and no line is written here. Each readable mark's removedKeys are taken
// out of the collection it names, whether the download was whole or not. A mark naming a missing
// collection, or the marks collection itself, is skipped. Returns false only when there is no
// marks collection.
bool LocalDatabase::finishInterruptedDownloads()
{
    const auto marks = m_collections.find(std::string_view(downloadMarks));
    if (marks == m_collections.end())
        return false;
    for (const auto& [key, text] : marks->second.records) {
        const std::optional<DownloadMark> mark = DownloadMark::of(text);
        if (!mark) {
            qWarning().noquote() << "Local database" << filePath()
                                 << "holds an unreadable download mark; dropped it";
            continue;
        }
        const auto it = m_collections.find(mark->collection);
        if (it == m_collections.end() || it == marks)
            continue;
        size_t removed = 0;
        for (const auto& [first, last] : mark->removedKeys())
            removed += it->second.records.take(first, last).size();
        qWarning().noquote() << "Local database" << filePath() << "- a download of"
                             << QString::fromStdString(mark->collection)
                             << "was stopped before its end:"
                             << (mark->whole ? "kept the downloaded copy and removed"
                                             : "kept the copy before it "
                                               "and removed")
                             << removed << "records";
    }
    // Every mark leaves memory here, the unreadable ones too.
    m_collections.erase(marks);
    return true;
}
