#pragma once

#include <optional>
#include <utility>

#include "domain/entities/order.h"
#include "domain/repositories/order_repository.h"

// The rows of an order list as the sale's saved orders and the order list both build them: the
// unsent orders first, then the back end's rows, the sums added up over all of them.
namespace orderRows {

inline OrderList of(const std::optional<OrdersResponse>& response)
{
    return response && response->data ? *response->data : OrderList {};
}

inline void fill(OrdersResponse& response, OrderList rows)
{
    response.data = std::move(rows);
    response.calculateTotal();
}

// What a list shows when the back end's page failed: the unsent orders alone.
inline OrdersResponse unsentOnly(OrderList unsent)
{
    OrdersResponse response;
    response.meta = Meta {};
    response.meta->total = qint64(unsent.size());
    fill(response, std::move(unsent));
    return response;
}

} // namespace orderRows
