// The sale's store sending the sale: the insert with the payment taken, and a sale in doubt
// sent again or checked, settled only by the back end's word on its own uuids (writeVerdict);
// and the one path before any payment.
#include <algorithm>
#include <functional>
#include <utility>

#include <QDateTime>

#include "core/http/api_exception.h"
#include "core/i18n/app_localizations.h"
#include "core/store/failure.h"
#include "core/time/clock.h"
#include "presentation/context/current_context.h"
#include "presentation/order/store/orders_reading.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/order/store/sale_store.h"

namespace {

// How the sale in doubt is looked for on the back end: pages of this many orders, and at most
// this many pages.
constexpr qint64 findStoredPageSize = 50;
constexpr qint64 findStoredPages = 40;

// The sale sent. When the answer never came after the order went out, the back end may have
// stored it: the cashier is told so, and that sending it again is safe (it keeps its uuid). When
// the session ended, the cashier is told where the sale is kept, and `keptHere` says whether it
// was stored on this terminal as an unsent record.
QCoro::Task<Order> sendOrder(
    InsertOrderUseCase& insert, Order order, std::shared_ptr<bool> keptHere)
{
    try {
        co_return co_await insert.call(std::move(order));
    } catch (const SessionEndedError& ended) {
        *keptHere = ended.keptHere();
        throw;
    } catch (const ApiException&) {
        const Failure::Kind kind = Failure::kindOf(std::current_exception());
        // Says what became of the answer: none came, the connection broke, or it came and
        // could not be read.
        if (kind == Failure::Kind::outcomeUnknown)
            throw OutcomeUnknownError(
                saleOutcomeUnknownKey(std::current_exception()).toStdString());
        // The sale stays in the cart for the account that signs in again.
        if (kind == Failure::Kind::unauthenticated)
            throw SessionEndedError("sale_in_cart_session_ended", false);
        throw;
    }
}

// Whether the back end refused the sale sent again with a reason of its own (a 4xx other than
// 401): it holds nothing of that content, as it would hold nothing of the first sending.
bool refusedByBackEnd(const ActionOutcome<Order>& outcome)
{
    if (!outcome.failedWith(Failure::Kind::serverMessage))
        return false;
    try {
        outcome.rethrowFailure();
    } catch (const ApiException& e) {
        return e.kind() == ApiException::Kind::BadResponse && e.statusCode() >= 400
            && e.statusCode() < 500;
    } catch (...) { }
    return false;
}

} // namespace

bool SaleStore::isSalePayment(const std::shared_ptr<Payment>& kept) const
{
    return kept && kept->uuid == m_paymentUuid;
}

void SaleStore::attachPayment(Order& order, std::optional<Payment> payment)
{
    const auto salesOwn = std::bind_front(&SaleStore::isSalePayment, this);
    if (payment && payment->amount.value_or(0.0) > 0.0) {
        // The sale's own payment: the same uuid whenever the sale is paid again, taken now, not
        // when the sale began.
        payment->uuid = m_paymentUuid;
        payment->createdAt = timeNow();
        auto taken = std::make_shared<Payment>(std::move(*payment));
        // A reopened order keeps its earlier payments beside the new one: the back end is sent
        // only those it does not hold, and a copy kept offline counts them all.
        if (!order.payments)
            order.payments.emplace();
        const auto earlier = std::find_if(order.payments->begin(), order.payments->end(), salesOwn);
        if (earlier != order.payments->end())
            *earlier = std::move(taken);
        else
            order.payments->push_back(std::move(taken));
        return;
    }
    // A pay that failed left the payment in the order; nothing was taken, so it must not ride
    // along on this save or bill, nor count in what the order says was received.
    dropUnconfirmedPayment(order);
}

void SaleStore::dropUnconfirmedPayment(Order& order)
{
    const auto salesOwn = std::bind_front(&SaleStore::isSalePayment, this);
    if (order.payments && std::erase_if(*order.payments, salesOwn) > 0)
        order.calculate();
}

void SaleStore::closeStored(const Order& stored, const std::shared_ptr<const Order>& sent,
    const std::shared_ptr<User>& user, const std::shared_ptr<StoreModel>& store)
{
    auto kept = std::make_shared<Order>(stored);
    m_insertOrderResponse = kept;
    m_lastClosed = {sent, kept, sent && !heldAsSent(SentWrite::sale(*sent), stored)};
    m_neighbours.orders.showStored(kept);
    startNewSale(user, store);
}

