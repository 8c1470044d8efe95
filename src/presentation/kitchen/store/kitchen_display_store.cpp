#include "presentation/kitchen/store/kitchen_display_store.h"

#include "core/async/detach.h"
#include "platform/bell.h"

namespace {

QString lineKey(const OrderItem& line)
{
    return line.id ? QString::number(*line.id) : QStringLiteral("null");
}

Json fingerprint(const std::optional<OrderList>& orders)
{
    Json list = Json::array();
    if (orders) {
        for (const auto& order : *orders)
            list.push_back(
                order ? KitchenDisplayStore::getOrderDataToCheck(*order) : Json::object());
    }
    return list;
}

// A count below 0 becomes 0, one above the bound (absent counting 0) becomes the bound.
double bounded(double value, std::optional<double> bound)
{
    if (value < 0)
        return 0;
    const double limit = bound.value_or(0);
    return value > limit ? limit : value;
}

} // namespace

KitchenDisplayStore::KitchenDisplayStore(KitchenDisplayUseCases useCases,
    std::unique_ptr<ErrorStore> errorStore, Bell& bell, std::chrono::milliseconds pollInterval,
    QObject* parent)
    : QObject(parent), m_useCases(useCases), m_errorStore(std::move(errorStore)), m_bell(bell),
      m_pollInterval(pollInterval),
      m_polling(m_errorStore.get(), StoreAction::Runs::newestAppliedWins), m_updating(nullptr)
{
    connect(&m_updating, &StoreAction::loadingChanged, this, &KitchenDisplayStore::loadingChanged);
    connect(&m_polling, &StoreAction::loadingChanged, this, &KitchenDisplayStore::pollingChanged);
}

void KitchenDisplayStore::getOrders()
{
    GetOrdersParams params;
    params.page = 1;
    params.orderBy = QStringLiteral("created_at");
    params.orderDir = QStringLiteral("desc");
    params.itemsPerPage = 1000;
    params.screen = QStringLiteral("kitchen");
    QCoro::Task<OrdersResponse> work = m_useCases.getOrders.call(std::move(params));
    m_polling.start(std::move(work), [this](const OrdersResponse& answer) { showPolled(answer); });
}

void KitchenDisplayStore::showPolled(const OrdersResponse& answer)
{
    // While an update is on its way the back end may have answered the poll before storing
    // it: such an answer would undo the tap on screen and ring the bell for it. The poll that
    // follows a successful update brings the stored counts.
    if (m_updating.loading())
        return;
    if (shouldNotify(answer.data))
        m_bell.ring();
    setOrders(answer.data);
}

bool KitchenDisplayStore::shouldNotify(const std::optional<OrderList>& orders) const
{
    return json::dump(fingerprint(m_orders)) != json::dump(fingerprint(orders));
}

Json KitchenDisplayStore::getOrderDataToCheck(const Order& order)
{
    Json lines = Json::object();
    if (!order.items)
        return lines;
    for (const auto& line : *order.items) {
        if (!line)
            continue;
        Json progress = Json::object();
        progress["quantity"] = json::write(line->quantity);
        progress["completed_quantity"] = json::write(line->completedQuantity);
        progress["delivered_quantity"] = json::write(line->deliveredQuantity);
        lines[json::toStd(lineKey(*line))] = std::move(progress);
    }
    return lines;
}

QCoro::Task<ActionOutcome<Order>> KitchenDisplayStore::changeCompleted(
    std::shared_ptr<Order> order, std::shared_ptr<OrderItem> line, double value)
{
    return changeCount(Count::completed, std::move(order), std::move(line), value);
}

QCoro::Task<ActionOutcome<Order>> KitchenDisplayStore::changeDelivered(
    std::shared_ptr<Order> order, std::shared_ptr<OrderItem> line, double value)
{
    return changeCount(Count::delivered, std::move(order), std::move(line), value);
}

QCoro::Task<ActionOutcome<Order>> KitchenDisplayStore::changeCount(
    Count count, std::shared_ptr<Order> order, std::shared_ptr<OrderItem> line, double value)
{
    // The lines are changed in place, so the card's own line object carries the new count. A
    // card drawn before the latest poll holds a line of the previous list: the shown line with
    // its id is changed and sent instead.
    const auto set = [count, value](OrderItem& item) {
        if (count == Count::completed)
            item.completedQuantity = bounded(value, item.quantity);
        else
            item.deliveredQuantity = bounded(value, item.completedQuantity);
    };
    OrderList orders = m_orders.value_or(OrderList {});
    std::shared_ptr<OrderItem> sent;
    for (const auto& shown : orders) {
        if (!shown || shown->id != order->id || !shown->items)
            continue;
        for (const auto& item : *shown->items) {
            if (!item || item->id != line->id)
                continue;
            set(*item);
            if (!sent || item == line)
                sent = item;
        }
    }
    if (!sent) {
        set(*line);
        sent = line;
    }
    if (m_orders)
        setOrders(std::move(orders));
    // Polls asked before the tap answer with the counts before it: shown after it (a slow answer
    // may come once the update ended), they would undo it and bound the next tap by old counts.
    m_polling.supersede();
    QCoro::Task<ActionOutcome<Order>> update = cookingUpdate(std::move(order), std::move(sent));
    ActionOutcome<Order> outcome = co_await std::move(update);
    co_return outcome;
}

QCoro::Task<ActionOutcome<Order>> KitchenDisplayStore::cookingUpdate(std::shared_ptr<Order> order,
    std::shared_ptr<OrderItem> orderItem, std::optional<OrderStatus> status)
{
    CookingUpdateFormData form;
    form.orderId = order->id;
    form.status = status;
    const auto addLine = [&form](const OrderItem& line) {
        form.items.push_back({lineKey(line), line.completedQuantity, line.deliveredQuantity});
    };
    if (orderItem) {
        addLine(*orderItem);
    } else if (order->items) {
        for (const auto& line : *order->items) {
            if (line)
                addLine(*line);
        }
    }
    QCoro::Task<Order> work = m_useCases.cookingUpdate.call(std::move(form));
    QCoro::Task<ActionOutcome<Order>> run
        = m_updating.run(std::move(work), [this](const Order&) { getOrders(); });
    ActionOutcome<Order> outcome = co_await std::move(run);
    // A poll asked before the failure ends may answer with counts older than the tapped ones;
    // the tapped counts stay until the next poll asked from now on.
    if (outcome.status == ActionStatus::failed)
        m_polling.supersede();
    co_return outcome;
}

void KitchenDisplayStore::setOrders(std::optional<OrderList> orders)
{
    m_orders = std::move(orders);
    emit ordersChanged();
}

QString KitchenDisplayStore::toString() const
{
    return QStringLiteral("orders: %1, success: %2, loading: %3")
        .arg(m_orders ? QString::number(m_orders->size()) : QStringLiteral("null"))
        .arg(success() ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(loading() ? QStringLiteral("true") : QStringLiteral("false"));
}
