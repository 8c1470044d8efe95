// The sale's store and the orders already made: the saved orders the sale may take back, an
// order taken back that is paid meanwhile, and a sale kept in doubt across a restart.
#include <algorithm>
#include <utility>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "presentation/context/current_context.h"
#include "presentation/order/store/order_rows.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/order/store/sale_store.h"

namespace {

// The saved orders the sale screen lists: open, in the kitchen or billed.
constexpr OrderStatus savedOrderStatuses[]
    = {OrderStatus::pending, OrderStatus::cooking, OrderStatus::billed};
} // namespace

bool SaleStore::checkingPayment(const Order& order) const
{
    if (m_neighbours.orders.checkingPayment(order))
        return true;
    // An order taken back into the cart and paid there: its payment is on its way with it.
    return order.id && m_inserting.loading() && m_newOrder->id == order.id && salePayment();
}

bool SaleStore::isPendingOrder(const Order& order) const
{
    // The saved orders are the pending ones the sale screen counts; the order list may hold
    // them too when it was loaded with their status.
    const auto holds = [&](const std::optional<OrdersResponse>& response) {
        const OrderList rows = orderRows::of(response);
        return std::any_of(rows.begin(), rows.end(),
            [&](const std::shared_ptr<Order>& row) { return row && row->id == order.id; });
    };
    return holds(m_savedOrdersResponse) || holds(m_neighbours.orders.ordersResponse());
}

QCoro::Task<OrderList> SaleStore::tempSavedOrders()
{
    // The local store matches one status at a time; ask for each and keep newest first.
    OrderList all;
    for (const OrderStatus status : savedOrderStatuses) {
        GetOrdersParams params = m_getSavedOrdersParams;
        params.status = orderStatusLetter(status);
        OrderList some = co_await m_useCases.getTempOrders.call(params);
        all.insert(all.end(), some.begin(), some.end());
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a->createdAt.value_or(QString()) > b->createdAt.value_or(QString());
    });
    co_return all;
}

QCoro::Task<void> SaleStore::getSavedOrders()
{
    m_getSavedOrdersParams.page = 1;
    m_getSavedOrdersParams.status = orderStatusLetters(savedOrderStatuses);
    setSavedOrdersResponse(std::nullopt);

    QCoro::Task<OrderList> local = tempSavedOrders();
    QCoro::Task<ActionOutcome<OrderList>> reading = m_reading.run(std::move(local));
    ActionOutcome<OrderList> unsent = co_await std::move(reading);
    if (!unsent.ok())
        co_return;
    OrderList temp = std::move(*unsent.value);

    const auto show = [this, &temp](OrdersResponse& answer) {
        for (const auto& row : orderRows::of(answer))
            temp.push_back(row);
        orderRows::fill(answer, std::move(temp));
        setSavedOrdersResponse(std::move(answer));
    };
    QCoro::Task<OrdersResponse> work = m_useCases.getOrders.call(m_getSavedOrdersParams);
    // A background load: offline the connection icon says so, not a banner.
    QCoro::Task<ActionOutcome<OrdersResponse>> asking = m_readingSaved.run(std::move(work), show);
    const ActionOutcome<OrdersResponse> answer = co_await std::move(asking);
    if (answer.status == ActionStatus::failed && !temp.empty())
        setSavedOrdersResponse(orderRows::unsentOnly(std::move(temp)));
}

void SaleStore::takeIntoReopened(const std::shared_ptr<Order>& fresh)
{
    if (!m_reopened || !fresh->id || m_newOrder->id != fresh->id || !fresh->payments)
        return;
    change([&] {
        std::vector<std::shared_ptr<Payment>> payments;
        for (const auto& payment : *fresh->payments) {
            if (payment)
                payments.push_back(std::make_shared<Payment>(*payment));
        }
        m_newOrder->payments = std::move(payments);
        m_newOrder->calculate();
    });
}

void SaleStore::takeIntoReopened(const std::shared_ptr<Payment>& stored)
{
    if (!m_reopened || !stored->orderId || m_newOrder->id != stored->orderId)
        return;
    // The back end's copy the cart was taken from may already hold it (applied before its
    // answer came): counted once.
    for (const auto& held :
        m_newOrder->payments.value_or(std::vector<std::shared_ptr<Payment>> {})) {
        if (held
            && ((held->id && held->id == stored->id) || (held->uuid && held->uuid == stored->uuid)))
            return;
    }
    change([&] {
        if (!m_newOrder->payments)
            m_newOrder->payments.emplace();
        m_newOrder->payments->push_back(std::make_shared<Payment>(*stored));
        m_newOrder->calculate();
    });
}

