#include "presentation/order/store/order_store.h"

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

std::shared_ptr<Payment> freshPayment()
{
    auto payment = std::make_shared<Payment>();
    payment->uuid = newUuid();
    return payment;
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
// the session ended, the cashier is told where the sale is kept.
QCoro::Task<Order> sendOrder(InsertOrderUseCase& insert, Order order)
{
    try {
        co_return co_await insert.call(std::move(order));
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

// A later payment. When the session ended, the cashier is told the payment was not recorded.
QCoro::Task<Payment> sendPayment(AddPaymentUseCase& add, Payment payment)
{
    try {
        co_return co_await add.call(std::move(payment));
    } catch (const ApiException&) {
        if (Failure::kindOf(std::current_exception()) == Failure::Kind::unauthenticated)
            throw SessionEndedError("payment_not_recorded_session_ended", false);
        throw;
    }
}

} // namespace

OrderStore::OrderStore(OrderUseCases useCases, CurrentContext& context,
    std::unique_ptr<ErrorStore> errorStore, QObject* parent)
    : QObject(parent), m_useCases(useCases), m_context(context),
      m_errorStore(std::move(errorStore)), m_newOrder(std::make_shared<Order>()),
      m_payment(freshPayment())
{
    // Local data stands in for the back end here: a connection failure is no news.
    const auto offline = [](std::exception_ptr failure) {
        return Failure::kindOf(failure) == Failure::Kind::connection;
    };
    // A lost answer is told with what the store does about it, not as "try again".
    m_paying.setQuietWhen([](std::exception_ptr failure) {
        const Failure::Kind kind = Failure::kindOf(failure);
        return kind == Failure::Kind::connection || kind == Failure::Kind::outcomeUnknown;
    });
    m_fetchingProducts.setQuietWhen(offline);
    m_fetchingCustomers.setQuietWhen(offline);
    m_readingSaved.setQuietWhen(offline);
    m_refreshing.setQuietWhen([](std::exception_ptr) { return true; });

    connect(&m_inserting, &StoreAction::loadingChanged, this, &OrderStore::insertingChanged);
    connect(&m_inserting, &StoreAction::loadingChanged, this, &OrderStore::checkingPaymentChanged);
    connect(&m_fetchingProducts, &StoreAction::loadingChanged, this, [this] {
        emit fetchingProductsChanged();
        emit loadingChanged();
    });
    connect(&m_fetchingCustomers, &StoreAction::loadingChanged, this,
        &OrderStore::fetchingCustomersChanged);
    connect(&m_sendingTempOrders, &StoreAction::loadingChanged, this,
        &OrderStore::sendingTempOrdersChanged);
    connect(&m_listing, &StoreAction::loadingChanged, this, &OrderStore::loadingOrdersChanged);
    connect(&m_context, &CurrentContext::storeChanged, this, &OrderStore::restoreWritesInDoubt);
    connect(&m_context, &CurrentContext::userChanged, this, &OrderStore::restoreWritesInDoubt);
}

OrderStore::~OrderStore() = default;

// ---------------------------------------------------------------- observables

const OrderItemList& OrderStore::items() const
{
    return m_newOrder->items ? *m_newOrder->items : noItems();
}

void OrderStore::setNewOrder(std::shared_ptr<Order> order)
{
    if (m_newOrder == order)
        return;
    m_newOrder = std::move(order);
    emit newOrderChanged();
}

void OrderStore::setPayment(std::shared_ptr<Payment> payment)
{
    if (m_payment == payment)
        return;
    m_payment = std::move(payment);
    emit paymentChanged();
}

void OrderStore::setCustomerValue(std::shared_ptr<Customer> customer)
{
    if (m_customer == customer)
        return;
    m_customer = std::move(customer);
    emit customerChanged();
}

void OrderStore::assignCustomer(std::shared_ptr<Customer> customer)
{
    setCustomerValue(std::move(customer));
}

void OrderStore::setOrder(std::shared_ptr<Order> order)
{
    if (m_order == order)
        return;
    m_order = std::move(order);
    emit orderChanged();
}

void OrderStore::setOrdersResponse(std::optional<OrdersResponse> response)
{
    if (!m_ordersResponse && !response)
        return;
    m_ordersResponse = std::move(response);
    emit ordersChanged();
}

void OrderStore::setSavedOrdersResponse(std::optional<OrdersResponse> response)
{
    if (!m_savedOrdersResponse && !response)
        return;
    m_savedOrdersResponse = std::move(response);
    emit savedOrdersChanged();
}

void OrderStore::setProductsResponse(std::optional<ProductsResponse> response)
{
    if (!m_productsResponse && !response)
        return;
    m_productsResponse = std::move(response);
    emit productsResponseChanged();
}

void OrderStore::setCustomersResponse(std::optional<CustomersResponse> response)
{
    if (!m_customersResponse && !response)
        return;
    m_customersResponse = std::move(response);
    emit customersResponseChanged();
}

// ---------------------------------------------------------------- the sale in progress

void OrderStore::createNewForm(std::shared_ptr<User> user, std::shared_ptr<StoreModel> store)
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

    auto payment = freshPayment();
    payment->userId = user ? user->id : std::nullopt;
    payment->user = user;
    payment->createdAt = now();
    setPayment(std::move(payment));

    setCustomerValue(nullptr);
    emit cartChanged();
}

void OrderStore::addToCart(const std::shared_ptr<Product>& product,
    std::shared_ptr<Variant> variant, double quantity, std::optional<QString> note)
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

void OrderStore::changeQty(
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

void OrderStore::removeFromCart(const std::shared_ptr<OrderItem>& line)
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

double OrderStore::totalQuantity() const
{
    double sum = 0.0;
    for (const auto& line : items()) {
        if (line)
            sum += line->quantity.value_or(0.0);
    }
    return sum;
}

bool OrderStore::cartLocked() const
{
    return m_inserting.loading();
}

void OrderStore::calculate(const QString& discountType, const QString& discountValue)
{
    if (cartLocked())
        return;
    setDiscountType(discountType);
    setDiscount(discountValue);
    m_newOrder->calculate();
    emit cartChanged();
}

void OrderStore::setDiscountType(const QString& discountType)
{
    m_newOrder->discountType = discountType;
    m_newOrder->calculate();
    emit cartChanged();
}

void OrderStore::setDiscount(const QString& value)
{
    if (m_newOrder->discountType == QStringLiteral("percentage"))
        m_newOrder->discountPercentage = wholeNumberIn(value);
    else
        m_newOrder->discount = FormParts::readNumber(value);
    m_newOrder->calculate();
    emit cartChanged();
}

void OrderStore::setNote(std::optional<QString> note)
{
    m_newOrder->note = std::move(note);
}

void OrderStore::setCustomer(std::shared_ptr<Customer> customer)
{
    if (!customer)
        return;
    m_newOrder->customerId = customer->id;
    m_newOrder->customer = customer;
    setCustomerValue(std::move(customer));
}

void OrderStore::attachPayment(Order& order, std::optional<Payment> payment)
{
    if (payment && payment->amount.value_or(0.0) > 0.0) {
        // The sale's own payment: the same uuid whenever the sale is paid again.
        payment->uuid = m_payment->uuid;
        *m_payment = std::move(*payment);
        // A reopened order keeps its earlier payments beside the new one: the back end is sent
        // only those it does not hold, and a copy kept offline counts them all.
        if (!order.payments)
            order.payments.emplace();
        if (std::find(order.payments->begin(), order.payments->end(), m_payment)
            == order.payments->end())
            order.payments->push_back(m_payment);
        // Taken now, not when the sale began.
        m_payment->createdAt = now();
        return;
    }
    // A pay that failed left the payment in the order; nothing was taken, so it must not ride
    // along on this save or bill, nor count in what the order says was received.
    m_payment->amount.reset();
    if (order.payments && std::erase(*order.payments, m_payment) > 0)
        order.calculate();
}

QCoro::Task<ActionOutcome<Order>> OrderStore::insert(std::optional<Payment> payment)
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
        emit insertOrderResponseChanged();
        if (m_order && m_order->id == stored->id)
            setOrder(stored);
        replaceListed(stored);
        createNewForm(user, store);
    };
    // The repository gets an order of its own: the cart's lines and the sale's payment stay
    // this store's, and what is sent or kept offline does not change with them meanwhile.
    Order sent = sale->deepCopy();
    QCoro::Task<Order> work = sendOrder(m_useCases.insertOrder, std::move(sent));
    QCoro::Task<ActionOutcome<Order>> running = m_inserting.run(std::move(work), apply);
    ActionOutcome<Order> outcome = co_await std::move(running);
    if (outcome.status == ActionStatus::failed)
        keepCutOffSale(outcome.failure, user, store);
    co_return outcome;
}