bool SaleStore::settled() const
{
    return m_clock.msecsSinceStart() - m_lastAttemptEnded >= qint64(m_settleTime.count());
}

void SaleStore::keepInDoubt(std::shared_ptr<const Order> sent)
{
    m_lastAttemptEnded = m_clock.msecsSinceStart();
    setInDoubt(std::move(sent));
}

QCoro::Task<ActionOutcome<Order>> SaleStore::insert(std::optional<Payment> payment)
{
    // A second click while the sale is on its way must not send it twice; a sale in doubt goes
    // out again only as it was (resend).
    if (cartLocked())
        co_return ActionOutcome<Order> {};
    // Who made the sale, and where: the session may end before its answer comes.
    const std::shared_ptr<User> user = m_context.user();
    const std::shared_ptr<StoreModel> store = m_context.store();
    const std::shared_ptr<Order> sale = m_newOrder;
    // A sale is dated when it is stored, not when its empty cart was opened (after the last
    // sale, maybe the day before), and is the account's that rings it, not the one's that
    // opened the cart (before a check-in); an order taken back keeps its time and its account.
    if (!m_reopened) {
        sale->createdAt = timeNow();
        sale->userId = user ? user->id : std::nullopt;
        sale->user = user;
    }
    attachPayment(*sale, std::move(payment));

    // The repository gets an order of its own: the cart's lines and the sale's payment stay
    // this store's, and what is sent or kept offline does not change with them meanwhile.
    Order sent = sale->deepCopy();
    // What went out, kept as it is should its outcome stay unknown.
    auto asSent = std::make_shared<const Order>(sent.deepCopy());
    auto apply = [this, user, store, asSent](
                     const Order& inserted) { closeStored(inserted, asSent, user, store); };
    auto keptHere = std::make_shared<bool>(false);
    QCoro::Task<Order> work = sendOrder(m_useCases.insertOrder, std::move(sent), keptHere);
    QCoro::Task<ActionOutcome<Order>> running = m_inserting.run(std::move(work), apply);
    ActionOutcome<Order> outcome = co_await std::move(running);
    if (outcome.status != ActionStatus::failed)
        co_return outcome;
    if (outcome.failedWith(Failure::Kind::unauthenticated))
        keepCutOffSale(*keptHere, user, store);
    // The sale in the cart is still the one sent (a cut-off sale kept here has made way).
    if (m_newOrder != sale)
        co_return outcome;
    if (leavesWriteInDoubt(outcome.failure->kind)) {
        // The back end may hold it as it went out: it stays so until the back end's word
        // settles it.
        keepInDoubt(asSent);
    } else {
        // Nothing of it was taken: the payment must not count as received from now on.
        dropUnconfirmedPayment(*sale);
    }
    emit cartChanged();
    co_return outcome;
}

QCoro::Task<ActionOutcome<Order>> SaleStore::resend()
{
    if (m_inserting.loading() || m_checking.loading() || !m_inDoubt)
        co_return ActionOutcome<Order> {};
    const std::shared_ptr<User> user = m_context.user();
    const std::shared_ptr<StoreModel> store = m_context.store();
    const std::shared_ptr<const Order> sent = m_inDoubt;
    auto apply = [this, user, store, sent](
                     const Order& inserted) { closeStored(inserted, sent, user, store); };
    Order again = sent->deepCopy();
    auto keptHere = std::make_shared<bool>(false);
    QCoro::Task<Order> work = sendOrder(m_useCases.insertOrder, std::move(again), keptHere);
    QCoro::Task<ActionOutcome<Order>> running = m_inserting.run(std::move(work), apply);
    ActionOutcome<Order> outcome = co_await std::move(running);
    // Kept here as an unsent record as the session ended: it is no longer the cart's.
    if (outcome.failedWith(Failure::Kind::unauthenticated) && *keptHere) {
        startNewSale(user, store);
        co_return outcome;
    }
    if (outcome.status != ActionStatus::failed || m_inDoubt != sent)
        co_return outcome;
    // Another attempt that may reach the back end late; or the back end's refusal of this very
    // content, which it holds nothing of.
    if (leavesWriteInDoubt(outcome.failure->kind)) {
        m_lastAttemptEnded = m_clock.msecsSinceStart();
    } else if (refusedByBackEnd(outcome)) {
        forgetKept(sent);
        reopenNotStored(nullptr);
    }
    co_return outcome;
}

