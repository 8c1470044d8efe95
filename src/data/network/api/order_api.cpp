/*
 * Order and payment calls over ApiClient. Insert and addPayment pass the raw answer to ofChange
 * together with a reader lambda. cookingUpdate posts a form to a per-order address. sendTempOrders
 * builds its request by hand so it can add a store header. Remove does not read the answer.
 */
#include "data/network/api/order_api.h"

#include "data/network/api_answer.h"
#include "data/network/endpoints.h"

QCoro::Task<OrdersResponse> OrderApi::getOrders(GetOrdersParams params)
{
    const QString address = m_client.url(QStringLiteral("/orders"));
    const auto query = params.toQuery();
    const ApiResponse r = co_await m_client.get(address, query);
    co_return apiAnswer::whole<OrdersResponse>(r);
}

QCoro::Task<Order> OrderApi::insert(Order order)
{
    const QString address = m_client.url(QStringLiteral("/orders"));
    ApiBody body = order.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    // ofChange receives the answer and a reader, and the reader reads the order with data and
    // passes it through created.
    co_return apiAnswer::ofChange(
        r, [](const ApiResponse& a) { return apiAnswer::created(apiAnswer::data<Order>(a)); });
}

QCoro::Task<Payment> OrderApi::addPayment(Payment payment)
{
    // The payment's own order id, else the id of the order it was taken on.
    const std::optional<qint64> orderId
        = payment.orderId ? payment.orderId : (payment.order ? payment.order->id : std::nullopt);
    // Example: orderId unset with order->id 42 uses 42. If both are unset, payments receives
    // nullopt.
    const QString address = m_client.url(Endpoints::payments(orderId));
    ApiBody body = payment.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    co_return apiAnswer::ofChange(
        r, [](const ApiResponse& a) { return apiAnswer::data<Payment>(a); });
}

QCoro::Task<Order> OrderApi::cookingUpdate(CookingUpdateFormData form)
{
    const QString address = m_client.url(Endpoints::cookingUpdate(form.orderId));
    ApiBody body = form.toJson();
    const ApiResponse r = co_await m_client.post(address, std::move(body));
    // The answer is read with dataOrEmpty, without passing through created.
    co_return apiAnswer::dataOrEmpty<Order>(r);
}

QCoro::Task<bool> OrderApi::remove(Order order)
{
    const QString address = m_client.url(Endpoints::deleteOrder(order.id));
    // True is returned once the request completes; the answer is never examined.
    co_await m_client.deleteRequest(address);
    co_return true;
}

QCoro::Task<SendTempOrdersResponse> OrderApi::sendTempOrders(
    std::vector<Order> orders, std::optional<qint64> storeId)
{
    Json list = Json::array();
    for (const Order& order : orders)
        list.push_back(order.toJson());
    Json body = Json::object();
    body["data"] = std::move(list);
    // The method, the URL, an empty header list and the {"data": [...]} body, with the orders in
    // input order.
    ApiRequest request {
        "POST", QUrl(m_client.url(QStringLiteral("/orders/send-temp"))), {}, std::move(body)};
    // The header list starts empty, so a given storeId is always added here. Without one, no
    // X-Store-ID is set at this point.
    if (storeId)
        request.headers.putIfAbsent("X-Store-ID", QByteArray::number(*storeId));
    const ApiResponse r = co_await m_client.send(std::move(request));
    SendTempOrdersResponse answer = apiAnswer::whole<SendTempOrdersResponse>(r);
    // The raw answer is passed along with the parsed result.
    apiAnswer::keepRefusalReasons(r, answer);
    co_return answer;
}