void SaleStore::restoreSaleInDoubt()
{
    if (const std::optional<EntryRead::Entry> entry = m_inDoubtRead.begin(m_context))
        detach(readSaleInDoubt(*entry));
}

QCoro::Task<void> SaleStore::readSaleInDoubt(EntryRead::Entry entry)
{
    QCoro::Task<WritesInDoubt> work = m_useCases.getWritesInDoubt.call();
    QCoro::Task<ActionOutcome<WritesInDoubt>> reading = m_reading.run(std::move(work));
    const ActionOutcome<WritesInDoubt> kept = co_await std::move(reading);
    if (!kept.ok() || !m_inDoubtRead.current(entry))
        co_return;
    for (const auto& write : *kept.value) {
        if (write && write->uuid && write->order && write->storeId == entry.first && write->isSale()
            && write->userId == entry.second)
            restoreSale(*write);
        // A damaged record of this terminal, copied aside where that could be done: the cashier
        // is told where, and it is not read again.
        if (write && write->setAsideAt)
            setAsideDamaged(*write);
    }
}

void SaleStore::restoreSale(const WriteInDoubt& sale)
{
    // The cart is the cashier's: a sale being rung (or sent) is not replaced.
    if (cartLocked() || !items().empty())
        return;
    auto order = std::make_shared<Order>(sale.order->deepCopy());
    // The sale's own payment (the one without a server id) goes out again with its uuid.
    std::shared_ptr<Payment> own;
    for (const auto& payment : order->payments.value_or(std::vector<std::shared_ptr<Payment>> {})) {
        if (payment && !payment->id)
            own = payment;
    }
    m_reopened = order->id.has_value();
    setCustomerValue(order->customer);
    if (own && own->uuid)
        m_paymentUuid = *own->uuid;
    // Frozen as it was sent, until it is sent again or checked. It may have gone out just before
    // the program ended: its last attempt may still arrive as from now.
    keepInDoubt(std::make_shared<const Order>(order->deepCopy()));
    setNewOrder(std::move(order));
    emit cartChanged();
}

void SaleStore::setAsideDamaged(const WriteInDoubt& write)
{
    if (!m_setAsideCopies.contains(*write.setAsideAt))
        m_setAsideCopies.append(*write.setAsideAt);
    emit setAsideNoticeChanged();
    if (write.uuid) {
        QString uuid = *write.uuid;
        m_settling.start(m_useCases.forgetWriteInDoubt.call(std::move(uuid)), [](bool) {});
    }
}

QString SaleStore::takeSetAsideNotice()
{
    // Worded when shown: the store reads what is kept before a language is chosen.
    const QStringList copies = std::exchange(m_setAsideCopies, QStringList());
    if (copies.isEmpty())
        return {};
    return translate(
        "record_in_doubt_set_aside", {{QStringLiteral("copy"), copies.join(QStringLiteral(", "))}});
}

QCoro::Task<qint64> SaleStore::keptInDoubtFor(qint64 userId)
{
    QCoro::Task<WritesInDoubt> reading = m_useCases.getWritesInDoubt.call();
    const WritesInDoubt kept = co_await std::move(reading);
    co_return std::count_if(kept.begin(), kept.end(), [userId](const auto& write) {
        return write && write->kind && !write->setAsideAt && write->userId == userId;
    });
}

QString SaleStore::toString() const
{
    return QStringLiteral("SaleStore{newOrder: %1, items: %2, payment: %3, customer: %4, "
                          "savedOrders: %5, inserting: %6}")
        .arg(m_newOrder->uuid.value_or(QStringLiteral("none")))
        .arg(items().size())
        .arg(m_paymentUuid)
        .arg(m_customer ? m_customer->name.value_or(QString()) : QStringLiteral("none"))
        .arg(m_savedOrdersResponse && m_savedOrdersResponse->data
                ? QString::number(m_savedOrdersResponse->data->size())
                : QStringLiteral("none"))
        .arg(inserting() ? QStringLiteral("true") : QStringLiteral("false"));
}
