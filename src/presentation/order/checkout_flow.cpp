#include "presentation/order/checkout_flow.h"

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "core/store/failure.h"
#include "core/widgets/number_text.h"
#include "domain/entities/currency.h"
#include "domain/entities/order.h"
#include "domain/entities/store.h"
#include "presentation/context/current_context.h"
#include "presentation/order/payment_math.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/printing/print_dispatcher.h"
#include "presentation/printing/print_requests.h"
#include "presentation/table/store/table_store.h"

namespace {

void quiet(const QString&, bool)
{ }

// A sale cut off by the end of the session: the cashier learns where it is kept, also when the
// sale screen has gone with the sign-out.
void tellWhySaleFailed(const ActionOutcome<Order>& outcome, const CheckoutFlow::Tell& tell)
{
    if (outcome.failedWith(Failure::Kind::unauthenticated))
        tell(outcome.failure->text, false);
}

// A sale in doubt takes no other save, bill or payment: the cashier is told why.
bool refusedInDoubt(const SaleStore& sale, const CheckoutFlow::Tell& tell)
{
    if (!sale.inDoubt())
        return false;
    tell(translate("sale_in_doubt_frozen"), false);
    return true;
}

// A sale whose total is past what any payment can take is neither saved, billed nor paid: the
// cashier is told as the payment form tells it.
bool refusedTooLarge(const SaleStore& sale, const CheckoutFlow::Tell& tell)
{
    if (sale.newOrder()->total.value_or(0.0) <= FormParts::largestFieldNumber)
        return false;
    tell(translate("number_too_large"), false);
    return true;
}

// The sale closed as `stored` holds other amounts or another status than were sent: no receipt
// says what the drawer did not receive; the cashier is told which order holds what.
std::optional<CheckoutFlow::Outcome> storedOtherwise(
    const CheckoutFlow& flow, const std::shared_ptr<Order>& stored, const CheckoutFlow::Tell& tell)
{
    const SaleStore::ClosedSale& closed = flow.sale.lastClosed();
    if (!closed.differs || !closed.sent || !closed.stored || !stored
        || closed.stored->uuid != stored->uuid || closed.stored->id != stored->id)
        return std::nullopt;
    const Currency* currency = flow.context.primaryCurrency().get();
    double taken = 0;
    for (const auto& payment :
        closed.sent->payments.value_or(std::vector<std::shared_ptr<Payment>> {})) {
        if (payment && !payment->id)
            taken += payment->amount.value_or(0.0);
    }
    const Order& held = *closed.stored;
    tell(translate("sale_stored_otherwise",
             {{QStringLiteral("number"), held.orderNumber.value_or(QString())},
                 {QStringLiteral("total"), helpers::getAmountWithCurrency(held.total, currency)},
                 {QStringLiteral("received"),
                     helpers::getAmountWithCurrency(held.receivedAmount, currency)},
                 {QStringLiteral("sent_total"),
                     helpers::getAmountWithCurrency(closed.sent->total, currency)},
                 {QStringLiteral("taken"), helpers::getAmountWithCurrency(taken, currency)}}),
        false);
    return CheckoutFlow::Outcome {CheckoutResult::storedOtherwise, closed.stored};
}

// After a save: the saved orders reloaded, the good news, and a restaurant's kitchen tickets.
CheckoutFlow::Outcome finishSaved(const CheckoutFlow& flow, const std::shared_ptr<Order>& saved,
    const CheckoutFlow::Tell& tell, bool restaurant)
{
    detach(flow.sale.getSavedOrders());
    tell(translate("order_saved"), true);
    if (restaurant)
        flow.printOrderTasks(*saved);
    return {CheckoutResult::saved, saved};
}

// The stored sale of a successful insert, null otherwise.
std::shared_ptr<Order> storedSale(ActionOutcome<Order>& outcome)
{
    if (!outcome.ok() || !outcome.value)
        return nullptr;
    return std::make_shared<Order>(std::move(*outcome.value));
}

} // namespace

