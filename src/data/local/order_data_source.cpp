/*
 * Orders are stored by uuid. The reads look up one order, merge an order in without comparing
 * "updated_at", remove an order only while it still matches a known copy, and list the 50 newest
 * orders. Those lists can be limited to orders the back end has not fully received.
 */
#include "data/local/order_data_source.h"

#include <algorithm>

QCoro::Task<std::shared_ptr<Order>> OrderDataSource::getByUUID(QString uuid)
{
    const DbFilter byUuid = DbFilter::equals("uuid", json::toStd(uuid));
    const auto stored = co_await m_collection.findFirst(byUuid);
    co_return stored ? std::make_shared<Order>(Order::fromJson(stored->value)) : nullptr;
}

QCoro::Task<qint64> OrderDataSource::removeUnchanged(const Json& expected)
{
    const Json uuid = expected.value("uuid", Json());
    // Without a string uuid nothing is removed. An equality test on null would otherwise reach
    // every order that has no uuid.
    if (!uuid.is_string())
        co_return 0;
    // The JSON is copied once into shared ownership, so each copy of the filter shares it instead
    // of copying the order.
    auto unchanged = std::make_shared<const Json>(expected);
    DbFilter match = DbFilter::allOf(
        {DbFilter::equals("uuid", uuid), DbFilter::custom([unchanged](const Json& value) {
             // The stored order goes through Order and back before the comparison, so both sides
             // are in written form. Any change since `expected` was read keeps the order stored.
             return Order::fromJson(value).toJson() == *unchanged;
         })});
    co_return co_await m_collection.remove(std::move(match));
}

QCoro::Task<qint64> OrderDataSource::insertOrUpdateOrder(Json value)
{
    DbFilter match = matchOf(value);
    const auto existing = co_await m_collection.findFirst(match);
    // An existing match is always overwritten, whatever its "updated_at", and the count is
    // returned. Otherwise the new key is returned.
    if (existing)
        co_return co_await m_collection.update(std::move(value), std::move(match));
    co_return co_await m_collection.add(std::move(value));
}

QCoro::Task<std::vector<std::shared_ptr<Order>>> OrderDataSource::getTempOrdersFromDb(
    std::vector<DbFilter> filters)
{
    // The temp-order test is placed first. allFilters still requires every filter in the list to
    // hold.
    filters.insert(filters.begin(), tempOrderFilter());
    return getAllSortedByFilter(std::move(filters));
}

QCoro::Task<std::vector<std::shared_ptr<Order>>> OrderDataSource::getAllSortedByFilter(
    std::vector<DbFilter> filters)
{
    return read(sortedFinder(std::move(filters)));
}

DbFilter OrderDataSource::tempOrderFilter()
{
    // Not sent, or some payment has no server id yet; both are indexed.
    return DbFilter::anyOf({DbFilter::isNull("id"), DbFilter::anyElementIsNull("payments", "id")});
}

DbFinder OrderDataSource::sortedFinder(std::vector<DbFilter> filters)
{
    return DbFinder(allFilters(std::move(filters)), {DbSortOrder::descending("created_at")}, 0, 50);
}
