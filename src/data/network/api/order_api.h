/*
 * Declares the order calls: list, insert, payment, cooking update, remove and batch sending of
 * temporary orders.
 */
#pragma once

#include <vector>

#include <QCoro/QCoroTask>

#include "core/http/api_client.h"
#include "domain/entities/order.h"
#include "domain/params/form_params.h"
#include "domain/params/list_params.h"

class OrderApi {
public:
    explicit OrderApi(ApiClient& client) : m_client(client) { }

    QCoro::Task<OrdersResponse> getOrders(GetOrdersParams params);
    QCoro::Task<Order> insert(Order order);
    QCoro::Task<Payment> addPayment(Payment payment);
    QCoro::Task<Order> cookingUpdate(CookingUpdateFormData form);
    QCoro::Task<bool> remove(Order order);
    // Under `storeId` when given, else under the selected store.
    QCoro::Task<SendTempOrdersResponse> sendTempOrders(
        std::vector<Order> orders, std::optional<qint64> storeId = {});

private:
    // Borrowed, not owned: the client must outlive this object.
    ApiClient& m_client;
};