void OrderStore::keepCutOffSale(std::exception_ptr failure, const std::shared_ptr<User>& user,
    const std::shared_ptr<StoreModel>& store)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SessionEndedError& ended) {
        // Stored here as an unsent record: the cart must not offer it a second time.
        if (ended.keptHere()) {
            createNewForm(user, store);
            return;
        }
        m_cutOffSale
            = CutOffSale {user ? user->id : std::nullopt, store ? store->id : std::nullopt};
    } catch (...) { }
}

void OrderStore::replaceListed(const std::shared_ptr<Order>& stored)
{
    // A reopened order was edited as a copy: once stored, its row shows what was stored.
    if (!stored->uuid || !m_ordersResponse || !m_ordersResponse->data)
        return;
    bool replaced = false;
    for (auto& row : *m_ordersResponse->data) {
        if (row && row->uuid == stored->uuid) {
            row = stored;
            replaced = true;
        }
    }
    if (replaced)
        emit ordersChanged();
}

void OrderStore::addPayment(std::shared_ptr<Payment> payment)
{
    if (!payment)
        return;
    const std::shared_ptr<Order> order = payment->order;
    // One payment at a time on an order: a second one while the first's outcome is unknown
    // could take the money twice.
    if (order && checkingPayment(*order))
        return;
    const QString checkKey = order ? paymentCheckKey(*order) : QString();
    // Without a connection the payment is kept on this terminal for the next upload, quietly.
    const std::optional<QString> orderUuid = order ? order->uuid : std::optional<QString>();
    // Its own identity, like every record this terminal makes: a back end that matches uuids
    // can tell a repeat. The same payment sent again after its answer was lost is that repeat.
    if (!payment->uuid)
        payment->uuid = repeatedUuid(checkKey).value_or(newUuid());
    if (!checkKey.isEmpty()) {
        m_paymentChecks[checkKey] = PaymentCheck {payment, order->receivedAmount.value_or(0.0)};
        emit checkingPaymentChanged();
    }
    QCoro::Task<Payment> work = sendPayment(m_useCases.addPayment, *payment);
    detach(takePayment(std::move(work), orderUuid, checkKey, payment));
}

