// The orders' store: the order list with the unsent orders in front, the order opened from it,
// the upload of the unsent orders, and taking a later payment.
#include "presentation/order/store/orders_store.h"

#include <algorithm>
#include <utility>

#include <QUuid>

#include "core/async/detach.h"
#include "core/http/api_exception.h"
#include "core/i18n/app_localizations.h"
#include "core/time/clock.h"
#include "presentation/context/current_context.h"
#include "presentation/order/store/order_rows.h"
#include "utils/helpers.h"

namespace {

// What a listed row adds to the list's totals.
struct RowSums {
    double received = 0;
    double owed = 0;
};

bool sameAmount(std::optional<double> a, std::optional<double> b)
{
    return helpers::roundToCents(a.value_or(0.0)) == helpers::roundToCents(b.value_or(0.0));
}

RowSums sumsOf(const Order& row)
{
    return {row.receivedAmount.value_or(0.0), std::max(0.0, row.getReceivable())};
}

// The list's totals after one of its rows went from `before` to `after`: what it received, and
// what is still unpaid.
void followRow(OrdersResponse& list, const RowSums& before, const Order& after)
{
    const RowSums now = sumsOf(after);
    list.receivedAmount = list.receivedAmount.value_or(0.0) + (now.received - before.received);
    if (list.ordersTotalUnpaid)
        list.ordersTotalUnpaid = std::max(0.0, *list.ordersTotalUnpaid - (before.owed - now.owed));
}

// A later payment. When the session ended, the cashier is told the payment was not recorded;
// when its outcome is unknown, what became of its answer.
QCoro::Task<Payment> sendLaterPayment(AddPaymentUseCase& add, Payment payment)
{
    try {
        co_return co_await add.call(std::move(payment));
    } catch (const ApiException&) {
        const Failure::Kind kind = Failure::kindOf(std::current_exception());
        if (kind == Failure::Kind::unauthenticated)
            throw SessionEndedError("payment_not_recorded_session_ended", false);
        if (kind == Failure::Kind::outcomeUnknown)
            throw OutcomeUnknownError(
                paymentOutcomeUnknownKey(std::current_exception()).toStdString());
        throw;
    }
}

} // namespace

