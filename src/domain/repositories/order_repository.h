#pragma once

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "domain/entities/order.h"
#include "domain/params/form_params.h"
#include "domain/params/list_params.h"

using OrderList = std::vector<std::shared_ptr<Order>>;

// Orders and payments on the back end, and the orders kept on this terminal until the back end
// has them.
class OrderRepository {
public:
    virtual ~OrderRepository() = default;

    virtual QCoro::Task<OrdersResponse> getOrders(GetOrdersParams params) = 0;
    // The stored orders the back end does not fully have yet, with the params' status; at most
    // 50, newest first.
    virtual QCoro::Task<OrderList> getLocalTempOrders(GetOrdersParams params) = 0;
    // Saves the order on the back end. Without a connection, an order that allows offline use
    // and is new to the back end is stored here instead and comes back recomputed.
    virtual QCoro::Task<Order> insert(Order order) = 0;
    virtual QCoro::Task<bool> remove(Order order) = 0;
    // Takes a payment. For an order only this terminal has, or without a connection, the
    // payment is added to the payment's order object in place and the order stored here.
    virtual QCoro::Task<Payment> addPayment(Payment payment) = 0;
    virtual QCoro::Task<Order> cookingUpdate(CookingUpdateFormData form) = 0;
    // Sends the stored orders (at most 50, newest first) and forgets those the back end took.
    virtual QCoro::Task<SendTempOrdersResponse> sendTempOrdersToApi() = 0;
};
