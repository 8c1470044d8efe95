#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/json/json.h"
#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "domain/usecases/order_use_cases.h"

class Bell;

// What the kitchen display store runs, by name.
struct KitchenDisplayUseCases {
    GetOrdersUseCase& getOrders;
    CookingUpdateUseCase& cookingUpdate;
};

// The open orders of the kitchen display and the order display, polled from the back end, and
// the kitchen progress the staff record on them: how much of each line is cooked (completed)
// and handed out (delivered), and the acceptance or completion of a whole order.
//
// The bell rings when a poll brings other progress than the one shown: an order added,
// removed or moved, or a line whose quantity, completed or delivered count changed. Status
// and every other field do not ring. Progress recorded on this terminal is already shown when
// the back end echoes it, so it does not ring either.
//
// One store serves both displays for the life of the process: a display opened again shows
// the last list at once. The displays own the poll timer; the store tells them how often.
class KitchenDisplayStore : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultPollInterval {10000};

    KitchenDisplayStore(KitchenDisplayUseCases useCases, std::unique_ptr<ErrorStore> errorStore,
        Bell& bell, std::chrono::milliseconds pollInterval = defaultPollInterval,
        QObject* parent = nullptr);

    // The orders both displays show, in the back end's order; absent until the first answer
    // and after an answer without a list.
    const std::optional<OrderList>& orders() const { return m_orders; }
    // True while a progress update is on its way to the back end.
    bool loading() const { return m_updating.loading(); }
    // True while a poll is on its way.
    bool polling() const { return m_polling.loading(); }
    bool success() const { return true; }
    // Failed polls; the displays show none of them.
    ErrorStore& errorStore() { return *m_errorStore; }
    std::chrono::milliseconds pollInterval() const { return m_pollInterval; }

    // Asks for the open orders and returns at once: page 1 of up to 1000, newest first, for
    // the "kitchen" screen. When several polls overlap, the answer to the latest one wins. An
    // answer that may be older than the progress recorded here is dropped: one that arrives
    // while an update is on its way, and one to a poll asked before an update that failed.
    // A failure keeps the orders shown and goes to the error store.
    void getOrders();

    // Whether `orders` holds other progress than the orders shown.
    bool shouldNotify(const std::optional<OrderList>& orders) const;
    // The progress of one order: line id text -> quantity, completed and delivered count.
    static Json getOrderDataToCheck(const Order& order);

    // Sets the cooked (completed) count of the order's line, kept between 0 and the line's
    // quantity, redraws both displays at once and sends the line's counts. The result is that
    // update's outcome; the local count stays as set whether it succeeds or not.
    QCoro::Task<ActionOutcome<Order>> changeCompleted(
        std::shared_ptr<Order> order, std::shared_ptr<OrderItem> line, double value);
    // The same for the handed-out (delivered) count, kept between 0 and the cooked count.
    QCoro::Task<ActionOutcome<Order>> changeDelivered(
        std::shared_ptr<Order> order, std::shared_ptr<OrderItem> line, double value);

    // Sends the counts of one line, or of every line of the order without one, with the
    // order's new status (cooking once accepted, completed) or none. Success polls again at once;
    // a failure's text is in the outcome (not in the error store) for the screen to show.
    QCoro::Task<ActionOutcome<Order>> cookingUpdate(std::shared_ptr<Order> order,
        std::shared_ptr<OrderItem> orderItem = nullptr, std::optional<OrderStatus> status = {});

    QString toString() const;

signals:
    void ordersChanged();
    void loadingChanged();
    void pollingChanged();

private:
    enum class Count { completed, delivered };

    QCoro::Task<ActionOutcome<Order>> changeCount(
        Count count, std::shared_ptr<Order> order, std::shared_ptr<OrderItem> line, double value);
    void setOrders(std::optional<OrderList> orders);
    void showPolled(const OrdersResponse& answer);

    KitchenDisplayUseCases m_useCases;
    std::unique_ptr<ErrorStore> m_errorStore;
    Bell& m_bell;
    std::chrono::milliseconds m_pollInterval;
    StoreAction m_polling;
    StoreAction m_updating;
    std::optional<OrderList> m_orders;
};
