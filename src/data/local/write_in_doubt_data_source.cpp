/*
 * Keeps sales and payments whose outcome is unknown, one per uuid. keep writes a record in place
 * of its stored copy, and holds, find and forget look one up or delete it by uuid. allStored and
 * replace let a caller walk the raw records and rewrite any of them by key.
 */
#include "data/local/write_in_doubt_data_source.h"

#include <exception>

QCoro::Task<void> WriteInDoubtDataSource::keep(WriteInDoubt record)
{
    Json value = record.toJson();
    // matchOf matches on the record's uuid. Only the first match in key order is rewritten,
    // through its key.
    const std::optional<DbRecord> stored = co_await m_collection.findFirst(matchOf(value));
    if (stored)
        co_await m_collection.updateKey(stored->key, std::move(value));
    else
        co_await m_collection.add(std::move(value));
}

QCoro::Task<bool> WriteInDoubtDataSource::holds(QString uuid)
{
    DbFilter byUuid = DbFilter::equals("uuid", json::toStd(uuid));
    const std::optional<DbRecord> stored = co_await m_collection.findFirst(std::move(byUuid));
    co_return stored.has_value();
}

QCoro::Task<void> WriteInDoubtDataSource::forget(QString uuid)
{
    DbFilter byUuid = DbFilter::equals("uuid", json::toStd(uuid));
    // Every record with this uuid is removed, not just the first.
    co_await m_collection.remove(std::move(byUuid));
}

QCoro::Task<std::shared_ptr<WriteInDoubt>> WriteInDoubtDataSource::find(QString uuid)
{
    DbFilter byUuid = DbFilter::equals("uuid", json::toStd(uuid));
    const std::optional<DbRecord> stored = co_await m_collection.findFirst(std::move(byUuid));
    // An unreadable record gives null, just as a missing one does.
    co_return stored ? readWriteInDoubt(stored->value) : nullptr;
}

QCoro::Task<std::vector<DbRecord>> WriteInDoubtDataSource::allStored()
{
    return m_collection.find(DbFinder());
}

QCoro::Task<void> WriteInDoubtDataSource::replace(qint64 key, Json value)
{
    co_await m_collection.updateKey(key, std::move(value));
}

std::shared_ptr<WriteInDoubt> readWriteInDoubt(const Json& stored)
{
    try {
        return std::make_shared<WriteInDoubt>(WriteInDoubt::fromJson(stored));
    } catch (const std::exception&) {
        return nullptr;
    }
}
