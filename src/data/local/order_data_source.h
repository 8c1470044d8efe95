#pragma once

#include "data/local/local_data_source.h"
#include "domain/entities/order.h"

// The "orders" collection: orders saved on the terminal while the back end was out of reach,
// found by "uuid". Also: insert, update, remove and deleteAll.
class OrderDataSource : public RecordDataSource<Order> {
public:
    explicit OrderDataSource(LocalDatabaseClient& client)
        : RecordDataSource(client, "orders", "uuid")
    { }

    // The first order in key order with this uuid, or nullptr.
    QCoro::Task<std::shared_ptr<Order>> getByUUID(QString uuid);
    // Adds the order when no stored order has its uuid (gives the new key), else merges it into
    // the stored ones (gives how many).
    QCoro::Task<qint64> insertOrUpdate(const Order& order)
    {
        return insertOrUpdateOrder(order.toJson());
    }
    // The orders the back end does not fully know yet (no id, or a payment without id) that
    // pass every filter: the 50 most recent by "created_at".
    QCoro::Task<std::vector<std::shared_ptr<Order>>> getTempOrdersFromDb(
        std::vector<DbFilter> filters = {});
    // The orders that pass every filter: the 50 most recent by "created_at".
    QCoro::Task<std::vector<std::shared_ptr<Order>>> getAllSortedByFilter(
        std::vector<DbFilter> filters);

private:
    QCoro::Task<qint64> insertOrUpdateOrder(Json value);
};
