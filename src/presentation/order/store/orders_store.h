#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/store/error_store.h"
#include "core/store/failure.h"
#include "core/store/store_action.h"
#include "domain/entities/order.h"
#include "domain/params/list_params.h"
#include "domain/usecases/order_use_cases.h"
#include "presentation/order/store/entry_read.h"
#include "presentation/order/store/write_verdict.h"

class Clock;
class CurrentContext;

// What the orders' store runs, by name.
struct OrdersUseCases {
    GetOrdersUseCase& getOrders;
    GetTempOrdersUseCase& getTempOrders;
    SendTempOrdersUseCase& sendTempOrders;
    AddPaymentUseCase& addPayment;
    GetWritesInDoubtUseCase& getWritesInDoubt;
    KeepPaymentNotFoundUseCase& keepPaymentNotFound;
    ForgetWriteInDoubtUseCase& forgetWriteInDoubt;
};

// Whether an order may take a payment now: the order to pay (the back end's copy where one was
// looked up), or none, with the reason to tell the cashier.
struct PayReadiness {
    std::shared_ptr<Order> order;
    QString refusal;

    explicit operator bool() const { return order != nullptr; }
};

// The orders already made, as the order list and the order detail show them: the list (the
// unsent orders of its status first, then the back end's pages) with its query and totals, the
// order opened from it, the upload of the unsent orders, and the payments taken later on an
// order, one at a time.
//
// Rows are shared, not copied: the detail shows the listed row itself, so a payment added to
// the row shows in both.
//
// A later payment whose answer never came is looked for on the back end before the order
// takes another; it is kept on disk by the repository meanwhile, so a restart looks for it
// again when the store is entered (the context's store and user).
//
// The sale in progress is SaleStore's; it reads this store's rows and payment checks and is
// told of payments that reach an order it has taken back (paymentAdded, orderLookedUp).
class OrdersStore : public QObject {
    Q_OBJECT
public:
    OrdersStore(OrdersUseCases useCases, CurrentContext& context, const Clock& clock,
        std::unique_ptr<ErrorStore> errorStore, QObject* parent = nullptr);
    ~OrdersStore() override;

    // ---- the order list and the order opened from it

    const std::optional<OrdersResponse>& ordersResponse() const { return m_ordersResponse; }
    // The order list's query; its screens write search and dates into it in place.
    GetOrdersParams& getOrdersParams() { return m_getOrdersParams; }
    void setGetOrdersParams(GetOrdersParams params) { m_getOrdersParams = std::move(params); }
    // A page of the order list; page 1 starts with the unsent orders of the same status.
    QCoro::Task<void> getOrders(qint64 page = 1, OrderStatus status = OrderStatus::completed);
    // A page of the order list is on its way.
    bool loadingOrders() const { return m_listing.loading(); }

    // The order opened from the order list.
    const std::shared_ptr<Order>& order() const { return m_order; }
    void setOrder(std::shared_ptr<Order> order);
    // An order the sale stored: its listed row and the shown order of the same uuid or id
    // become it (an order taken back into the cart was edited as a copy).
    void showStored(const std::shared_ptr<Order>& stored);

    const std::optional<SendTempOrdersResponse>& sendTempOrdersResponse() const
    {
        return m_sendTempOrdersResponse;
    }
    bool sendingTempOrders() const { return m_sendingTempOrders.loading(); }
    // Starts the upload of the unsent orders and returns at once; the order list reloads
    // when it succeeds.
    void sendTempOrders();

    // ---- later payments

    const std::shared_ptr<Payment>& addPaymentResponse() const { return m_addPaymentResponse; }
    // Starts taking the payment (its order field holds the order paid) and returns at once.
    // The payment is given a uuid of its own when it has none. When its outcome stays unknown
    // (leavesWriteInDoubt) the order is looked up on the back end, at once and again after each
    // of the check delays (the last delay again past them), and judged by the payment's uuid
    // (writeVerdict) until its copy there shows the payment, or no attempt of it can arrive any
    // more (the settle time, on the clock) and a reading that agrees with itself lacks it; the
    // listed row, the shown order and an order taken back into the cart take each copy's
    // payments. Ignored while the order is checkingPayment or its last payment was not found
    // (readyToPay settles that one first).
    void addPayment(std::shared_ptr<Payment> payment);
    // Whether a later payment on the order (matched by id, or by uuid for an order only this
    // terminal has) is on its way, or its answer never came and the back end's copy of the
    // order does not show it yet: no other payment is taken on the order meanwhile (the sale
    // asks the same through SaleStore::checkingPayment). When the last look still does not show
    // it, the check is over (paymentNotFound) and readyToPay settles it before the next
    // payment.
    bool checkingPayment(const Order& order) const;
    // Whether the order's last payment was judged not stored.
    bool paymentNotFound(const Order& order) const;
    // The one path every way to pay an order takes before its payment form opens (the order
    // detail's Add payment, an order taken back into the cart and paid there): none while a
    // payment on the order is on its way or still looked for (no other is taken meanwhile).
    // After a payment that was never found, the order is looked up first: when its copy shows
    // the payment now, the check ends; when it does not, that payment is sent again as it was
    // (its uuid, its amount: the money the cashier took for it) and, once it is taken, the
    // order is looked up again. Answers the back end's copy of the order where one was looked
    // up, the order as given where nothing on it was in doubt, and none, with the reason, where
    // the outcome is still unknown (the look-up failed or could not be believed, or the payment
    // sent again lost its answer too). Every copy looked up is shown (the listed row, the order
    // detail, an order taken back). SaleStore::readyToPay, the path every way to pay takes,
    // asks it for an order the back end holds.
    QCoro::Task<PayReadiness> readyToPay(std::shared_ptr<Order> order);
    // How long after a lost payment answer each further look at the order waits (a slow back
    // end applies a payment after its answer timed out); the first look is at once.
    void setPaymentCheckDelays(std::vector<std::chrono::milliseconds> delays);
    // How long after a payment's last attempt ended it may still reach the back end
    // (writeSettleTime unless set).
    void setSettleTime(std::chrono::milliseconds settleTime) { m_settleTime = settleTime; }
    // Forgets every payment check (the session ended); the next entry reads again what is kept
    // in doubt for its store and account.
    void forgetPaymentChecks();

