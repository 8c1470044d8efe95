// The orders' store's watch over later payments: one payment at a time on an order, and a
// payment whose answer never came looked for on the back end before the order takes another.
#include <utility>

#include <QPointer>

#include <QCoro/QCoroTimer>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "presentation/context/current_context.h"
#include "presentation/order/store/orders_store.h"
#include "utils/helpers.h"

namespace {

// Whether the back end's copy of the order holds the payment: by its uuid, or, from a back end
// that keeps none on payments, by a received amount that grew by the payment's.
bool holdsPayment(const Order& fresh, const Payment& sent, double receivedBefore)
{
    for (const auto& payment : fresh.payments.value_or(std::vector<std::shared_ptr<Payment>> {})) {
        if (payment && payment->uuid && payment->uuid == sent.uuid)
            return true;
    }
    return helpers::roundToCents(fresh.receivedAmount.value_or(0.0))
        >= helpers::roundToCents(receivedBefore + sent.amount.value_or(0.0));
}

} // namespace

QString OrdersStore::paymentCheckKey(const Order& order)
{
    if (order.id)
        return QStringLiteral("id:") + QString::number(*order.id);
    return order.uuid ? QStringLiteral("uuid:") + *order.uuid : QString();
}

bool OrdersStore::checkingPayment(const Order& order) const
{
    const auto found = m_paymentChecks.find(paymentCheckKey(order));
    return found != m_paymentChecks.end() && found->second.open;
}

void OrdersStore::setPaymentCheckDelays(std::vector<std::chrono::milliseconds> delays)
{
    m_paymentCheckDelays = std::move(delays);
}

bool OrdersStore::paymentNotFound(const Order& order) const
{
    const auto found = m_paymentChecks.find(paymentCheckKey(order));
    return found != m_paymentChecks.end() && !found->second.open;
}

void OrdersStore::endPaymentCheck(const QString& checkKey, const std::shared_ptr<Payment>& payment)
{
    const auto found = m_paymentChecks.find(checkKey);
    // A reset, or a later payment of the same order, took its place meanwhile.
    if (found == m_paymentChecks.end() || found->second.payment != payment)
        return;
    m_paymentChecks.erase(found);
    emit checkingPaymentChanged();
    // Its outcome is known: nothing of it is kept for a restart.
    if (payment->uuid) {
        QString uuid = *payment->uuid;
        m_refreshing.start(m_useCases.forgetWriteInDoubt.call(std::move(uuid)), [](bool) {});
    }
}

QCoro::Task<void> OrdersStore::checkLostPayment(QString checkKey, std::shared_ptr<Payment> sent)
{
    QPointer<OrdersStore> self(this);
    const auto stillWatched = [this, &checkKey, &sent] {
        const auto found = m_paymentChecks.find(checkKey);
        return found != m_paymentChecks.end() && found->second.payment == sent;
    };
    // A reset (sign-out, another store) forgot it meanwhile.
    if (!stillWatched())
        co_return;
    const PaymentCheck check = m_paymentChecks.at(checkKey);
    const std::shared_ptr<Order> paid = sent->order;
    // An order only this terminal has cannot be looked up; its payment was kept here.
    std::size_t looks = 0;
    while (paid && paid->id) {
        QCoro::Task<std::shared_ptr<Order>> finding = lookUpOrder(*paid);
        const std::shared_ptr<Order> fresh = co_await std::move(finding);
        if (!self || !stillWatched())
            co_return;
        if (fresh)
            showLookedUp(fresh);
        if (fresh && holdsPayment(*fresh, *check.payment, check.receivedBefore)) {
            endPaymentCheck(checkKey, check.payment);
            co_return;
        }
        if (looks == m_paymentCheckDelays.size())
            break;
        const std::chrono::milliseconds pause = m_paymentCheckDelays[looks++];
        co_await QCoro::sleepFor(pause);
        if (!self || !stillWatched())
            co_return;
    }
    // Never shown: it was not taken. The order takes payments again, the next one as a repeat
    // of this one, also after a restart.
    PaymentCheck& closed = m_paymentChecks.at(checkKey);
    closed.open = false;
    emit checkingPaymentChanged();
    Payment notFound = *closed.payment;
    m_refreshing.start(m_useCases.keepPaymentNotFound.call(std::move(notFound)), [](bool) {});
}