OrdersStore::OrdersStore(OrdersUseCases useCases, CurrentContext& context, const Clock& clock,
    std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_context(context), m_clock(clock),
      m_errorStore(std::move(errorStore))
{
    // A lost answer is told with what the store does about it, not as "try again".
    m_paying.setQuietWhen([](const Failure& failure) {
        return failure.kind == Failure::Kind::connection
            || failure.kind == Failure::Kind::outcomeUnknown;
    });
    m_refreshing.setQuietWhen([](const Failure&) { return true; });

    connect(&m_sendingTempOrders, &StoreAction::loadingChanged, this,
        &OrdersStore::sendingTempOrdersChanged);
    connect(&m_listing, &StoreAction::loadingChanged, this, &OrdersStore::loadingOrdersChanged);
    connect(&m_context, &CurrentContext::storeChanged, this, &OrdersStore::restorePaymentChecks);
    connect(&m_context, &CurrentContext::userChanged, this, &OrdersStore::restorePaymentChecks);
    // The store and the account may be known already, read from this terminal at the start.
    restorePaymentChecks();
}

OrdersStore::~OrdersStore() = default;

void OrdersStore::setOrder(std::shared_ptr<Order> order)
{
    if (m_order == order)
        return;
    m_order = std::move(order);
    emit orderChanged();
}

void OrdersStore::setOrdersResponse(std::optional<OrdersResponse> response)
{
    if (!m_ordersResponse && !response)
        return;
    m_ordersResponse = std::move(response);
    emit ordersChanged();
}

void OrdersStore::showStored(const std::shared_ptr<Order>& stored)
{
    if (m_order && m_order->id == stored->id)
        setOrder(stored);
    // A reopened order was edited as a copy: once stored, its row shows what was stored.
    if (stored->uuid)
        replaceRows(stored, RowKey::uuid);
}

void OrdersStore::replaceRows(const std::shared_ptr<Order>& fresh, RowKey key)
{
    if (!m_ordersResponse || !m_ordersResponse->data)
        return;
    bool replaced = false;
    for (auto& row : *m_ordersResponse->data) {
        const bool same
            = row && (key == RowKey::id ? row->id == fresh->id : row->uuid == fresh->uuid);
        if (!same)
            continue;
        followRow(*m_ordersResponse, sumsOf(*row), *fresh);
        row = fresh;
        replaced = true;
    }
    if (replaced)
        emit ordersChanged();
}

QCoro::Task<void> OrdersStore::getOrders(qint64 page, OrderStatus status)
{
    QCoro::Task<void> work = loadOrders(page, status);
    co_await m_listing.run(std::move(work));
}

QCoro::Task<void> OrdersStore::loadOrders(qint64 page, OrderStatus status)
{
    m_getOrdersParams.page = page;
    m_getOrdersParams.status = orderStatusLetter(status);
    if (page == 1)
        setOrdersResponse(std::nullopt);

    QCoro::Task<OrderList> local = m_useCases.getTempOrders.call(m_getOrdersParams);
    QCoro::Task<ActionOutcome<OrderList>> reading = m_reading.run(std::move(local));
    ActionOutcome<OrderList> unsent = co_await std::move(reading);
    if (!unsent.ok())
        co_return;
    OrderList temp = std::move(*unsent.value);

    const auto show = [this, &temp](OrdersResponse& answer) {
        const bool firstPage = (answer.meta && answer.meta->currentPage == 1) || !m_ordersResponse;
        OrderList rows = firstPage ? std::move(temp) : orderRows::of(m_ordersResponse);
        for (const auto& row : orderRows::of(answer))
            rows.push_back(row);
        orderRows::fill(answer, std::move(rows));
        setOrdersResponse(std::move(answer));
    };
    QCoro::Task<OrdersResponse> work = m_useCases.getOrders.call(m_getOrdersParams);
    QCoro::Task<ActionOutcome<OrdersResponse>> asking = m_reading.run(std::move(work), show);
    const ActionOutcome<OrdersResponse> answer = co_await std::move(asking);
    // A failed page leaves the unsent orders of that status (the failure is reported).
    if (answer.status == ActionStatus::failed && !temp.empty())
        setOrdersResponse(orderRows::unsentOnly(std::move(temp)));
}

void OrdersStore::sendTempOrders()
{
    detach(uploadTempOrders());
}

QCoro::Task<void> OrdersStore::uploadTempOrders()
{
    QCoro::Task<SendTempOrdersResponse> work = m_useCases.sendTempOrders.call();
    QCoro::Task<ActionOutcome<SendTempOrdersResponse>> running = m_sendingTempOrders.run(
        std::move(work),
        [this](SendTempOrdersResponse& answer) { m_sendTempOrdersResponse = std::move(answer); });
    const ActionOutcome<SendTempOrdersResponse> outcome = co_await std::move(running);
    if (outcome.ok())
        co_await getOrders();
}

void OrdersStore::addPayment(std::shared_ptr<Payment> payment)
{
    if (!payment)
        return;
    const std::shared_ptr<Order> order = payment->order;
    // One payment at a time on an order: a second one while the first's outcome is unknown
    // could take the money twice; after one never found, readyToPay sends that one first.
    if (order && (checkingPayment(*order) || paymentNotFound(*order)))
        return;
    detach(sendPayment(std::move(payment)));
}

QCoro::Task<bool> OrdersStore::sendPayment(std::shared_ptr<Payment> payment)
{
    const std::shared_ptr<Order> order = payment->order;
    const QString checkKey = order ? paymentCheckKey(*order) : QString();
    // Without a connection the payment is kept on this terminal for the next upload, quietly.
    const std::optional<QString> orderUuid = order ? order->uuid : std::optional<QString>();
    // Its own identity, like every record this terminal makes: a back end that matches uuids
    // can tell a repeat.
    if (!payment->uuid)
        payment->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!checkKey.isEmpty()) {
        m_paymentChecks[checkKey] = PaymentCheck {payment, true, m_clock.msecsSinceStart()};
        emit checkingPaymentChanged();
    }
    QCoro::Task<Payment> work = sendLaterPayment(m_useCases.addPayment, *payment);
    co_return co_await takePayment(std::move(work), orderUuid, checkKey, payment);
}

