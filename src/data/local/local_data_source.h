#pragma once

// The shared shape of the local data sources: each reads and writes one collection of the local
// database, records going in as their toJson object and coming out through fromJson.

#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/local_db/local_database_client.h"

// What insertOrUpdate did: added the record, found it unchanged, or merged it in.
enum class InsertOrUpdateResult { Insert, NoAction, Update };

// "insert", "no-action" or "update".
QString toText(InsertOrUpdateResult result);

// Holds every filter of the list; an empty list holds for every record.
DbFilter allFilters(std::vector<DbFilter> filters);

class LocalDataSource {
public:
    LocalDataSource(LocalDatabaseClient& client, std::string collection);
    virtual ~LocalDataSource() = default;

    LocalDataSource(const LocalDataSource&) = delete;
    LocalDataSource& operator=(const LocalDataSource&) = delete;

    // Drops the whole collection; completes when the deletions are written.
    QCoro::Task<void> deleteAll() { return m_collection.drop(); }
    // The records stored under the keys `first` to `last`, in one write.
    QCoro::Task<qint64> removeKeyRange(qint64 first, qint64 last)
    {
        return m_collection.removeKeyRange(first, last);
    }
    // A download that replaces the whole collection (LocalDatabase::beginDownload): whatever
    // stops it, the collection keeps its copy from before or the downloaded one, whole.
    QCoro::Task<qint64> beginDownload() { return m_collection.beginDownload(); }
    // Ends it: `whole`, the copy from before it goes; otherwise what it stored goes.
    QCoro::Task<void> endDownload(qint64 mark, bool whole)
    {
        return m_collection.endDownload(mark, whole);
    }
    // How many records the collection holds.
    QCoro::Task<qint64> count() { return m_collection.count(); }
    // Every record the filter selects, as stored.
    QCoro::Task<std::vector<DbRecord>> findStored(DbFilter filter)
    {
        return m_collection.find(DbFinder(std::move(filter)));
    }

protected:
    DbCollection m_collection;
    LocalDatabaseClient& m_client;
};

// A data source whose records are found by one identity member ("id" or "uuid"). The match of a
// record is every stored record whose identity equals the record's; an absent identity matches
// the stored records where it is absent or null.
template <class Record> class RecordDataSource : public LocalDataSource {
public:
    // Adds the record as a new one, without looking for an existing copy; gives its key.
    QCoro::Task<qint64> insert(const Record& record) { return m_collection.add(record.toJson()); }
    // Adds the record written as its text (json::writtenObject) as a new one; gives its key.
    QCoro::Task<qint64> insert(json::WrittenObject text)
    {
        std::vector<json::WrittenObject> one;
        one.push_back(std::move(text));
        return insertAll(std::move(one));
    }
    // Adds every record as a new one in one write, all or none.
    QCoro::Task<qint64> insertAll(const std::vector<std::shared_ptr<Record>>& records)
    {
        if constexpr (requires(const Record& record, json::TextMembers& out) {
                          record.writeMembers(out);
                      }) {
            // Records stored in bulk write their text straight, without building their values.
            return insertAll(json::writtenObjects(records));
        } else {
            std::vector<Json> values;
            values.reserve(records.size());
            for (const auto& record : records)
                values.push_back(record->toJson());
            return m_collection.addAll(std::move(values));
        }
    }
    // As insertAll, for records written as their texts.
    QCoro::Task<qint64> insertAll(std::vector<json::WrittenObject> texts)
    {
        return m_collection.addAll(std::move(texts));
    }
    // As insertAll, for the records of the download `mark` (beginDownload).
    QCoro::Task<qint64> insertAllDownloaded(
        qint64 mark, const std::vector<std::shared_ptr<Record>>& records)
    {
        if constexpr (requires(const Record& record, json::TextMembers& out) {
                          record.writeMembers(out);
                      }) {
            return insertAllDownloaded(mark, json::writtenObjects(records));
        } else {
            std::vector<Json> values;
            values.reserve(records.size());
            for (const auto& record : records)
                values.push_back(record->toJson());
            return m_collection.addAllDownloaded(mark, std::move(values));
        }
    }
    QCoro::Task<qint64> insertAllDownloaded(qint64 mark, std::vector<json::WrittenObject> texts)
    {
        return m_collection.addAllDownloaded(mark, std::move(texts));
    }
    // Merges the record into its matches; gives how many.
    QCoro::Task<qint64> update(const Record& record)
    {
        Json value = record.toJson();
        DbFilter match = matchOf(value);
        return m_collection.update(std::move(value), std::move(match));
    }
    // Writes why the back end refused the record into its stored matches and changes nothing
    // else of them (the person may have changed one since it was sent); gives how many.
    QCoro::Task<qint64> keepRefusal(const Record& refused, const QString& reason)
    {
        Json note = Json::object();
        note["sync_error"] = json::write(reason);
        return m_collection.update(std::move(note), matchOf(refused.toJson()));
    }
    // Deletes the record's matches; gives how many.
    QCoro::Task<qint64> remove(const Record& record)
    {
        return m_collection.remove(matchOf(record.toJson()));
    }

protected:
    RecordDataSource(LocalDatabaseClient& client, std::string collection, std::string identity)
        : LocalDataSource(client, std::move(collection)), m_identity(std::move(identity))
    { }

    DbFilter matchOf(const Json& value) const
    {
        const auto it = value.find(m_identity);
        return DbFilter::equals(m_identity, it == value.end() ? Json() : *it);
    }

    // Adds the record unless its first match in key order carries the same "updated_at", in
    // which case nothing is written.
    QCoro::Task<InsertOrUpdateResult> insertOrUpdateJson(Json value)
    {
        DbFilter match = matchOf(value);
        const std::optional<DbRecord> stored = co_await m_collection.findFirst(match);
        if (!stored) {
            co_await m_collection.add(std::move(value));
            co_return InsertOrUpdateResult::Insert;
        }
        // Both sides in their written form: customers write their dates for display, so the
        // stored text and the incoming text only compare equal once both are written.
        const Json storedForm = Record::fromJson(stored->value).toJson();
        if (updatedAtOf(storedForm) == updatedAtOf(value))
            co_return InsertOrUpdateResult::NoAction;
        co_await m_collection.update(std::move(value), std::move(match));
        co_return InsertOrUpdateResult::Update;
    }

    static Json updatedAtOf(const Json& value)
    {
        const auto it = value.find("updated_at");
        return it == value.end() ? Json() : *it;
    }

    // The records the finder selects, each read with fromJson.
    QCoro::Task<std::vector<std::shared_ptr<Record>>> read(DbFinder finder)
    {
        const auto found = co_await m_collection.find(std::move(finder));
        co_return recordsOf(found);
    }

    static std::vector<std::shared_ptr<Record>> recordsOf(const std::vector<DbRecord>& stored)
    {
        std::vector<std::shared_ptr<Record>> records;
        records.reserve(stored.size());
        for (const DbRecord& one : stored)
            records.push_back(std::make_shared<Record>(Record::fromJson(one.value)));
        return records;
    }

    std::string m_identity;
};
