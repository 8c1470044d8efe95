#include "presentation/order/store/sale_store.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <QDateTime>
#include <QPointer>
#include <QUuid>

#include "core/async/detach.h"
#include "core/http/api_exception.h"
#include "core/i18n/app_localizations.h"
#include "core/store/failure.h"
#include "core/widgets/number_text.h"
#include "presentation/context/current_context.h"
#include "presentation/customer/store/customer_store.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/product/store/product_store.h"
#include "utils/helpers.h"

namespace {

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString now()
{
    return helpers::getStandardFormattedDateTime(QDateTime::currentDateTime());
}

std::optional<qint64> wholeNumberIn(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

const OrderItemList& noItems()
{
    static const OrderItemList empty;
    return empty;
}

// How the sale in doubt is looked for on the back end: pages of this many orders, and at most
// this many pages.
constexpr qint64 findStoredPageSize = 50;
constexpr qint64 findStoredPages = 40;

QString orderLineKey(const Product& product, const std::shared_ptr<Variant>& variant,
    const std::optional<QString>& note)
{
    OrderItem probe;
    probe.productId = product.id;
    probe.uuid = product.uuid;
    probe.variant = variant;
    probe.note = note;
    return probe.checkKey();
}

std::shared_ptr<OrderItem> makeLine(const std::shared_ptr<Product>& product,
    const std::shared_ptr<Variant>& variant, double quantity, const std::optional<QString>& note)
{
    auto line = std::make_shared<OrderItem>();
    line->name = product->name;
    if (variant) {
        line->name = product->name.value_or(QString()) + QStringLiteral(" (")
            + variant->name.value_or(QString()) + QStringLiteral(")");
        line->barcode = variant->barcode;
        line->price = variant->price;
        line->variantId = variant->id;
    } else {
        line->barcode = product->barcode;
        line->price = product->price;
    }
    line->quantity = quantity;
    line->total = line->price;
    line->productId = product->id;
    line->uuid = product->uuid;
    line->product = product;
    line->variant = variant;
    line->note = note;
    // The printer of the product's category prints the line's kitchen ticket.
    if (product->category && product->category->printer) {
        const PrinterModel& printer = *product->category->printer;
        line->printerAddress = printer.address;
        if (printer.port)
            line->printerPort = wholeNumberIn(*printer.port);
    }
    return line;
}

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

} // namespace

SaleStore::SaleStore(SaleUseCases useCases, SaleNeighbours neighbours, CurrentContext& context,
    std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_neighbours(neighbours), m_context(context),
      m_errorStore(std::move(errorStore)), m_newOrder(std::make_shared<Order>()),
      m_paymentUuid(newUuid())
{
    // Offline the connection icon says so, not a banner.
    m_readingSaved.setQuietWhen(
        [](const Failure& failure) { return failure.kind == Failure::Kind::connection; });
    m_settling.setQuietWhen([](const Failure&) { return true; });

    connect(&m_inserting, &StoreAction::loadingChanged, this, &SaleStore::insertingChanged);
    connect(&m_checking, &StoreAction::loadingChanged, this, &SaleStore::insertingChanged);
    connect(&m_context, &CurrentContext::storeChanged, this, &SaleStore::restoreSaleInDoubt);
    connect(&m_context, &CurrentContext::userChanged, this, &SaleStore::restoreSaleInDoubt);
    // A payment that reaches an order taken back into the cart is the cart's too.
    connect(&m_neighbours.orders, &OrdersStore::paymentAdded, this,
        qOverload<const std::shared_ptr<Payment>&>(&SaleStore::takeIntoReopened));
    connect(&m_neighbours.orders, &OrdersStore::orderLookedUp, this,
        qOverload<const std::shared_ptr<Order>&>(&SaleStore::takeIntoReopened));
    // The store and the account may be known already, read from this terminal at the start.
    restoreSaleInDoubt();
}

SaleStore::~SaleStore() = default;

// ---------------------------------------------------------------- observables

const OrderItemList& SaleStore::items() const
{
    return m_newOrder->items ? *m_newOrder->items : noItems();
}

void SaleStore::setNewOrder(std::shared_ptr<Order> order)
{
    if (m_newOrder == order)
        return;
    m_newOrder = std::move(order);
    emit newOrderChanged();
}

void SaleStore::setInDoubt(std::shared_ptr<const Order> sent)
{
    if (m_inDoubt == sent)
        return;
    m_inDoubt = std::move(sent);
    emit inDoubtChanged();
}

std::shared_ptr<Payment> SaleStore::salePayment() const
{
    for (const auto& payment :
        m_newOrder->payments.value_or(std::vector<std::shared_ptr<Payment>> {})) {
        if (payment && payment->uuid == m_paymentUuid)
            return payment;
    }
    return nullptr;
}

void SaleStore::setCustomerValue(std::shared_ptr<Customer> customer)
{
    if (m_customer == customer)
        return;
    m_customer = std::move(customer);
    emit customerChanged();
}

void SaleStore::assignCustomer(std::shared_ptr<Customer> customer)
{
    setCustomerValue(std::move(customer));
}

void SaleStore::setSavedOrdersResponse(std::optional<OrdersResponse> response)
{
    if (!m_savedOrdersResponse && !response)
        return;
    m_savedOrdersResponse = std::move(response);
    emit savedOrdersChanged();
}

// ---------------------------------------------------------------- the sale in progress

void SaleStore::createNewForm()
{
    startNewSale(m_context.user(), m_context.store());
}

void SaleStore::startNewSale(
    const std::shared_ptr<User>& user, const std::shared_ptr<StoreModel>& store)
{
    auto order = std::make_shared<Order>();
    order->uuid = newUuid();
    order->discountType = QStringLiteral("percentage");
    order->total = 0.0;
    order->taxAmount = 0.0;
    order->userId = user ? user->id : std::nullopt;
    order->user = user;
    order->createdAt = now();
    if (store) {
        order->taxType = store->taxType;
        order->taxName = store->taxName;
        order->taxRate = store->taxRate;
        order->allowOfflineUsage = store->storeType == QStringLiteral("mart");
    }
    setNewOrder(std::move(order));
    m_cutOffSale.reset();
    m_reopened = false;
    m_paymentUuid = newUuid();
    setInDoubt(nullptr);

    setCustomerValue(nullptr);
    emit cartChanged();
}

void SaleStore::addToCart(const std::shared_ptr<Product>& product, std::shared_ptr<Variant> variant,
    double quantity, std::optional<QString> note)
{
    if (!product)
        return;
    if (cartLocked())
        return;
    Order& order = *m_newOrder;
    if (!order.items)
        order.items.emplace();
    OrderItemList& lines = *order.items;

    const QString key = orderLineKey(*product, variant, note);
    bool matched = false;
    for (const auto& line : lines) {
        if (line && line->checkKey() == key) {
            line->quantity = line->quantity.value_or(0.0) + quantity;
            matched = true;
        }
    }
    if (!matched)
        lines.push_back(makeLine(product, variant, quantity, note));

    order.calculate();
    emit cartChanged();
}

void SaleStore::changeQty(
    const std::shared_ptr<OrderItem>& line, const QString& note, double quantity)
{
    if (!line)
        return;
    if (cartLocked())
        return;
    const OrderItemList& lines = items();
    // The given line is usually one of these; once it carries the new note, the lines after it
    // are compared with that note.
    for (const auto& candidate : lines) {
        if (candidate && candidate->checkKey() == line->checkKey()) {
            candidate->quantity = quantity;
            candidate->note = note;
        }
    }
    // A fresh copy so that views of the order redraw; it keeps the same lines, so they are
    // not copied.
    Order shell = *m_newOrder;
    shell.items.reset();
    auto copy = std::make_shared<Order>(shell.deepCopy());
    copy->items = m_newOrder->items;
    copy->calculate();
    setNewOrder(std::move(copy));
    emit cartChanged();
}

void SaleStore::removeFromCart(const std::shared_ptr<OrderItem>& line)
{
    if (!line)
        return;
    if (cartLocked())
        return;
    const QString key = line->checkKey();
    OrderItemList kept;
    for (const auto& candidate : items()) {
        if (!candidate || candidate->checkKey() != key)
            kept.push_back(candidate);
    }
    m_newOrder->items = std::move(kept);
    m_newOrder->calculate();
    emit cartChanged();
}

double SaleStore::totalQuantity() const
{
    double sum = 0.0;
    for (const auto& line : items()) {
        if (line)
            sum += line->quantity.value_or(0.0);
    }
    return sum;
}

bool SaleStore::cartLocked() const
{
    return m_inserting.loading() || m_checking.loading() || inDoubt();
}

void SaleStore::calculate(const QString& discountType, const QString& discountValue)
{
    if (cartLocked())
        return;
    setDiscountType(discountType);
    setDiscount(discountValue);
    m_newOrder->calculate();
    emit cartChanged();
}

void SaleStore::setDiscountType(const QString& discountType)
{
    if (cartLocked())
        return;
    m_newOrder->discountType = discountType;
    m_newOrder->calculate();
    emit cartChanged();
}

void SaleStore::setDiscount(const QString& value)
{
    if (cartLocked())
        return;
    if (m_newOrder->discountType == QStringLiteral("percentage"))
        m_newOrder->discountPercentage = wholeNumberIn(value);
    else
        m_newOrder->discount = FormParts::readNumber(value);
    m_newOrder->calculate();
    emit cartChanged();
}

void SaleStore::setNote(std::optional<QString> note)
{
    if (cartLocked())
        return;
    m_newOrder->note = std::move(note);
}

void SaleStore::setShowNoteInReceipt(bool show)
{
    if (cartLocked())
        return;
    m_newOrder->showNoteInReceipt = show;
}

void SaleStore::setTitle(std::optional<QString> title)
{
    if (cartLocked())
        return;
    m_newOrder->title = std::move(title);
}

void SaleStore::setTable(std::optional<qint64> tableId, std::optional<qint64> persons)
{
    if (cartLocked())
        return;
    m_newOrder->tableId = tableId;
    m_newOrder->personCount = persons;
}

void SaleStore::setStatus(OrderStatus status)
{
    if (cartLocked())
        return;
    m_newOrder->status = status;
}

void SaleStore::setCustomer(std::shared_ptr<Customer> customer)
{
    if (!customer || cartLocked())
        return;
    m_newOrder->customerId = customer->id;
    m_newOrder->customer = customer;
    setCustomerValue(std::move(customer));
}

void SaleStore::removeCustomer()
{
    if (cartLocked())
        return;
    m_newOrder->customerId.reset();
    m_newOrder->customer.reset();
    setCustomerValue(nullptr);
}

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
        payment->createdAt = now();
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

void SaleStore::closeStored(const Order& stored, const std::shared_ptr<User>& user,
    const std::shared_ptr<StoreModel>& store)
{
    auto kept = std::make_shared<Order>(stored);
    m_insertOrderResponse = kept;
    m_neighbours.orders.showStored(kept);
    startNewSale(user, store);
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
        sale->createdAt = now();
        sale->userId = user ? user->id : std::nullopt;
        sale->user = user;
    }
    attachPayment(*sale, std::move(payment));

    auto apply = [this, user, store](const Order& inserted) { closeStored(inserted, user, store); };
    // The repository gets an order of its own: the cart's lines and the sale's payment stay
    // this store's, and what is sent or kept offline does not change with them meanwhile.
    Order sent = sale->deepCopy();
    // What went out, kept as it is should its outcome stay unknown.
    auto asSent = std::make_shared<const Order>(sent.deepCopy());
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
    if (outcome.failedWith(Failure::Kind::outcomeUnknown)
        || outcome.failedWith(Failure::Kind::noAnswer)) {
        // The back end may hold it as it went out: it stays so until it is sent again or
        // checked.
        setInDoubt(asSent);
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
    auto apply = [this, user, store](const Order& inserted) { closeStored(inserted, user, store); };
    Order again = m_inDoubt->deepCopy();
    auto keptHere = std::make_shared<bool>(false);
    QCoro::Task<Order> work = sendOrder(m_useCases.insertOrder, std::move(again), keptHere);
    QCoro::Task<ActionOutcome<Order>> running = m_inserting.run(std::move(work), apply);
    ActionOutcome<Order> outcome = co_await std::move(running);
    // Kept here as an unsent record as the session ended: it is no longer the cart's.
    if (outcome.failedWith(Failure::Kind::unauthenticated) && *keptHere)
        startNewSale(user, store);
    co_return outcome;
}

QCoro::Task<ActionOutcome<std::shared_ptr<Order>>> SaleStore::check()
{
    if (m_inserting.loading() || m_checking.loading() || !m_inDoubt)
        co_return ActionOutcome<std::shared_ptr<Order>> {};
    const std::shared_ptr<User> user = m_context.user();
    const std::shared_ptr<StoreModel> store = m_context.store();
    const std::shared_ptr<const Order> sent = m_inDoubt;
    auto apply = [this, user, store, sent](const std::shared_ptr<Order>& found) {
        // The session ended meanwhile: the next entry reads the sale again.
        if (m_inDoubt != sent)
            return;
        // Its outcome is known now: nothing of it is kept for a restart.
        if (sent->uuid) {
            QString uuid = *sent->uuid;
            m_settling.start(m_useCases.forgetWriteInDoubt.call(std::move(uuid)), [](bool) {});
        }
        if (found) {
            closeStored(*found, user, store);
            return;
        }
        // Not stored: an open sale again, whose payment was never taken.
        dropUnconfirmedPayment(*m_newOrder);
        setInDoubt(nullptr);
        emit cartChanged();
    };
    Order asSent = sent->deepCopy();
    QCoro::Task<std::shared_ptr<Order>> work = findStored(std::move(asSent));
    co_return co_await m_checking.run(std::move(work), apply);
}

QCoro::Task<std::shared_ptr<Order>> SaleStore::findStored(Order sent)
{
    // The back end lists its orders by user and day, not by uuid: the sale's user's orders of
    // the days around the sale's are read to the end, and the sale is the one with its uuid.
    GetOrdersParams query;
    query.userId = sent.userId;
    query.itemsPerPage = findStoredPageSize;
    const QDateTime made = QDateTime::fromString(
        sent.createdAt.value_or(QString()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (made.isValid()) {
        query.startDate = made.addDays(-1);
        query.endDate = made.addDays(1);
    }
    for (qint64 page = 1; page <= findStoredPages; ++page) {
        query.page = page;
        GetOrdersParams asked = query;
        const OrdersResponse answer = co_await m_useCases.getOrders.call(std::move(asked));
        const std::vector<std::shared_ptr<Order>> rows
            = answer.data.value_or(std::vector<std::shared_ptr<Order>> {});
        for (const auto& row : rows) {
            if (row && row->uuid && row->uuid == sent.uuid)
                co_return row;
        }
        const qint64 last = answer.meta && answer.meta->lastPage ? *answer.meta->lastPage : page;
        if (rows.empty() || page >= last)
            co_return std::shared_ptr<Order>();
    }
    // Too many orders to read them all: it is not known whether the sale is among them.
    throw OutcomeUnknownError("order_outcome_unknown");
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

QCoro::Task<bool> SaleStore::deleteOrder(std::shared_ptr<Order> order)
{
    if (!order)
        co_return false;
    QCoro::Task<bool> work = m_useCases.deleteOrder.call(*order);
    QCoro::Task<ActionOutcome<bool>> running = m_deleting.run(std::move(work));
    const ActionOutcome<bool> outcome = co_await std::move(running);
    co_return outcome.ok();
}

QCoro::Task<void> SaleStore::deleteAndReload(std::shared_ptr<Order> order)
{
    const bool deleted = co_await deleteOrder(std::move(order));
    // Not deleted also when the store went away meanwhile: nothing is touched then.
    if (!deleted)
        co_return;
    QPointer<SaleStore> self(this);
    co_await m_neighbours.orders.getOrders(1, OrderStatus::pending);
    // The deleted order was one of the saved orders the sale screen counts.
    if (self)
        co_await getSavedOrders();
}

void SaleStore::clearCart()
{
    // A sale in doubt may be stored with the money taken: it is sent again or checked, never
    // dropped.
    if (cartLocked())
        return;
    if (m_newOrder->id && !m_newOrder->isCompleted())
        detach(deleteAndReload(m_newOrder));
    // A sale kept in doubt that the cashier drops is settled: it does not come back.
    if (!items().empty() && m_newOrder->uuid) {
        QString uuid = *m_newOrder->uuid;
        m_settling.start(m_useCases.forgetWriteInDoubt.call(std::move(uuid)), [](bool) {});
    }
    createNewForm();
}

void SaleStore::extractSavedOrder(std::shared_ptr<Order> order)
{
    if (!order)
        return;
    if (cartLocked())
        return;
    // The cart edits a copy: the listed order stays as it was until the sale is stored, so
    // lines changed and not saved never show in the lists nor prefill a payment there.
    auto copy = std::make_shared<Order>(order->deepCopy());
    m_reopened = true;
    setCustomerValue(copy->customer);
    setNewOrder(std::move(copy));
    emit cartChanged();
}

void SaleStore::resetForEntry(std::optional<qint64> userId, std::optional<qint64> storeId)
{
    const bool keepSale = m_cutOffSale && userId && storeId && m_cutOffSale->userId == userId
        && m_cutOffSale->storeId == storeId && !items().empty();
    if (!keepSale) {
        reset();
        return;
    }
    m_cutOffSale.reset();
    forgetLists();
}

void SaleStore::reset()
{
    m_cutOffSale.reset();
    // The next entry reads what is kept in doubt for its store and account.
    m_inDoubtRead.forget();
    m_reopened = false;
    m_neighbours.orders.forgetPaymentChecks();
    setNewOrder(std::make_shared<Order>());
    m_paymentUuid = newUuid();
    setInDoubt(nullptr);
    setCustomerValue(nullptr);
    forgetLists();
    emit cartChanged();
}

void SaleStore::forgetLists()
{
    m_neighbours.customers.forgetSaleCustomers();
    m_neighbours.products.forgetSaleProducts();
}