QCoro::Task<ActionOutcome<WriteVerdict>> SaleStore::check()
{
    if (m_inserting.loading() || m_checking.loading() || !m_inDoubt)
        co_return ActionOutcome<WriteVerdict> {};
    const std::shared_ptr<User> user = m_context.user();
    const std::shared_ptr<StoreModel> store = m_context.store();
    const std::shared_ptr<const Order> sent = m_inDoubt;
    // Read from now on: what the reading lacks is missing only once no attempt can arrive.
    const bool afterSettle = settled();
    auto apply = [this, user, store, sent](
                     const WriteVerdict& verdict) { settleChecked(verdict, sent, user, store); };
    Order asSent = sent->deepCopy();
    QCoro::Task<WriteVerdict> work = judgeSale(std::move(asSent), afterSettle);
    co_return co_await m_checking.run(std::move(work), apply);
}

QCoro::Task<WriteVerdict> SaleStore::judgeSale(Order sent, bool afterSettle)
{
    const SentWrite write = SentWrite::sale(sent);
    GetOrdersParams query;
    query.itemsPerPage = findStoredPageSize;
    if (sent.id && sent.orderNumber) {
        // An order the back end held before: found by its number, and judged by its payments.
        query.search = sent.orderNumber;
    } else {
        // The back end lists its orders by user and day, not by uuid: the sale's user's orders
        // of the days around the sale's are read.
        query.userId = sent.userId;
        const QDateTime made = QDateTime::fromString(
            sent.createdAt.value_or(QString()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (made.isValid()) {
            query.startDate = made.addDays(-1);
            query.endDate = made.addDays(1);
        }
    }
    SentWrite sought = write;
    OrdersReading reading = co_await readOrders(
        m_useCases.getOrders, std::move(query), std::move(sought), findStoredPages);
    reading.afterSettle = afterSettle;
    co_return writeVerdict(write, reading);
}

void SaleStore::settleChecked(const WriteVerdict& verdict, const std::shared_ptr<const Order>& sent,
    const std::shared_ptr<User>& user, const std::shared_ptr<StoreModel>& store)
{
    // Still in doubt; or the session ended meanwhile, and the next entry reads the sale again.
    if (verdict.inDoubt() || m_inDoubt != sent)
        return;
    // Its outcome is known now: nothing of it is kept for a restart.
    forgetKept(sent);
    if (verdict.stored() && verdict.copy) {
        closeStored(*verdict.copy, sent, user, store);
        return;
    }
    reopenNotStored(verdict.copy);
}

void SaleStore::forgetKept(const std::shared_ptr<const Order>& sent)
{
    if (!sent->uuid)
        return;
    QString uuid = *sent->uuid;
    m_settling.start(m_useCases.forgetWriteInDoubt.call(std::move(uuid)), [](bool) {});
}

void SaleStore::reopenNotStored(const std::shared_ptr<Order>& copy)
{
    // The payment that went out was never taken.
    dropUnconfirmedPayment(*m_newOrder);
    // Its uuids keep what went out under them: what is taken from now on is a sale of its own
    // (an order the back end holds keeps its uuid, and takes a payment of a new one).
    m_paymentUuid = freshUuid();
    if (!m_newOrder->id)
        m_newOrder->uuid = freshUuid();
    setInDoubt(nullptr);
    emit newOrderChanged();
    emit cartChanged();
    // It owes what the back end's copy of it says.
    if (copy)
        takeIntoReopened(copy);
}

void SaleStore::keepCutOffSale(
    bool keptHere, const std::shared_ptr<User>& user, const std::shared_ptr<StoreModel>& store)
{
    // Stored here as an unsent record: the cart must not offer it a second time.
    if (keptHere) {
        startNewSale(user, store);
        return;
    }
    m_cutOffSale = CutOffSale {user ? user->id : std::nullopt, store ? store->id : std::nullopt};
}

QCoro::Task<PayReadiness> SaleStore::readyToPay(std::shared_ptr<const Order> order)
{
    if (!order)
        co_return PayReadiness {nullptr, translate("payment_order_changed")};
    // A payment on the order is on its way, in the cart or as a later payment.
    if (checkingPayment(*order))
        co_return PayReadiness {nullptr, translate("payment_in_flight")};
    auto copy = std::make_shared<Order>(order->deepCopy());
    // Not on the back end yet: nothing there to settle first.
    if (!copy->id)
        co_return PayReadiness {std::move(copy), QString()};
    co_return co_await m_neighbours.orders.readyToPay(std::move(copy));
}