QCoro::Task<CheckoutFlow::Outcome> CheckoutFlow::save(Ask askTitle, Ask askTable, Tell tell) const
{
    // Copied into the frame: the flow object may be a temporary of the caller.
    const CheckoutFlow flow = *this;
    if (!tell)
        tell = quiet;
    SaleStore& sale = flow.sale;
    if (sale.items().empty()) {
        tell(translate("No items to save"), false);
        co_return Outcome {CheckoutResult::empty, {}};
    }
    if (sale.inserting())
        co_return Outcome {CheckoutResult::busy, {}};
    if (refusedInDoubt(sale, tell))
        co_return Outcome {CheckoutResult::inDoubt, {}};
    if (refusedTooLarge(sale, tell))
        co_return Outcome {CheckoutResult::tooLarge, {}};
    // Where the sale is made: the session may end before its answer comes.
    const bool restaurant = flow.context.isRestaurant();
    // An order taken back with a title (an empty one too) is saved as it is.
    if (!sale.newOrder()->title) {
        bool answered = true;
        if (restaurant) {
            detach(flow.tables.getSaleTables());
            if (askTable)
                answered = co_await askTable();
        } else if (askTitle) {
            answered = co_await askTitle();
        }
        if (!answered)
            co_return Outcome {CheckoutResult::declined, {}};
        if (sale.items().empty()) {
            tell(translate("No items to save"), false);
            co_return Outcome {CheckoutResult::empty, {}};
        }
        if (sale.inserting())
            co_return Outcome {CheckoutResult::busy, {}};
    }
    sale.setStatus(OrderStatus::pending);
    ActionOutcome<Order> outcome = co_await sale.insert();
    const std::shared_ptr<Order> saved = storedSale(outcome);
    if (!saved) {
        tellWhySaleFailed(outcome, tell);
        co_return Outcome {CheckoutResult::failed, {}};
    }
    if (const std::optional<Outcome> otherwise = storedOtherwise(flow, saved, tell))
        co_return *otherwise;
    co_return finishSaved(flow, saved, tell, restaurant);
}

namespace {

// After a bill or a payment: the receipt printed or offered, the saved orders reloaded when the
// sale was one of them, and the good news.
CheckoutFlow::Outcome finish(
    const CheckoutFlow& flow, const std::shared_ptr<Order>& order, const CheckoutFlow::Tell& tell)
{
    const std::shared_ptr<StoreModel> store = flow.context.store();
    CheckoutResult result = CheckoutResult::showReceipt;
    if (store && store->autoPrintReceipt == true) {
        flow.printReceipt(*order);
        result = CheckoutResult::printed;
    }
    if (flow.sale.isPendingOrder(*order))
        detach(flow.sale.getSavedOrders());
    tell(translate("order_success"), true);
    return {result, order};
}

} // namespace

QCoro::Task<CheckoutFlow::Outcome> CheckoutFlow::bill(Tell tell) const
{
    const CheckoutFlow flow = *this;
    if (!tell)
        tell = quiet;
    SaleStore& sale = flow.sale;
    if (sale.items().empty()) {
        tell(translate("no_item_to_bill"), false);
        co_return Outcome {CheckoutResult::empty, {}};
    }
    if (sale.inserting())
        co_return Outcome {CheckoutResult::busy, {}};
    if (refusedInDoubt(sale, tell))
        co_return Outcome {CheckoutResult::inDoubt, {}};
    if (refusedTooLarge(sale, tell))
        co_return Outcome {CheckoutResult::tooLarge, {}};
    sale.setStatus(OrderStatus::billed);
    ActionOutcome<Order> outcome = co_await sale.insert();
    const std::shared_ptr<Order> billed = storedSale(outcome);
    if (!billed) {
        tellWhySaleFailed(outcome, tell);
        co_return Outcome {CheckoutResult::failed, {}};
    }
    if (const std::optional<Outcome> otherwise = storedOtherwise(flow, billed, tell))
        co_return *otherwise;
    co_return finish(flow, billed, tell);
}

QCoro::Task<PayReadiness> CheckoutFlow::readyToPay() const
{
    SaleStore& cart = sale;
    const std::shared_ptr<const Order> taken = cart.newOrder();
    QCoro::Task<PayReadiness> readying = cart.readyToPay(taken);
    PayReadiness ready = co_await std::move(readying);
    // The cart took another sale meanwhile: the payment would be typed for an order it no
    // longer holds.
    if (ready && cart.newOrder()->uuid != taken->uuid)
        co_return PayReadiness {nullptr, translate("payment_order_changed")};
    co_return ready;
}