QCoro::Task<bool> OrdersStore::takePayment(QCoro::Task<Payment> work,
    std::optional<QString> orderUuid, QString checkKey, std::shared_ptr<Payment> sent)
{
    QCoro::Task<ActionOutcome<Payment>> running
        = m_paying.run(std::move(work), [this, orderUuid, sent](Payment& added) {
              // The back end's answer is compared with what the cashier took.
              if (!sameAmount(added.amount, sent->amount)) {
                  Order held;
                  held.orderNumber = sent->order ? sent->order->orderNumber : std::nullopt;
                  held.payments.emplace().push_back(std::make_shared<Payment>(added));
                  tellIfHeldOtherwise(*sent, held);
              }
              applyPayment(std::make_shared<Payment>(std::move(added)), orderUuid);
          });
    const ActionOutcome<Payment> outcome = co_await std::move(running);
    if (outcome.status == ActionStatus::abandoned)
        co_return false;
    if (outcome.failure && leavesWriteInDoubt(outcome.failure->kind) && !checkKey.isEmpty()) {
        // Told quietly by the store action: what became of its answer, and that it is checked.
        if (outcome.failure->kind == Failure::Kind::outcomeUnknown)
            m_errorStore->setErrorMessage(outcome.error);
        if (const auto found = m_paymentChecks.find(checkKey);
            found != m_paymentChecks.end() && found->second.payment == sent)
            found->second.attemptEnded = m_clock.msecsSinceStart();
        detach(checkLostPayment(std::move(checkKey), std::move(sent)));
        co_return false;
    }
    // Taken, kept on this terminal, or refused with an answer: the outcome is known.
    endPaymentCheck(checkKey, sent);
    co_return true;
}

void OrdersStore::applyPayment(
    const std::shared_ptr<Payment>& stored, const std::optional<QString>& orderUuid)
{
    m_addPaymentResponse = stored;
    emit paymentAdded(stored);
    if (!m_ordersResponse) {
        setOrdersResponse(OrdersResponse {});
        return;
    }
    // The row itself changes, so the order detail that holds it shows the payment too. An
    // order only this terminal has (no id) is found by its uuid.
    for (const auto& row : orderRows::of(m_ordersResponse)) {
        const bool same = row
            && ((row->id && row->id == stored->orderId)
                || (!row->id && orderUuid && row->uuid == orderUuid));
        if (!same)
            continue;
        const RowSums before = sumsOf(*row);
        if (!row->payments)
            row->payments.emplace();
        row->payments->push_back(stored);
        row->receivedAmount = row->receivedAmount.value_or(0.0) + stored->amount.value_or(0.0);
        followRow(*m_ordersResponse, before, *row);
    }
    emit ordersChanged();
}

void OrdersStore::forgetPaymentChecks()
{
    // The next entry reads what is kept in doubt for its store and account.
    m_inDoubtRead.forget();
    if (!m_paymentChecks.empty()) {
        m_paymentChecks.clear();
        emit checkingPaymentChanged();
    }
}

QString OrdersStore::toString() const
{
    return QStringLiteral("OrdersStore{order: %1, orders: %2, paymentChecks: %3, loading: %4}")
        .arg(m_order && m_order->id ? QString::number(*m_order->id) : QStringLiteral("none"))
        .arg(m_ordersResponse && m_ordersResponse->data
                ? QString::number(m_ordersResponse->data->size())
                : QStringLiteral("none"))
        .arg(m_paymentChecks.size())
        .arg(loadingOrders() ? QStringLiteral("true") : QStringLiteral("false"));
}
