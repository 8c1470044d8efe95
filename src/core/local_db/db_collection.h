#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/local_db/local_database.h"

// A named collection of the local database. Cheap to copy; the database must outlive it.
// Every operation is a task: reads complete at once from memory, and each write has reached
// the file (or failed with LocalDatabaseError) when its task completes. Writes are applied in
// the order in which they are started.
class DbCollection {
public:
    DbCollection(LocalDatabase& database, std::string name);

    const std::string& name() const { return m_name; }

    QCoro::Task<qint64> add(Json value);
    // Adds every value in one transaction (all or none); gives the first key.
    QCoro::Task<qint64> addAll(std::vector<Json> values);
    // As addAll, for values their records wrote as text (record_members.h).
    QCoro::Task<qint64> addAll(std::vector<json::WrittenObject> values);
    QCoro::Task<qint64> update(Json value, DbFilter filter);
    QCoro::Task<qint64> remove(DbFilter filter);
    // The one record stored under `key`; 0 when there is none.
    QCoro::Task<qint64> updateKey(qint64 key, Json value);
    QCoro::Task<qint64> removeKey(qint64 key);
    // The records under the keys `first` to `last`, in one write; gives how many.
    QCoro::Task<qint64> removeKeyRange(qint64 first, qint64 last);
    QCoro::Task<void> drop();
    // A download replacing the collection's copy (LocalDatabase::beginDownload): its mark, its
    // records added, its end.
    QCoro::Task<qint64> beginDownload();
    QCoro::Task<qint64> addAllDownloaded(qint64 mark, std::vector<Json> values);
    QCoro::Task<qint64> addAllDownloaded(qint64 mark, std::vector<json::WrittenObject> values);
    QCoro::Task<void> endDownload(qint64 mark, bool whole);

    QCoro::Task<std::vector<DbRecord>> find(DbFinder finder = {});
    // The finder's slice and the count of every record its filter selects.
    QCoro::Task<DbPage> findPage(DbFinder finder);
    QCoro::Task<std::optional<DbRecord>> findFirst(std::optional<DbFilter> filter = {});
    QCoro::Task<qint64> count(std::optional<DbFilter> filter = {});

private:
    LocalDatabase* m_database;
    std::string m_name;
};
