#pragma once

#include "data/local/local_data_source.h"
#include "domain/entities/order.h"

// The "orders" collection: orders saved on the terminal while the back end was out of reach,
// found by "uuid". Also: insert, update, remove and deleteAll.
class OrderDataSource : public RecordDataSource<Order> {
public:
    // Sales and payments kept here exist nowhere else: each write reaches the disk before it
    // is reported stored.
    explicit OrderDataSource(LocalDatabaseClient& client)
        : RecordDataSource(client, "orders", "uuid")
    {
        client.database().syncWritesOf("orders");
    }

    // The first order in key order with this uuid, or nullptr.
    QCoro::Task<std::shared_ptr<Order>> getByUUID(QString uuid);
    // Adds the order when no stored order has its uuid (gives the new key), else merges it into
    // the stored ones (gives how many).
    QCoro::Task<qint64> insertOrUpdate(const Order& order)
    {
        return insertOrUpdateOrder(order.toJson());
    }
    // Removes the order stored under `expected`'s uuid only while it still reads exactly as
    // `expected` (an order's JSON as read earlier); gives how many were removed (0 or 1).
    QCoro::Task<qint64> removeUnchanged(const Json& expected);
    // The orders the back end does not fully know yet (no id, or a payment without id) that
    // pass every filter: the 50 most recent by "created_at".
    QCoro::Task<std::vector<std::shared_ptr<Order>>> getTempOrdersFromDb(
        std::vector<DbFilter> filters = {});
    // The orders that pass every filter: the 50 most recent by "created_at".
    QCoro::Task<std::vector<std::shared_ptr<Order>>> getAllSortedByFilter(
        std::vector<DbFilter> filters);

    // The reads of getTempOrdersFromDb and getAllSortedByFilter.
    static DbFilter tempOrderFilter();
    static DbFinder sortedFinder(std::vector<DbFilter> filters);

private:
    QCoro::Task<qint64> insertOrUpdateOrder(Json value);
};
