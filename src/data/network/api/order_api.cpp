#include "data/network/api/order_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<OrdersResponse> OrderApi::getOrders(GetOrdersParams params)
{
    const ApiResponse r
        = co_await m_client.get(m_client.url(QStringLiteral("/orders")), params.toQuery());
    co_return apiAnswer::whole<OrdersResponse>(r);
}

QCoro::Task<Order> OrderApi::insert(Order order)
{
    const ApiResponse r
        = co_await m_client.post(m_client.url(QStringLiteral("/orders")), order.toJson());
    co_return apiAnswer::data<Order>(r);
}

QCoro::Task<Payment> OrderApi::addPayment(Payment payment)
{
    const ApiResponse r = co_await m_client.post(
        m_client.url(Endpoints::payments(payment.orderId)), payment.toJson());
    co_return apiAnswer::data<Payment>(r);
}

QCoro::Task<Order> OrderApi::cookingUpdate(CookingUpdateFormData form)
{
    const ApiResponse r = co_await m_client.post(
        m_client.url(Endpoints::cookingUpdate(form.orderId)), form.toJson());
    co_return apiAnswer::dataOrEmpty<Order>(r);
}

QCoro::Task<bool> OrderApi::remove(Order order)
{
    co_await m_client.deleteRequest(m_client.url(Endpoints::deleteOrder(order.id)));
    co_return true;
}

QCoro::Task<SendTempOrdersResponse> OrderApi::sendTempOrders(std::vector<Order> orders)
{
    Json list = Json::array();
    for (const Order& order : orders)
        list.push_back(order.toJson());
    Json body = Json::object();
    body["data"] = std::move(list);
    const ApiResponse r
        = co_await m_client.post(m_client.url(QStringLiteral("/orders/send-temp")), body);
    co_return apiAnswer::whole<SendTempOrdersResponse>(r);
}
