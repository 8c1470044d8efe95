// The orders' store's watch over later payments: one payment at a time on an order, and a
// payment whose answer never came looked for on the back end before the order takes another.
#include <utility>

#include <QPointer>

#include <QCoro/QCoroTimer>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "core/time/clock.h"
#include "domain/entities/currency.h"
#include "presentation/context/current_context.h"
#include "presentation/order/store/orders_reading.h"
#include "presentation/order/store/orders_store.h"
#include "utils/helpers.h"

namespace {

// How the order of a payment in doubt is read on the back end: pages of this many orders, and
// at most this many pages.
constexpr qint64 paymentLookPageSize = 50;
constexpr qint64 paymentLookPages = 5;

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

bool OrdersStore::settledSince(qint64 attemptEnded) const
{
    return m_clock.msecsSinceStart() - attemptEnded >= qint64(m_settleTime.count());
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
        const bool afterSettle = settledSince(check.attemptEnded);
        const Order order = *paid;
        const Payment payment = *check.payment;
        QCoro::Task<WriteVerdict> judging = judgePayment(order, payment, afterSettle);
        const WriteVerdict verdict = co_await std::move(judging);
        if (!self || !stillWatched())
            co_return;
        if (verdict.copy)
            showLookedUp(verdict.copy);
        if (verdict.stored()) {
            if (verdict.differs && verdict.copy)
                tellIfHeldOtherwise(*check.payment, *verdict.copy);
            endPaymentCheck(checkKey, check.payment);
            co_return;
        }
        if (verdict.notStored())
            break;
        // Looked at again after each delay, then after the last one again: it is settled only
        // by the back end's word.
        const std::chrono::milliseconds pause = m_paymentCheckDelays.empty()
            ? m_settleTime
            : m_paymentCheckDelays[std::min(looks++, m_paymentCheckDelays.size() - 1)];
        co_await QCoro::sleepFor(pause);
        if (!self || !stillWatched())
            co_return;
    }
    // Not stored: the order takes payments again, the next one as a repeat of this one, also
    // after a restart.
    PaymentCheck& closed = m_paymentChecks.at(checkKey);
    closed.open = false;
    emit checkingPaymentChanged();
    Payment notFound = *closed.payment;
    m_refreshing.start(m_useCases.keepPaymentNotFound.call(std::move(notFound)), [](bool) {});
}

QCoro::Task<PayReadiness> OrdersStore::readyToPay(std::shared_ptr<Order> order)
{
    if (!order)
        co_return PayReadiness {nullptr, translate("payment_order_changed")};
    if (checkingPayment(*order))
        co_return PayReadiness {nullptr, translate("payment_in_flight")};
    if (!paymentNotFound(*order))
        co_return PayReadiness {std::move(order), QString()};
    QPointer<OrdersStore> self(this);
    const QString checkKey = paymentCheckKey(*order);
    const PaymentCheck check = m_paymentChecks.at(checkKey);
    const Order asked = *order;
    const Payment lost = *check.payment;
    QCoro::Task<WriteVerdict> judging = judgePayment(asked, lost, true);
    const WriteVerdict verdict = co_await std::move(judging);
    // A reset, or another way to pay the order, took the check meanwhile.
    const auto sameCheck = [this, &checkKey, &check] {
        const auto found = m_paymentChecks.find(checkKey);
        return found != m_paymentChecks.end() && found->second.payment == check.payment
            && !found->second.open;
    };
    if (!self || !sameCheck())
        co_return PayReadiness {nullptr, translate("payment_in_flight")};
    if (verdict.copy)
        showLookedUp(verdict.copy);
    if (verdict.stored()) {
        endPaymentCheck(checkKey, check.payment);
        co_return PayReadiness {verdict.copy, QString()};
    }
    if (!verdict.notStored() || !verdict.copy)
        co_return PayReadiness {nullptr, translate("payment_not_checked")};
    // Not there: the payment the cashier took for it is sent again as it was, so a back end
    // that has it after all under its uuid keeps it once.
    auto again = std::make_shared<Payment>(*check.payment);
    again->order = std::make_shared<Order>(verdict.copy->deepCopy());
    again->orderId = verdict.copy->id;
    QCoro::Task<bool> sending = sendPayment(again);
    const bool known = co_await std::move(sending);
    if (!self)
        co_return PayReadiness {};
    // Its answer was lost too: it is looked for again meanwhile.
    if (!known)
        co_return PayReadiness {nullptr, translate("payment_in_flight")};
    const Order sentOn = *again->order;
    const Payment resent = *again;
    QCoro::Task<WriteVerdict> lookingAgain = judgePayment(sentOn, resent, false);
    const WriteVerdict after = co_await std::move(lookingAgain);
    if (!self)
        co_return PayReadiness {};
    if (!after.copy)
        co_return PayReadiness {nullptr, translate("payment_not_checked")};
    showLookedUp(after.copy);
    co_return PayReadiness {after.copy, QString()};
}

QCoro::Task<WriteVerdict> OrdersStore::judgePayment(Order order, Payment payment, bool afterSettle)
{
    const SentWrite write = SentWrite::payment(order, payment);
    GetOrdersParams query;
    query.search = order.orderNumber;
    query.itemsPerPage = paymentLookPageSize;
    SentWrite sought = write;
    QCoro::Task<OrdersReading> work
        = readOrders(m_useCases.getOrders, std::move(query), std::move(sought), paymentLookPages);
    // Quiet: the banner already says the outcome is being checked.
    QCoro::Task<ActionOutcome<OrdersReading>> asking = m_refreshing.run(std::move(work));
    ActionOutcome<OrdersReading> answer = co_await std::move(asking);
    if (!answer.ok())
        co_return WriteVerdict {};
    answer.value->afterSettle = afterSettle;
    co_return writeVerdict(write, *answer.value);
}

void OrdersStore::tellIfHeldOtherwise(const Payment& taken, const Order& copy)
{
    for (const auto& held : copy.payments.value_or(std::vector<std::shared_ptr<Payment>> {})) {
        if (!held || !sameUuid(held->uuid, taken.uuid)
            || helpers::roundToCents(held->amount.value_or(0))
                == helpers::roundToCents(taken.amount.value_or(0)))
            continue;
        const std::shared_ptr<Currency> currency = m_context.primaryCurrency();
        m_errorStore->setErrorMessage(translate("payment_stored_otherwise",
            {{QStringLiteral("number"), copy.orderNumber.value_or(QString())},
                {QStringLiteral("held"),
                    helpers::getAmountWithCurrency(held->amount.value_or(0), currency.get())},
                {QStringLiteral("taken"),
                    helpers::getAmountWithCurrency(taken.amount.value_or(0), currency.get())}}));
        return;
    }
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
    // It may have gone out just before the program ended: it may still arrive as from now.
    m_paymentChecks[checkKey] = PaymentCheck {payment, open, m_clock.msecsSinceStart()};
    emit checkingPaymentChanged();
    if (open)
        detach(checkLostPayment(checkKey, payment));
}
