#pragma once

#include <functional>
#include <optional>
#include <set>

#include "core/async/async_gate.h"
#include "data/local/order_data_source.h"
#include "data/local/write_in_doubt_data_source.h"
#include "data/network/api/order_api.h"
#include "domain/entities/user.h"
#include "domain/repositories/order_repository.h"

class OrderRepositoryImpl final : public OrderRepository {
public:
    // The selected store, if any: an order kept here records it, so a later push sends the
    // order under its own store whatever store is selected then.
    using StoreIdProvider = std::function<QCoro::Task<std::optional<qint64>>()>;

    // The account signed in, if any: the one whose token a write goes out with, which took the
    // money. A record in doubt is filed under it and comes back to it alone.
    using AccountProvider = std::function<QCoro::Task<std::optional<User>>()>;

    OrderRepositoryImpl(OrderDataSource& dataSource, WriteInDoubtDataSource& doubts, OrderApi& api,
        StoreIdProvider storeId = {}, AccountProvider account = {})
        : m_dataSource(dataSource), m_doubts(doubts), m_api(api), m_storeId(std::move(storeId)),
          m_account(std::move(account))
    { }

    QCoro::Task<OrdersResponse> getOrders(GetOrdersParams params) override;
    QCoro::Task<OrderList> getLocalTempOrders(GetOrdersParams params) override;
    QCoro::Task<Order> insert(Order order) override;
    QCoro::Task<bool> remove(Order order) override;
    QCoro::Task<Payment> addPayment(Payment payment) override;
    QCoro::Task<Order> cookingUpdate(CookingUpdateFormData form) override;
    QCoro::Task<SendTempOrdersResponse> sendTempOrdersToApi() override;
    QCoro::Task<WritesInDoubt> getWritesInDoubt() override;
    QCoro::Task<bool> keepPaymentNotFound(Payment payment) override;
    QCoro::Task<bool> forgetWriteInDoubt(QString uuid) override;

private:
    QCoro::Task<Payment> addPaymentLocally(Payment payment);
    // Sends `orders` in one request and reconciles the local copies with the answer; the
    // answer's lists are added to `total`, the uuids it refused to `refused`. True when some
    // sent order was accepted or refused.
    QCoro::Task<bool> pushPage(std::vector<Order> orders, std::optional<qint64> storeId,
        SendTempOrdersResponse& total, std::set<QString>& refused);
    // Writes the back end's message into the stored order with that uuid.
    QCoro::Task<void> keepRefused(QString uuid, QString message);
    QCoro::Task<void> keepChangedDuringPush(const Order& accepted);
    QCoro::Task<void> recordStore(Order& order);
    QCoro::Task<std::optional<qint64>> selectedStoreId();
    // Keeps the sale (or the payment) on disk before it is sent.
    QCoro::Task<void> keepSaleInDoubt(const Order& order);
    QCoro::Task<void> keepPaymentInDoubt(const Payment& payment);
    // The one record of a payment in doubt, as it is kept on disk.
    QCoro::Task<WriteInDoubt> paymentInDoubt(const Payment& payment);
    QCoro::Task<void> forgetDoubtOf(std::optional<QString> uuid);
    QCoro::Task<bool> heldInDoubt(std::optional<QString> uuid);
    // Copies a record in doubt that cannot be believed aside and keeps a note of it instead.
    QCoro::Task<std::shared_ptr<WriteInDoubt>> setAsideDamaged(DbRecord record);
    // Files the record under the account signed in (whose token it goes out with), or, where
    // none is known, under `fallback`.
    QCoro::Task<void> fileUnderAccount(WriteInDoubt& write, std::optional<qint64> fallback);

    OrderDataSource& m_dataSource;
    WriteInDoubtDataSource& m_doubts;
    OrderApi& m_api;
    StoreIdProvider m_storeId;
    AccountProvider m_account;
    AsyncGate m_pushGate;
};
