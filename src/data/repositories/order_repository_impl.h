#pragma once

#include "core/async/async_gate.h"
#include "data/local/order_data_source.h"
#include "data/network/api/order_api.h"
#include "domain/repositories/order_repository.h"

class OrderRepositoryImpl final : public OrderRepository {
public:
    OrderRepositoryImpl(OrderDataSource& dataSource, OrderApi& api)
        : m_dataSource(dataSource), m_api(api)
    { }

    QCoro::Task<OrdersResponse> getOrders(GetOrdersParams params) override;
    QCoro::Task<OrderList> getLocalTempOrders(GetOrdersParams params) override;
    QCoro::Task<Order> insert(Order order) override;
    QCoro::Task<bool> remove(Order order) override;
    QCoro::Task<Payment> addPayment(Payment payment) override;
    QCoro::Task<Order> cookingUpdate(CookingUpdateFormData form) override;
    QCoro::Task<SendTempOrdersResponse> sendTempOrdersToApi() override;

private:
    QCoro::Task<Payment> addPaymentLocally(Payment payment);

    OrderDataSource& m_dataSource;
    OrderApi& m_api;
    AsyncGate m_pushGate;
};