QCoro::Task<std::shared_ptr<Order>> OrdersStore::readyToPay(std::shared_ptr<Order> order)
{
    if (!order || checkingPayment(*order))
        co_return std::shared_ptr<Order>();
    if (!paymentNotFound(*order))
        co_return order;
    QPointer<OrdersStore> self(this);
    const QString checkKey = paymentCheckKey(*order);
    const PaymentCheck check = m_paymentChecks.at(checkKey);
    QCoro::Task<std::shared_ptr<Order>> finding = lookUpOrder(*order);
    const std::shared_ptr<Order> fresh = co_await std::move(finding);
    // A reset, or another way to pay the order, took the check meanwhile.
    const auto sameCheck = [this, &checkKey, &check] {
        const auto found = m_paymentChecks.find(checkKey);
        return found != m_paymentChecks.end() && found->second.payment == check.payment
            && !found->second.open;
    };
    if (!self || !sameCheck())
        co_return std::shared_ptr<Order>();
    if (!fresh) {
        m_errorStore->setErrorMessage(translate("payment_not_checked"));
        co_return std::shared_ptr<Order>();
    }
    showLookedUp(fresh);
    if (holdsPayment(*fresh, *check.payment, check.receivedBefore)) {
        endPaymentCheck(checkKey, check.payment);
        co_return fresh;
    }
    // Not there: the payment the cashier took for it is sent again as it was, so a back end
    // that has it after all under its uuid keeps it once.
    auto again = std::make_shared<Payment>(*check.payment);
    again->order = std::make_shared<Order>(fresh->deepCopy());
    again->orderId = fresh->id;
    QCoro::Task<bool> sending = sendPayment(again);
    const bool known = co_await std::move(sending);
    if (!self || !known)
        co_return std::shared_ptr<Order>();
    QCoro::Task<std::shared_ptr<Order>> lookingAgain = lookUpOrder(*fresh);
    const std::shared_ptr<Order> paid = co_await std::move(lookingAgain);
    if (!self)
        co_return std::shared_ptr<Order>();
    if (!paid) {
        m_errorStore->setErrorMessage(translate("payment_not_checked"));
        co_return std::shared_ptr<Order>();
    }
    showLookedUp(paid);
    co_return paid;
}

QCoro::Task<std::shared_ptr<Order>> OrdersStore::lookUpOrder(Order order)
{
    GetOrdersParams query;
    query.search = order.orderNumber;
    QCoro::Task<OrdersResponse> work = m_useCases.getOrders.call(std::move(query));
    // Quiet: the banner already says the outcome is being checked.
    QCoro::Task<ActionOutcome<OrdersResponse>> asking = m_refreshing.run(std::move(work));
    const ActionOutcome<OrdersResponse> answer = co_await std::move(asking);
    std::shared_ptr<Order> found;
    if (answer.ok() && answer.value->data) {
        for (const auto& row : *answer.value->data) {
            if (row && row->id == order.id)
                found = row;
        }
    }
    co_return found;
}

void OrdersStore::showLookedUp(const std::shared_ptr<Order>& fresh)
{
    replaceRows(fresh, RowKey::id);
    if (m_order && m_order->id == fresh->id)
        setOrder(fresh);
    emit orderLookedUp(fresh);
}

void OrdersStore::restorePaymentChecks()
{
    if (const std::optional<EntryRead::Entry> entry = m_inDoubtRead.begin(m_context))
        detach(readPaymentsInDoubt(*entry));
}

QCoro::Task<void> OrdersStore::readPaymentsInDoubt(EntryRead::Entry entry)
{
    QCoro::Task<WritesInDoubt> work = m_useCases.getWritesInDoubt.call();
    QCoro::Task<ActionOutcome<WritesInDoubt>> reading = m_reading.run(std::move(work));
    const ActionOutcome<WritesInDoubt> kept = co_await std::move(reading);
    if (!kept.ok() || !m_inDoubtRead.current(entry))
        co_return;
    for (const auto& write : *kept.value) {
        if (write && write->uuid && write->order && write->storeId == entry.first
            && write->isPayment() && write->payment)
            restorePaymentCheck(*write);
    }
}

void OrdersStore::restorePaymentCheck(const WriteInDoubt& sent)
{
    const QString checkKey = paymentCheckKey(*sent.order);
    if (checkKey.isEmpty() || m_paymentChecks.contains(checkKey))
        return;
    auto payment = std::make_shared<Payment>(*sent.payment);
    payment->order = sent.order;
    const bool open = sent.notFound != true;
    m_paymentChecks[checkKey] = PaymentCheck {payment, sent.receivedBefore.value_or(0.0), open};
    emit checkingPaymentChanged();
    if (open)
        detach(checkLostPayment(checkKey, payment));
}
