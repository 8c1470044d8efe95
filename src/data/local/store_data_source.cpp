/*
 * Reads the stores collection into a response, and adds stores stamped with the local time instead
 * of the back end's times.
 */
#include "data/local/store_data_source.h"

#include <QDateTime>

#include "utils/helpers.h"

QCoro::Task<StoresResponse> StoreDataSource::getStoresFromDb()
{
    std::vector<std::shared_ptr<StoreModel>> stores;
    const auto found = co_await m_collection.find();
    for (const DbRecord& stored : found)
        stores.push_back(std::make_shared<StoreModel>(StoreModel::fromJson(stored.value)));
    StoresResponse response;
    if (!stores.empty())
        response.data = std::move(stores);
    co_return response;
}

QCoro::Task<qint64> StoreDataSource::insert(const StoreModel& store)
{
    Json value = store.toJson();
    // Each stamp reads the clock separately, so the two values can differ if a second passes
    // between the calls.
    value["created_at"] = json::write(helpers::getFormattedDateTime(QDateTime::currentDateTime()));
    value["updated_at"] = json::write(helpers::getFormattedDateTime(QDateTime::currentDateTime()));
    return m_collection.add(std::move(value));
}
