/*
 * Holds the cart of the sale in progress as one shared Order, which the sale screen edits. Every
 * cart edit runs through change(), which refuses while an insert or a check is loading or a sale
 * is in doubt, and otherwise emits cartChanged. Lines are matched by the same checkKey() that
 * OrderItem computes, so adding a product that is already in the cart raises that line's quantity.
 * startNewSale builds a fresh order and a fresh payment uuid, while reset also forgets in-doubt
 * reads, payment checks and the neighbour lists. The constructor wires loading, context and
 * orders-store signals to this store.
 */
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

// Reads the trimmed text as a whole number. Text that toLongLong rejects, such as "" or "12.5",
// gives nullopt rather than 0, while " 42 " gives 42.
std::optional<qint64> wholeNumberIn(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A static empty list, so items() can return a reference even when the order has no item list.
const OrderItemList& noItems()
{
    static const OrderItemList empty;
    return empty;
}

// A throwaway item carries only product id, uuid, variant and note, so the key comes from the same
// checkKey() as real lines and addToCart can compare the two.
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

// With a variant, the name becomes "Product (Variant)" and the barcode, price and variant id come
// from the variant. Without one, they come from the product.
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
        // The printer's port is text. A port that is not a whole number leaves printerPort empty.
        if (printer.port)
            line->printerPort = wholeNumberIn(*printer.port);
    }
    return line;
}

} // namespace

