#include "presentation/order/store/sale_store.h"

#include <algorithm>
#include <cmath>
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
        if (kind == Failure::Kind::outcomeUnknown)
            throw UserMessageError("order_outcome_unknown");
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
    connect(&m_context, &CurrentContext::storeChanged, this, &SaleStore::restoreSaleInDoubt);
    connect(&m_context, &CurrentContext::userChanged, this, &SaleStore::restoreSaleInDoubt);
    // A payment that reaches an order taken back into the cart is the cart's too.
    connect(&m_neighbours.orders, &OrdersStore::paymentAdded, this,
        qOverload<const std::shared_ptr<Payment>&>(&SaleStore::takeIntoReopened));
    connect(&m_neighbours.orders, &OrdersStore::orderLookedUp, this,
        qOverload<const std::shared_ptr<Order>&>(&SaleStore::takeIntoReopened));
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
    return m_inserting.loading();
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
    m_newOrder->discountType = discountType;
    m_newOrder->calculate();
    emit cartChanged();
}

void SaleStore::setDiscount(const QString& value)
{
    if (m_newOrder->discountType == QStringLiteral("percentage"))
        m_newOrder->discountPercentage = wholeNumberIn(value);
    else
        m_newOrder->discount = FormParts::readNumber(value);
    m_newOrder->calculate();
    emit cartChanged();
}

void SaleStore::setNote(std::optional<QString> note)
{
    m_newOrder->note = std::move(note);
}

void SaleStore::setCustomer(std::shared_ptr<Customer> customer)
{
    if (!customer)
        return;
    m_newOrder->customerId = customer->id;
    m_newOrder->customer = customer;
    setCustomerValue(std::move(customer));
}

void SaleStore::attachPayment(Order& order, std::optional<Payment> payment)
{
    const auto salesOwn = [this](const std::shared_ptr<Payment>& kept) {
        return kept && kept->uuid == m_paymentUuid;
    };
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
    if (order.payments && std::erase_if(*order.payments, salesOwn) > 0)
        order.calculate();
}

QCoro::Task<ActionOutcome<Order>> SaleStore::insert(std::optional<Payment> payment)
{
    // A second click while the sale is on its way must not send it twice.
    if (m_inserting.loading())
        co_return ActionOutcome<Order> {};
    // Who made the sale, and where: the session may end before its answer comes.
    const std::shared_ptr<User> user = m_context.user();
    const std::shared_ptr<StoreModel> store = m_context.store();
    const std::shared_ptr<Order> sale = m_newOrder;
    // A sale is dated when it is stored, not when its empty cart was opened (after the last
    // sale, maybe the day before); an order taken back keeps the time it was first stored.
    if (!m_reopened)
        sale->createdAt = now();
    attachPayment(*sale, std::move(payment));

    auto apply = [this, user, store](const Order& inserted) {
        auto stored = std::make_shared<Order>(inserted);
        m_insertOrderResponse = stored;
        m_neighbours.orders.showStored(stored);
        startNewSale(user, store);
    };
    // The repository gets an order of its own: the cart's lines and the sale's payment stay
    // this store's, and what is sent or kept offline does not change with them meanwhile.
    Order sent = sale->deepCopy();
    auto keptHere = std::make_shared<bool>(false);
    QCoro::Task<Order> work = sendOrder(m_useCases.insertOrder, std::move(sent), keptHere);
    QCoro::Task<ActionOutcome<Order>> running = m_inserting.run(std::move(work), apply);
    ActionOutcome<Order> outcome = co_await std::move(running);
    if (outcome.failedWith(Failure::Kind::unauthenticated))
        keepCutOffSale(*keptHere, user, store);
    co_return outcome;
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
    setCustomerValue(nullptr);
    forgetLists();
    emit cartChanged();
}

void SaleStore::forgetLists()
{
    m_neighbours.customers.forgetSaleCustomers();
    m_neighbours.products.forgetSaleProducts();
}
