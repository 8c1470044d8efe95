// The order store's watch over later payments: one payment at a time on an order, and a
// payment whose answer never came looked for on the back end before the order takes another.
#include <utility>

#include <QPointer>

#include <QCoro/QCoroTimer>

#include "core/i18n/app_localizations.h"
#include "presentation/order/store/order_store.h"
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

QString OrderStore::paymentCheckKey(const Order& order)
{
    if (order.id)
        return QStringLiteral("id:") + QString::number(*order.id);
    return order.uuid ? QStringLiteral("uuid:") + *order.uuid : QString();
}

bool OrderStore::checkingPayment(const Order& order) const
{
    const auto found = m_paymentChecks.find(paymentCheckKey(order));
    return found != m_paymentChecks.end() && found->second.open;
}

void OrderStore::setPaymentCheckDelays(std::vector<std::chrono::milliseconds> delays)
{
    m_paymentCheckDelays = std::move(delays);
}

std::optional<QString> OrderStore::repeatedUuid(
    const QString& checkKey, const Payment& payment) const
{
    const auto found = m_paymentChecks.find(checkKey);
    if (found == m_paymentChecks.end() || found->second.open || !found->second.payment)
        return std::nullopt;
    const Payment& earlier = *found->second.payment;
    const bool sameAmount = helpers::roundToCents(earlier.amount.value_or(0.0))
        == helpers::roundToCents(payment.amount.value_or(0.0));
    if (!sameAmount || earlier.paymentMethodId != payment.paymentMethodId)
        return std::nullopt;
    return earlier.uuid;
}

void OrderStore::endPaymentCheck(const QString& checkKey, const std::shared_ptr<Payment>& payment)
{
    const auto found = m_paymentChecks.find(checkKey);
    // A reset, or a later payment of the same order, took its place meanwhile.
    if (found == m_paymentChecks.end() || found->second.payment != payment)
        return;
    m_paymentChecks.erase(found);
    emit checkingPaymentChanged();
}

QCoro::Task<void> OrderStore::checkLostPayment(QString checkKey, std::shared_ptr<Payment> sent)
{
    QPointer<OrderStore> self(this);
    m_errorStore->setErrorMessage(translate("payment_outcome_unknown"));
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
    // Never shown: it was not taken. The order takes payments again, this one as a repeat.
    m_paymentChecks.at(checkKey).open = false;
    emit checkingPaymentChanged();
}

QCoro::Task<std::shared_ptr<Order>> OrderStore::lookUpOrder(Order order)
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

void OrderStore::showLookedUp(const std::shared_ptr<Order>& fresh)
{
    if (m_ordersResponse && m_ordersResponse->data) {
        bool replaced = false;
        for (auto& row : *m_ordersResponse->data) {
            if (row && row->id == fresh->id) {
                row = fresh;
                replaced = true;
            }
        }
        if (replaced)
            emit ordersChanged();
    }
    if (m_order && m_order->id == fresh->id)
        setOrder(fresh);
}