    ErrorStore& errorStore() { return *m_errorStore; }
    QString toString() const;

signals:
    // ordersResponse was replaced (loaded or emptied) or its rows changed (a payment).
    void ordersChanged();
    void orderChanged();
    void sendingTempOrdersChanged();
    void loadingOrdersChanged();
    void checkingPaymentChanged();
    // A later payment was taken; an order taken back into the cart takes it too.
    void paymentAdded(const std::shared_ptr<Payment>& stored);
    // The back end's copy of an order whose payment was checked.
    void orderLookedUp(const std::shared_ptr<Order>& fresh);

private:
    // A payment sent and not yet known to be taken, under its order's check key.
    struct PaymentCheck {
        std::shared_ptr<Payment> payment;
        // False once it was judged not stored: it was not taken.
        bool open = true;
        // When its last attempt ended (or the program started again), on the clock.
        qint64 attemptEnded = 0;
    };

    void setOrdersResponse(std::optional<OrdersResponse> response);
    // How a newer copy of an order finds its listed rows.
    enum class RowKey { id, uuid };
    // The listed rows of the same key become `fresh`, and the list's totals (what it received,
    // what is still unpaid) follow them.
    void replaceRows(const std::shared_ptr<Order>& fresh, RowKey key);
    void applyPayment(
        const std::shared_ptr<Payment>& stored, const std::optional<QString>& orderUuid);
    QCoro::Task<void> loadOrders(qint64 page, OrderStatus status);
    QCoro::Task<void> uploadTempOrders();
    // Sends the payment under its order's check; true once its outcome is known (taken, kept
    // here or refused with an answer), false while it is looked for.
    QCoro::Task<bool> sendPayment(std::shared_ptr<Payment> payment);
    QCoro::Task<bool> takePayment(QCoro::Task<Payment> work, std::optional<QString> orderUuid,
        QString checkKey, std::shared_ptr<Payment> sent);
    // The lost payment `sent` under `checkKey`: looks the order up until the back end's word
    // settles it (writeVerdict): stored, or not stored once no attempt of it can arrive.
    QCoro::Task<void> checkLostPayment(QString checkKey, std::shared_ptr<Payment> sent);
    // Reads the back end's copy of `order` (by its number) and judges `payment` on it; in doubt
    // when the reading failed. `afterSettle`: no attempt of the payment can arrive any more.
    QCoro::Task<WriteVerdict> judgePayment(Order order, Payment payment, bool afterSettle);
    // Whether no attempt of a payment whose last attempt ended at `attemptEnded` can arrive.
    bool settledSince(qint64 attemptEnded) const;
    // Tells the cashier when the back end holds the payment with another amount than was taken.
    void tellIfHeldOtherwise(const Payment& taken, const Order& copy);
    // The listed row and the shown order of the same id become `fresh`.
    void showLookedUp(const std::shared_ptr<Order>& fresh);
    void endPaymentCheck(const QString& checkKey, const std::shared_ptr<Payment>& payment);
    // The key of the order's payment checks: its id, or its uuid while it has none.
    static QString paymentCheckKey(const Order& order);
    // The payments kept in doubt for the current store, once per entry.
    void restorePaymentChecks();
    QCoro::Task<void> readPaymentsInDoubt(EntryRead::Entry entry);
    void restorePaymentCheck(const WriteInDoubt& sent);

    OrdersUseCases m_useCases;
    CurrentContext& m_context;
    const Clock& m_clock;
    std::unique_ptr<ErrorStore> m_errorStore;
    StoreAction m_paying {m_errorStore.get()};
    StoreAction m_listing {nullptr};
    StoreAction m_sendingTempOrders {m_errorStore.get()};
    // Local reads and the order list's pages.
    StoreAction m_reading {m_errorStore.get()};
    // Back-end reads where what is shown stays on any failure, without a word.
    StoreAction m_refreshing {m_errorStore.get()};

    std::shared_ptr<Order> m_order;
    std::shared_ptr<Payment> m_addPaymentResponse;
    std::optional<OrdersResponse> m_ordersResponse;
    GetOrdersParams m_getOrdersParams;
    std::optional<SendTempOrdersResponse> m_sendTempOrdersResponse;
    // The payments in doubt read once per entry.
    EntryRead m_inDoubtRead;
    std::map<QString, PaymentCheck> m_paymentChecks;
    // Looks at 0, 5, 20 and 50 s: the last one past the settle time.
    std::vector<std::chrono::milliseconds> m_paymentCheckDelays {
        std::chrono::seconds(5), std::chrono::seconds(15), std::chrono::seconds(30)};
    std::chrono::milliseconds m_settleTime = writeSettleTime;
};
