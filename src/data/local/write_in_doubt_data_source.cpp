#include "data/local/write_in_doubt_data_source.h"

QCoro::Task<void> WriteInDoubtDataSource::keep(WriteInDoubt record)
{
    Json value = record.toJson();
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
    co_await m_collection.remove(std::move(byUuid));
}

QCoro::Task<std::vector<std::shared_ptr<WriteInDoubt>>> WriteInDoubtDataSource::all()
{
    return read(DbFinder());
}
