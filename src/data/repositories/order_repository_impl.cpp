#include "data/repositories/order_repository_impl.h"

#include <exception>

#include <QDateTime>
#include <QUuid>

#include "utils/api_error_util.h"
#include "utils/helpers.h"

namespace {

// Whether a later push would send the order: it is new to the back end, or carries a
// payment the back end does not have.
bool reachesThePush(const Order& order)
{
    return !order.id || order.hasUnsyncPayments();
}

// The payment as it is kept on this terminal: a fresh uuid, no server id, no note, taken now.
Payment localPaymentOf(const Payment& payment)
{
    Json value = Json::object();
    value["uuid"] = json::write(QUuid::createUuid().toString(QUuid::WithoutBraces));
    value["amount"] = json::write(payment.amount);
    value["order_id"] = json::write(payment.orderId);
    value["user_id"] = json::write(payment.userId);
    value["user"] = payment.user ? payment.user->toJson() : Json();
    value["payment_method_id"]
        = payment.paymentMethod ? json::write(payment.paymentMethod->id) : Json();
    value["payment_method"] = payment.paymentMethod ? payment.paymentMethod->toJson() : Json();
    value["created_at"]
        = json::write(helpers::getStandardFormattedDateTime(QDateTime::currentDateTime()));
    return Payment::fromJson(value);
}

} // namespace

QCoro::Task<OrdersResponse> OrderRepositoryImpl::getOrders(GetOrdersParams params)
{
    co_return co_await m_api.getOrders(std::move(params));
}

QCoro::Task<OrderList> OrderRepositoryImpl::getLocalTempOrders(GetOrdersParams params)
{
    std::vector<DbFilter> filters {DbFilter::equals("status", json::write(params.status))};
    co_return co_await m_dataSource.getTempOrdersFromDb(std::move(filters));
}

QCoro::Task<Order> OrderRepositoryImpl::insert(Order order)
{
    std::exception_ptr failure;
    try {
        Order copy = Order::fromJson(order.toJson());
        co_return co_await m_api.insert(std::move(copy));
    } catch (...) {
        failure = std::current_exception();
    }
    // Kept here only when the back end cannot be reached, the store sells offline, and a
    // later push will send the order; otherwise the cashier must see the failure.
    if (!ApiErrorUtil::isConnectionError(failure) || order.allowOfflineUsage != true
        || !reachesThePush(order))
        std::rethrow_exception(failure);
    Order copy = Order::fromJson(order.toJson());
    copy.calculate();
    // Awaited: a sale is reported saved only once it is stored.
    co_await m_dataSource.insertOrUpdate(copy);
    co_return copy;
}

QCoro::Task<bool> OrderRepositoryImpl::remove(Order order)
{
    co_return co_await m_api.remove(std::move(order));
}

QCoro::Task<Payment> OrderRepositoryImpl::addPayment(Payment payment)
{
    // An order that only this terminal has cannot take a payment on the back end.
    if (!payment.order || !payment.order->id)
        co_return co_await addPaymentLocally(std::move(payment));
    std::exception_ptr failure;
    try {
        co_return co_await m_api.addPayment(payment);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!ApiErrorUtil::isConnectionError(failure))
        std::rethrow_exception(failure);
    co_return co_await addPaymentLocally(std::move(payment));
}

QCoro::Task<Payment> OrderRepositoryImpl::addPaymentLocally(Payment payment)
{
    Payment local = localPaymentOf(payment);
    if (!payment.order)
        co_return local;
    // The caller's order object changes in place, so the screen holding it shows the payment;
    // only once it is stored, so a failed write leaves no payment on screen that is not kept.
    const std::shared_ptr<Order> order = payment.order;
    Order updated = *order;
    if (!updated.payments)
        updated.payments.emplace();
    updated.payments->push_back(std::make_shared<Payment>(Payment::fromJson(local.toJson())));
    updated.receivedAmount = updated.receivedAmount.value_or(0) + payment.amount.value_or(0);
    co_await m_dataSource.insertOrUpdate(updated);
    *order = std::move(updated);
    co_return local;
}

QCoro::Task<Order> OrderRepositoryImpl::cookingUpdate(CookingUpdateFormData form)
{
    co_return co_await m_api.cookingUpdate(std::move(form));
}

QCoro::Task<SendTempOrdersResponse> OrderRepositoryImpl::sendTempOrdersToApi()
{
    // One push at a time; the next one reads what this one left behind.
    const AsyncGate::Pass pass = co_await m_pushGate.enter();
    const OrderList stored = co_await m_dataSource.getTempOrdersFromDb();
    std::vector<Order> orders;
    for (const auto& order : stored) {
        if (reachesThePush(*order))
            orders.push_back(Order::fromJson(order->toJson()));
    }
    if (orders.empty())
        co_return SendTempOrdersResponse {};
    SendTempOrdersResponse answer = co_await m_api.sendTempOrders(std::move(orders));
    if (answer.successes) {
        for (const auto& accepted : *answer.successes) {
            // Matching an absent uuid would reach every stored order that lacks one.
            if (!accepted->uuid)
                continue;
            Order match;
            match.uuid = accepted->uuid;
            co_await m_dataSource.remove(match);
        }
    }
    co_return answer;
}