QCoro::Task<CheckoutFlow::Outcome> CheckoutFlow::pay(
    std::shared_ptr<const Order> order, PaymentEntry entry, Tell tell) const
{
    const CheckoutFlow flow = *this;
    if (!tell)
        tell = quiet;
    SaleStore& sale = flow.sale;
    if (sale.inserting())
        co_return Outcome {CheckoutResult::busy, {}};
    // A payment typed for a sale in doubt is never put into it: the sale goes out again only
    // as it was.
    if (refusedInDoubt(sale, tell))
        co_return Outcome {CheckoutResult::inDoubt, {}};
    // The payment belongs to the order it was typed for: a sale saved or cleared meanwhile has
    // made way for another order, which must not take it.
    if (!order || sale.newOrder() != order || sale.items().empty()) {
        tell(translate("payment_order_changed"), false);
        co_return Outcome {CheckoutResult::orderChanged, {}};
    }
    if (refusedTooLarge(sale, tell))
        co_return Outcome {CheckoutResult::tooLarge, {}};
    // The one path before a payment: an order taken back whose earlier payment is still being
    // checked takes no other (that one may already have paid what this one would pay again).
    QCoro::Task<PayReadiness> readying = flow.readyToPay();
    const PayReadiness ready = co_await std::move(readying);
    if (!ready || sale.newOrder() != order) {
        tell(ready.refusal.isEmpty() ? translate("payment_order_changed") : ready.refusal, false);
        co_return Outcome {CheckoutResult::busy, {}};
    }
    const std::shared_ptr<User> user = flow.context.user();
    Payment payment = paymentFrom(std::move(entry), user);
    sale.setStatus(OrderStatus::completed);
    ActionOutcome<Order> outcome = co_await sale.insert(std::move(payment));
    const std::shared_ptr<Order> paid = storedSale(outcome);
    if (!paid) {
        tellWhySaleFailed(outcome, tell);
        co_return Outcome {CheckoutResult::failed, {}};
    }
    if (const std::optional<Outcome> otherwise = storedOtherwise(flow, paid, tell))
        co_return *otherwise;
    const std::shared_ptr<StoreModel> store = flow.context.store();
    if (store && store->showPrintOption == true)
        co_return Outcome {CheckoutResult::showInvoice, paid};
    co_return finish(flow, paid, tell);
}

namespace {

// A sale in doubt that turned out stored: it ends as its first sending would have ended.
CheckoutFlow::Outcome endStored(
    const CheckoutFlow& flow, const std::shared_ptr<Order>& stored, const CheckoutFlow::Tell& tell)
{
    if (const std::optional<CheckoutFlow::Outcome> otherwise = storedOtherwise(flow, stored, tell))
        return *otherwise;
    if (!stored->status || *stored->status == OrderStatus::pending
        || *stored->status == OrderStatus::cooking)
        return finishSaved(flow, stored, tell, flow.context.isRestaurant());
    const std::shared_ptr<StoreModel> store = flow.context.store();
    if (stored->isCompleted() && store && store->showPrintOption == true)
        return {CheckoutResult::showInvoice, stored};
    return finish(flow, stored, tell);
}

// Why a sale cannot be sent again or checked now, if it cannot.
std::optional<CheckoutResult> notSettleable(const SaleStore& sale)
{
    if (sale.inserting() || sale.checking())
        return CheckoutResult::busy;
    if (!sale.inDoubt())
        return CheckoutResult::empty;
    return std::nullopt;
}

} // namespace

QCoro::Task<CheckoutFlow::Outcome> CheckoutFlow::resend(Tell tell) const
{
    const CheckoutFlow flow = *this;
    if (!tell)
        tell = quiet;
    SaleStore& sale = flow.sale;
    if (const std::optional<CheckoutResult> refused = notSettleable(sale))
        co_return Outcome {*refused, {}};
    ActionOutcome<Order> outcome = co_await sale.resend();
    const std::shared_ptr<Order> stored = storedSale(outcome);
    if (!stored) {
        tellWhySaleFailed(outcome, tell);
        co_return Outcome {CheckoutResult::failed, {}};
    }
    co_return endStored(flow, stored, tell);
}

QCoro::Task<CheckoutFlow::Outcome> CheckoutFlow::check(Tell tell) const
{
    const CheckoutFlow flow = *this;
    if (!tell)
        tell = quiet;
    SaleStore& sale = flow.sale;
    if (const std::optional<CheckoutResult> refused = notSettleable(sale))
        co_return Outcome {*refused, {}};
    const ActionOutcome<WriteVerdict> outcome = co_await sale.check();
    if (!outcome.ok())
        co_return Outcome {CheckoutResult::failed, {}};
    const WriteVerdict& verdict = *outcome.value;
    if (verdict.stored() && verdict.copy)
        co_return endStored(flow, verdict.copy, tell);
    if (verdict.notStored()) {
        tell(translate("sale_not_stored"), false);
        co_return Outcome {CheckoutResult::notStored, {}};
    }
    if (verdict.doubt == WriteVerdict::Doubt::settling) {
        tell(translate("sale_still_settling"), false);
        co_return Outcome {CheckoutResult::stillChecking, {}};
    }
    tell(translate("sale_check_unreadable"), false);
    co_return Outcome {CheckoutResult::checkUnreadable, {}};
}

double CheckoutFlow::amountDue() const
{
    const Order& order = *sale.newOrder();
    return paymentMath::amountToPrefill(order.total, order.receivedAmount);
}

void CheckoutFlow::printOrderTasks(const Order& order) const
{
    for (PrintRequest& request : orderTaskRequests(order, language))
        printer.submit(std::move(request));
}

void CheckoutFlow::printReceipt(const Order& order) const
{
    const std::shared_ptr<StoreModel> store = context.store();
    printer.submit(receiptRequest(
        store.get(), order, store ? store->primaryCurrency.get() : nullptr, language));
}