QCoro::Task<void> OrderStore::takePayment(QCoro::Task<Payment> work,
    std::optional<QString> orderUuid, QString checkKey, std::shared_ptr<Payment> sent)
{
    QCoro::Task<ActionOutcome<Payment>> running
        = m_paying.run(std::move(work), [this, orderUuid](Payment& added) {
              applyPayment(std::make_shared<Payment>(std::move(added)), orderUuid);
          });
    const ActionOutcome<Payment> outcome = co_await std::move(running);
    if (outcome.status == ActionStatus::abandoned)
        co_return;
    if (outcome.status == ActionStatus::failed
        && Failure::kindOf(outcome.failure) == Failure::Kind::outcomeUnknown
        && !checkKey.isEmpty()) {
        m_errorStore->setErrorMessage(translate("payment_outcome_unknown"));
        co_await checkLostPayment(std::move(checkKey), std::move(sent));
        co_return;
    }
    // Taken, kept on this terminal, or refused with an answer: the outcome is known.
    endPaymentCheck(checkKey, sent);
}

QCoro::Task<bool> OrderStore::deleteOrder(std::shared_ptr<Order> order)
{
    if (!order)
        co_return false;
    QCoro::Task<bool> work = m_useCases.deleteOrder.call(*order);
    QCoro::Task<ActionOutcome<bool>> running = m_deleting.run(std::move(work));
    const ActionOutcome<bool> outcome = co_await std::move(running);
    co_return outcome.ok();
}

QCoro::Task<void> OrderStore::deleteAndReload(std::shared_ptr<Order> order)
{
    const bool deleted = co_await deleteOrder(std::move(order));
    // Not deleted also when the store went away meanwhile: nothing is touched then.
    if (!deleted)
        co_return;
    QPointer<OrderStore> self(this);
    co_await getOrders(1, OrderStatus::pending);
    // The deleted order was one of the saved orders the sale screen counts.
    if (self)
        co_await getSavedOrders();
}

void OrderStore::clearCart(std::shared_ptr<User> user, std::shared_ptr<StoreModel> store)
{
    if (cartLocked())
        return;
    if (m_newOrder->id && !m_newOrder->isCompleted())
        detach(deleteAndReload(m_newOrder));
    // A sale kept in doubt that the cashier drops is settled: it does not come back.
    if (!items().empty() && m_newOrder->uuid) {
        QString uuid = *m_newOrder->uuid;
        m_refreshing.start(m_useCases.forgetWriteInDoubt.call(std::move(uuid)), [](bool) {});
    }
    createNewForm(std::move(user), std::move(store));
}

void OrderStore::extractSavedOrder(std::shared_ptr<Order> order)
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

void OrderStore::resetForEntry(std::optional<qint64> userId, std::optional<qint64> storeId)
{
    const bool keepSale = m_cutOffSale && userId && storeId && m_cutOffSale->userId == userId
        && m_cutOffSale->storeId == storeId && !items().empty();
    if (!keepSale) {
        reset();
        return;
    }
    m_cutOffSale.reset();
    setCustomersResponse(std::nullopt);
    setProductsResponse(std::nullopt);
}

void OrderStore::reset()
{
    m_cutOffSale.reset();
    // The next entry reads what is kept in doubt for its store and account.
    m_restoredFor.reset();
    m_reopened = false;
    if (!m_paymentChecks.empty()) {
        m_paymentChecks.clear();
        emit checkingPaymentChanged();
    }
    setNewOrder(std::make_shared<Order>());
    setPayment(freshPayment());
    setCustomerValue(nullptr);
    setCustomersResponse(std::nullopt);
    setProductsResponse(std::nullopt);
    emit cartChanged();
}
