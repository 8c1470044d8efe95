#pragma once

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "domain/entities/order.h"
#include "domain/entities/write_in_doubt.h"
#include "domain/params/form_params.h"
#include "domain/params/list_params.h"

using OrderList = std::vector<std::shared_ptr<Order>>;
using WritesInDoubt = std::vector<std::shared_ptr<WriteInDoubt>>;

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
    // A sale whose outcome stays unknown (its answer never came, or the session ended before a
    // store that does not sell offline could take it) is kept as a write in doubt.
    virtual QCoro::Task<Order> insert(Order order) = 0;
    virtual QCoro::Task<bool> remove(Order order) = 0;
    // Takes a payment. For an order only this terminal has, or without a connection, the
    // payment is added to the payment's order object in place and the order stored here.
    // A payment on a back-end order whose outcome stays unknown is kept as a write in doubt.
    virtual QCoro::Task<Payment> addPayment(Payment payment) = 0;
    virtual QCoro::Task<Order> cookingUpdate(CookingUpdateFormData form) = 0;
    // Sends the stored orders (at most 50, newest first) and forgets those the back end took.
    virtual QCoro::Task<SendTempOrdersResponse> sendTempOrdersToApi() = 0;
    // The sales and payments kept because their outcome is unknown, oldest first.
    virtual QCoro::Task<WritesInDoubt> getWritesInDoubt() = 0;
    // A later payment kept in doubt whose order's copy on the back end was looked at to the end
    // without showing it: its record says so, so a restart takes the order's next payment as
    // this one sent again. The payment carries the order it was taken on.
    virtual QCoro::Task<bool> keepPaymentNotFound(Payment payment) = 0;
    // Forgets the write kept under the uuid: its outcome is known, or the cashier settled it.
    virtual QCoro::Task<bool> forgetWriteInDoubt(QString uuid) = 0;
};