// m_newOrder starts as a bare Order with no uuid until startNewSale runs. The payment uuid is
// fresh from the start.
SaleStore::SaleStore(SaleUseCases useCases, SaleNeighbours neighbours, CurrentContext& context,
    const Clock& clock, std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_neighbours(neighbours), m_context(context),
      m_clock(clock), m_errorStore(std::move(errorStore)), m_newOrder(std::make_shared<Order>()),
      m_paymentUuid(freshUuid())
{
    // Offline the connection icon says so, not a banner.
    m_readingSaved.setQuietWhen(
        [](const Failure& failure) { return failure.kind == Failure::Kind::connection; });
    // Every settling failure is silent. These are background forgets of kept writes, started by
    // clearCart.
    m_settling.setQuietWhen([](const Failure&) { return true; });

    // Both loading flags lock the cart through cartLocked, so either one's change is announced as
    // insertingChanged.
    connect(&m_inserting, &StoreAction::loadingChanged, this, &SaleStore::insertingChanged);
    connect(&m_checking, &StoreAction::loadingChanged, this, &SaleStore::insertingChanged);
    // A change of store or account reads again what is kept in doubt for the new pair.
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

QString SaleStore::freshUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString SaleStore::timeNow()
{
    return helpers::getStandardFormattedDateTime(QDateTime::currentDateTime());
}

// ---------------------------------------------------------------- observables

const OrderItemList& SaleStore::items() const
{
    return m_newOrder->items ? *m_newOrder->items : noItems();
}

void SaleStore::setNewOrder(std::shared_ptr<Order> order)
{
    // Pointers are compared, so edits made in place on the same Order emit only cartChanged. This
    // is why changeQty swaps in a new Order.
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

// Finds the current order's payment whose uuid is m_paymentUuid. startNewSale and reset renew that
// uuid, so a payment of an earlier sale never matches. Returns nullptr when none does.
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
    // Skips only when both the old and the new response are empty. An equal new response still
    // emits.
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
    order->uuid = freshUuid();
    order->discountType = QStringLiteral("percentage");
    order->total = 0.0;
    order->taxAmount = 0.0;
    order->userId = user ? user->id : std::nullopt;
    order->user = user;
    order->createdAt = timeNow();
    if (store) {
        order->taxType = store->taxType;
        order->taxName = store->taxName;
        order->taxRate = store->taxRate;
        // Only a store whose type is "mart" allows offline use of the order.
        order->allowOfflineUsage = store->storeType == QStringLiteral("mart");
    }
    setNewOrder(std::move(order));
    // Clearing the cut-off mark, the reopened flag and the in-doubt order, plus the new payment
    // uuid, keeps nothing of the previous sale.
    m_cutOffSale.reset();
    m_reopened = false;
    m_paymentUuid = freshUuid();
    setInDoubt(nullptr);

    setCustomerValue(nullptr);
    emit cartChanged();
}

void SaleStore::addToCart(const std::shared_ptr<Product>& product, std::shared_ptr<Variant> variant,
    double quantity, std::optional<QString> note)
{
    if (!product)
        return;
    // If the cart is locked, change() drops the edit silently. For example, adding a product with
    // no variant and no note twice, quantity 1 each, leaves one line with quantity 2.
    change([&] {
        Order& order = *m_newOrder;
        if (!order.items)
            order.items.emplace();
        OrderItemList& lines = *order.items;
        const QString key = orderLineKey(*product, variant, note);
        bool matched = false;
        // The loop does not stop at the first match. If several lines share the key, each one is
        // raised by the quantity.
        for (const auto& line : lines) {
            if (line && line->checkKey() == key) {
                line->quantity = line->quantity.value_or(0.0) + quantity;
                matched = true;
            }
        }
        if (!matched)
            lines.push_back(makeLine(product, variant, quantity, note));
        order.calculate();
    });
}

void SaleStore::changeQty(
    const std::shared_ptr<OrderItem>& line, const QString& note, double quantity)
{
    if (!line)
        return;
    change([&] {
        // The given line is usually one of these; once it carries the new note, the lines after
        // it are compared with that note.
        for (const auto& candidate : items()) {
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
    });
}

void SaleStore::removeFromCart(const std::shared_ptr<OrderItem>& line)
{
    if (!line)
        return;
    change([&] {
        // The key is taken before the loop. All lines with that key are removed, while null lines
        // are kept.
        const QString key = line->checkKey();
        OrderItemList kept;
        for (const auto& candidate : items()) {
            if (!candidate || candidate->checkKey() != key)
                kept.push_back(candidate);
        }
        m_newOrder->items = std::move(kept);
        m_newOrder->calculate();
    });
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
    // Any running insert or check, or a sale in doubt, makes every change() refuse.
    return m_inserting.loading() || m_checking.loading() || inDoubt();
}

// Returns false without running the edit or emitting when the cart is locked. The callers here
// ignore the result.
bool SaleStore::change(const std::function<void()>& edit)
{
    if (cartLocked())
        return false;
    edit();
    emit cartChanged();
    return true;
}

void SaleStore::calculate(const QString& discountType, const QString& discountValue)
{
    // The type must be set first, because setDiscount picks the field by the current type. In the
    // reverse order, the value would land in the old type's field.
    setDiscountType(discountType);
    setDiscount(discountValue);
}

void SaleStore::setDiscountType(const QString& discountType)
{
    change([&] {
        m_newOrder->discountType = discountType;
        m_newOrder->calculate();
    });
}

void SaleStore::setDiscount(const QString& value)
{
    change([&] {
        // A percentage must be a whole number, so "12.5" stores nullopt. Any other type reads a
        // number into discount, and the field of the other type is left as it was.
        if (m_newOrder->discountType == QStringLiteral("percentage"))
            m_newOrder->discountPercentage = wholeNumberIn(value);
        else
            m_newOrder->discount = FormParts::readNumber(value);
        m_newOrder->calculate();
    });
}

void SaleStore::setNote(std::optional<QString> note)
{
    change([&] { m_newOrder->note = std::move(note); });
}

void SaleStore::setShowNoteInReceipt(bool show)
{
    change([&] { m_newOrder->showNoteInReceipt = show; });
}

void SaleStore::setTitle(std::optional<QString> title)
{
    change([&] { m_newOrder->title = std::move(title); });
}

void SaleStore::setTable(std::optional<qint64> tableId, std::optional<qint64> persons)
{
    change([&] {
        m_newOrder->tableId = tableId;
        m_newOrder->personCount = persons;
    });
}

void SaleStore::setStatus(OrderStatus status)
{
    change([&] { m_newOrder->status = status; });
}

void SaleStore::setCustomer(std::shared_ptr<Customer> customer)
{
    // A null customer is ignored; removeCustomer clears it. Because setCustomerValue runs inside
    // change(), a locked cart keeps the old customer too.
    if (!customer)
        return;
    change([&] {
        m_newOrder->customerId = customer->id;
        m_newOrder->customer = customer;
        setCustomerValue(std::move(customer));
    });
}

void SaleStore::removeCustomer()
{
    change([&] {
        m_newOrder->customerId.reset();
        m_newOrder->customer.reset();
        setCustomerValue(nullptr);
    });
}

QCoro::Task<bool> SaleStore::deleteOrder(std::shared_ptr<Order> order)
{
    // Gives false for a null order or a failed deletion.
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
    // After the reload, the saved orders are read only if this store still exists.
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
    change([&] {
        // An order already stored on the back end and not completed is deleted in the background.
        // The coroutine gets its own shared pointer to it, so it outlives the cart's swap to a new
        // sale.
        if (m_newOrder->id && !m_newOrder->isCompleted())
            detach(deleteAndReload(m_newOrder));
        // A sale kept in doubt that the cashier drops is settled: it does not come back.
        if (!items().empty() && m_newOrder->uuid) {
            QString uuid = *m_newOrder->uuid;
            m_settling.start(m_useCases.forgetWriteInDoubt.call(std::move(uuid)), [](bool) {});
        }
        // The fresh sale takes the context's current user and store.
        createNewForm();
    });
}

void SaleStore::extractSavedOrder(std::shared_ptr<Order> order)
{
    if (!order)
        return;
    change([&] {
        // The cart edits a copy: the listed order stays as it was until the sale is stored, so
        // lines changed and not saved never show in the lists nor prefill a payment there.
        auto copy = std::make_shared<Order>(order->deepCopy());
        // The reopened flag is cleared again by startNewSale and reset.
        m_reopened = true;
        setCustomerValue(copy->customer);
        setNewOrder(std::move(copy));
    });
}

void SaleStore::resetForEntry(std::optional<qint64> userId, std::optional<qint64> storeId)
{
    // The cart is kept only for a cut-off sale with the same user and store, both known, and a
    // non-empty cart. For example, user 7 and store 3 returning as 7 and 3 keeps the sale, and
    // only the mark and the lists are cleared. Any mismatch, a missing id or an empty cart fully
    // resets.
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
    // Payment checks of the orders store belong to the entry that ends here.
    m_neighbours.orders.forgetPaymentChecks();
    // Unlike startNewSale, this leaves an Order with no uuid, user or tax settings until
    // createNewForm runs.
    setNewOrder(std::make_shared<Order>());
    m_paymentUuid = freshUuid();
    setInDoubt(nullptr);
    setCustomerValue(nullptr);
    forgetLists();
    emit cartChanged();
}

void SaleStore::forgetLists()
{
    // The customer and product lists that the sale screen uses are dropped in the neighbour
    // stores.
    m_neighbours.customers.forgetSaleCustomers();
    m_neighbours.products.forgetSaleProducts();
}
