#include "presentation/order/store/order_store.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include <QDateTime>
#include <QPointer>
#include <QUuid>

#include "core/async/detach.h"
#include "utils/api_error_util.h"
#include "utils/helpers.h"
#include "utils/widgets/common_widget.h"

namespace {

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString now()
{
    return helpers::getStandardFormattedDateTime(QDateTime::currentDateTime());
}

// Amounts come from fields that let only digits and "." through; anything else holds none.
std::optional<double> numberIn(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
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

QString lineKey(const Product& product, const std::shared_ptr<Variant>& variant,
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

bool sameId(const std::optional<qint64>& a, const std::optional<qint64>& b)
{
    return a == b;
}

// Unsent orders first, then the back end's rows; the sums are added up over all of them.
void fillRows(OrdersResponse& response, OrderList rows)
{
    response.data = std::move(rows);
    response.calculateTotal();
}

OrderList rowsOf(const std::optional<OrdersResponse>& response)
{
    return response && response->data ? *response->data : OrderList {};
}

OrdersResponse unsentOnly(OrderList temp)
{
    OrdersResponse response;
    response.meta = Meta {};
    response.meta->total = qint64(temp.size());
    fillRows(response, std::move(temp));
    return response;
}

} // namespace

OrderStore::OrderStore(GetOrdersUseCase& getOrders, GetProductsUseCase& getProducts,
    GetProductsLocalUseCase& getProductsLocal, InsertOrderUseCase& insertOrder,
    DeleteOrderUseCase& deleteOrder, GetTempOrdersUseCase& getTempOrders,
    SendTempOrdersUseCase& sendTempOrders, GetCustomersUseCase& getCustomers,
    GetCustomersLocalUseCase& getCustomersLocal, GetCategoriesUseCase& getCategories,
    GetCategoriesLocalUseCase& getCategoriesLocal, AddPaymentUseCase& addPayment,
    GetTablesLocalUseCase& getTablesLocal, GetTablesUseCase& getTables,
    std::unique_ptr<ErrorStore> errorStore, Notifier notifyError, QObject* parent)
    : QObject(parent), m_getOrders(getOrders), m_getProducts(getProducts),
      m_getProductsLocal(getProductsLocal), m_insertOrder(insertOrder), m_deleteOrder(deleteOrder),
      m_getTempOrders(getTempOrders), m_sendTempOrders(sendTempOrders),
      m_getCustomers(getCustomers), m_getCustomersLocal(getCustomersLocal),
      m_getCategories(getCategories), m_getCategoriesLocal(getCategoriesLocal),
      m_addPayment(addPayment), m_getTablesLocal(getTablesLocal), m_getTables(getTables),
      m_errorStore(std::move(errorStore)), m_notifyError(std::move(notifyError)),
      m_newOrder(std::make_shared<Order>()), m_payment(freshPayment())
{
    if (!m_notifyError)
        m_notifyError = [](const QString& message) { CommonWidget::toast(message); };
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

void OrderStore::setInserting(bool on)
{
    if (m_inserting == on)
        return;
    m_inserting = on;
    emit insertingChanged();
}

void OrderStore::setFetchingProducts(bool on)
{
    if (m_fetchingProducts == on)
        return;
    m_fetchingProducts = on;
    emit fetchingProductsChanged();
    emit loadingChanged();
}

void OrderStore::setFetchingCustomers(bool on)
{
    if (m_fetchingCustomers == on)
        return;
    m_fetchingCustomers = on;
    emit fetchingCustomersChanged();
}

void OrderStore::setSendingTempOrders(bool on)
{
    if (m_sendingTempOrders == on)
        return;
    m_sendingTempOrders = on;
    emit sendingTempOrdersChanged();
}

void OrderStore::notifyError(std::exception_ptr error)
{
    // The banner shows its text as given: time-outs arrive as keys and are translated here.
    m_notifyError(shouldTranslateValue(ApiErrorUtil::handleError(error)));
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
    Order& order = *m_newOrder;
    if (!order.items)
        order.items.emplace();
    OrderItemList& lines = *order.items;

    const QString key = lineKey(*product, variant, note);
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
    const OrderItemList& lines = items();
    // The given line is usually one of these; once it carries the new note, the lines after it
    // are compared with that note.
    for (const auto& candidate : lines) {
        if (candidate && candidate->checkKey() == line->checkKey()) {
            candidate->quantity = quantity;
            candidate->note = note;
        }
    }
    // A fresh copy so that views of the order redraw; it takes the same lines, so they need
    // not travel through the JSON form.
    Order shell = *m_newOrder;
    shell.items.reset();
    auto copy = std::make_shared<Order>(Order::fromJson(shell.toJson()));
    copy->items = m_newOrder->items;
    copy->calculate();
    setNewOrder(std::move(copy));
    emit cartChanged();
}

void OrderStore::removeFromCart(const std::shared_ptr<OrderItem>& line)
{
    if (!line)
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

void OrderStore::calculate(const QString& discountType, const QString& discountValue)
{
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
        m_newOrder->discount = numberIn(value);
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

void OrderStore::setPaymentMethod(std::shared_ptr<PaymentMethod> method)
{
    if (!method)
        return;
    m_payment->paymentMethodId = method->id;
    m_payment->paymentMethod = std::move(method);
}

void OrderStore::setPaymentAmount(const QString& amount)
{
    m_payment->amount = numberIn(amount);
}

void OrderStore::setPaymentNote(std::optional<QString> note)
{
    m_payment->note = std::move(note);
}

void OrderStore::clearPaymentAmount()
{
    m_payment->amount.reset();
}

void OrderStore::attachPayment(Order& order)
{
    if (m_payment->amount.value_or(0.0) > 0.0) {
        order.payments = std::vector {m_payment};
        return;
    }
    // A pay that failed left the payment in the order; nothing was taken, so it must not ride
    // along on this save or bill, nor count in what the order says was received.
    if (order.payments && std::erase(*order.payments, m_payment) > 0)
        order.calculate();
}

QCoro::Task<std::shared_ptr<Order>> OrderStore::insert(
    std::shared_ptr<User> user, std::shared_ptr<StoreModel> store)
{
    // A second click while the sale is on its way must not send it twice.
    if (m_inserting)
        co_return std::shared_ptr<Order> {};
    const std::shared_ptr<Order> sale = m_newOrder;
    attachPayment(*sale);

    setInserting(true);
    QPointer<OrderStore> self(this);
    std::shared_ptr<Order> stored;
    std::exception_ptr failure;
    try {
        Order inserted = co_await m_insertOrder.call(*sale);
        stored = std::make_shared<Order>(std::move(inserted));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return stored;
    setInserting(false);

    if (failure) {
        notifyError(failure);
        co_return std::shared_ptr<Order> {};
    }
    m_insertOrderResponse = stored;
    emit insertOrderResponseChanged();
    if (sameId(m_order ? m_order->id : std::nullopt, stored->id))
        setOrder(stored);
    createNewForm(std::move(user), std::move(store));
    co_return stored;
}

void OrderStore::addPayment(std::shared_ptr<Payment> payment)
{
    if (payment)
        detach(takePayment(std::move(payment)));
}

QCoro::Task<void> OrderStore::takePayment(std::shared_ptr<Payment> payment)
{
    QPointer<OrderStore> self(this);
    std::shared_ptr<Payment> stored;
    std::exception_ptr failure;
    try {
        Payment added = co_await m_addPayment.call(*payment);
        stored = std::make_shared<Payment>(std::move(added));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Without a connection the payment was kept on this terminal for the next upload.
        if (!ApiErrorUtil::isConnectionError(failure))
            notifyError(failure);
        co_return;
    }
    applyPayment(stored);
}

void OrderStore::applyPayment(const std::shared_ptr<Payment>& stored)
{
    m_addPaymentResponse = stored;
    emit addPaymentResponseChanged();
    if (!m_ordersResponse) {
        setOrdersResponse(OrdersResponse {});
        return;
    }
    for (const auto& row : rowsOf(m_ordersResponse)) {
        if (!row || !row->id || row->id != stored->orderId)
            continue;
        if (row->payments)
            row->payments->push_back(stored);
        row->receivedAmount = row->receivedAmount.value_or(0.0) + stored->amount.value_or(0.0);
    }
    // A fresh copy, so that the list's views see the change.
    setOrdersResponse(OrdersResponse::fromJson(m_ordersResponse->toJson()));
}

QCoro::Task<bool> OrderStore::deleteOrder(std::shared_ptr<Order> order)
{
    if (!order)
        co_return false;
    QPointer<OrderStore> self(this);
    std::exception_ptr failure;
    try {
        co_await m_deleteOrder.call(*order);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    if (self)
        notifyError(failure);
    co_return false;
}

QCoro::Task<void> OrderStore::deleteAndReload(std::shared_ptr<Order> order)
{
    QPointer<OrderStore> self(this);
    const bool deleted = co_await deleteOrder(std::move(order));
    if (deleted && self)
        co_await getOrders(1, QStringLiteral("P"));
}

void OrderStore::clearCart(std::shared_ptr<User> user, std::shared_ptr<StoreModel> store)
{
    if (m_newOrder->id && !m_newOrder->isCompleted())
        detach(deleteAndReload(m_newOrder));
    createNewForm(std::move(user), std::move(store));
}

bool OrderStore::isPendingOrder(const Order& order) const
{
    const OrderList rows = rowsOf(m_ordersResponse);
    return std::any_of(rows.begin(), rows.end(),
        [&](const std::shared_ptr<Order>& row) { return row && sameId(row->id, order.id); });
}

void OrderStore::extractSavedOrder(std::shared_ptr<Order> order)
{
    if (!order)
        return;
    setCustomerValue(order->customer);
    setNewOrder(std::move(order));
    emit cartChanged();
}

void OrderStore::reset()
{
    setNewOrder(std::make_shared<Order>());
    setPayment(freshPayment());
    setCustomerValue(nullptr);
    setCustomersResponse(std::nullopt);
    setProductsResponse(std::nullopt);
    emit cartChanged();
}

// ---------------------------------------------------------------- loading

QCoro::Task<void> OrderStore::getProducts(
    std::optional<QString> search, std::optional<qint64> page, std::optional<qint64> categoryId)
{
    setProductsResponse(std::nullopt);
    GetProductsParams params;
    params.search = std::move(search);
    params.page = page;
    params.categoryId = categoryId;
    params.status = 1;
    QPointer<OrderStore> self(this);
    ProductsResponse local = co_await m_getProductsLocal.call(params);
    if (!self)
        co_return;
    setProductsResponse(std::move(local));
    detach(fetchProducts(std::move(params)));
}

QCoro::Task<void> OrderStore::fetchProducts(GetProductsParams params)
{
    setFetchingProducts(true);
    QPointer<OrderStore> self(this);
    std::optional<ProductsResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_getProducts.call(std::move(params));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setFetchingProducts(false);
    if (answer)
        setProductsResponse(std::move(answer));
    else if (!ApiErrorUtil::isConnectionError(failure))
        notifyError(failure);
}

QCoro::Task<void> OrderStore::getCustomers(std::optional<QString> search)
{
    setCustomersResponse(std::nullopt);
    GetCustomersParams params;
    params.search = std::move(search);
    QPointer<OrderStore> self(this);
    CustomersResponse local = co_await m_getCustomersLocal.call(params);
    if (!self)
        co_return;
    setCustomersResponse(std::move(local));
    detach(fetchCustomers(std::move(params)));
}

QCoro::Task<void> OrderStore::fetchCustomers(GetCustomersParams params)
{
    setFetchingCustomers(true);
    QPointer<OrderStore> self(this);
    std::optional<CustomersResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_getCustomers.call(std::move(params));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setFetchingCustomers(false);
    if (answer)
        setCustomersResponse(std::move(answer));
    else if (!ApiErrorUtil::isConnectionError(failure))
        notifyError(failure);
}

void OrderStore::searchCustomers()
{
    m_filteredCustomers = CustomerList {};
    emit filteredCustomersChanged();
}

QCoro::Task<void> OrderStore::getCategories()
{
    QPointer<OrderStore> self(this);
    CategoriesResponse local = co_await m_getCategoriesLocal.call();
    if (!self)
        co_return;
    m_categoriesResponse = std::move(local);
    emit categoriesResponseChanged();
    detach(fetchCategories());
}

QCoro::Task<void> OrderStore::fetchCategories()
{
    QPointer<OrderStore> self(this);
    std::optional<CategoriesResponse> answer;
    try {
        answer = co_await m_getCategories.call(false);
    } catch (...) {
        // The local categories stay; the sale screen needs no word about it.
    }
    if (!self || !answer)
        co_return;
    m_categoriesResponse = std::move(answer);
    emit categoriesResponseChanged();
}

QCoro::Task<TableList> OrderStore::getTables()
{
    m_tables.clear();
    emit tablesChanged();
    QPointer<OrderStore> self(this);
    std::optional<TablesResponse> answer;
    try {
        GetTablesParams params;
        params.save = false;
        params.forSale = true;
        answer = co_await m_getTables.call(params);
    } catch (...) {
        // Any failure falls back to the tables kept on this terminal.
    }
    if (!self)
        co_return TableList {};
    if (!answer) {
        answer = co_await m_getTablesLocal.call();
        if (!self)
            co_return TableList {};
    }
    m_tables = answer->data.value_or(TableList {});
    emit tablesChanged();
    co_return m_tables;
}

QCoro::Task<void> OrderStore::getOrders(qint64 page, QString status)
{
    m_getOrdersParams.page = page;
    m_getOrdersParams.status = status;
    if (page == 1)
        setOrdersResponse(std::nullopt);

    QPointer<OrderStore> self(this);
    OrderList temp = co_await m_getTempOrders.call(m_getOrdersParams);
    if (!self)
        co_return;
    std::optional<OrdersResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_getOrders.call(m_getOrdersParams);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (failure) {
        if (!temp.empty())
            setOrdersResponse(unsentOnly(std::move(temp)));
        notifyError(failure);
        co_return;
    }
    const bool firstPage = (answer->meta && answer->meta->currentPage == 1) || !m_ordersResponse;
    OrderList rows = firstPage ? std::move(temp) : rowsOf(m_ordersResponse);
    for (const auto& row : rowsOf(answer))
        rows.push_back(row);
    fillRows(*answer, std::move(rows));
    setOrdersResponse(std::move(answer));
}

QCoro::Task<OrderList> OrderStore::tempSavedOrders()
{
    // The local store matches one status at a time; ask for each and keep newest first.
    OrderList all;
    for (const QString& status : {QStringLiteral("P"), QStringLiteral("K"), QStringLiteral("B")}) {
        GetOrdersParams params = m_getSavedOrdersParams;
        params.status = status;
        OrderList some = co_await m_getTempOrders.call(params);
        all.insert(all.end(), some.begin(), some.end());
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a->createdAt.value_or(QString()) > b->createdAt.value_or(QString());
    });
    co_return all;
}

QCoro::Task<void> OrderStore::getSavedOrders()
{
    m_getSavedOrdersParams.page = 1;
    m_getSavedOrdersParams.status = QStringLiteral("P,K,B");
    setSavedOrdersResponse(std::nullopt);

    QPointer<OrderStore> self(this);
    OrderList temp = co_await tempSavedOrders();
    if (!self)
        co_return;
    std::optional<OrdersResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_getOrders.call(m_getSavedOrdersParams);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (failure) {
        if (!temp.empty())
            setSavedOrdersResponse(unsentOnly(std::move(temp)));
        notifyError(failure);
        co_return;
    }
    for (const auto& row : rowsOf(answer))
        temp.push_back(row);
    fillRows(*answer, std::move(temp));
    setSavedOrdersResponse(std::move(answer));
}

void OrderStore::sendTempOrders()
{
    detach(uploadTempOrders());
}

QCoro::Task<void> OrderStore::uploadTempOrders()
{
    setSendingTempOrders(true);
    QPointer<OrderStore> self(this);
    std::optional<SendTempOrdersResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_sendTempOrders.call();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setSendingTempOrders(false);
    if (failure) {
        notifyError(failure);
        co_return;
    }
    m_sendTempOrdersResponse = std::move(answer);
    emit sendTempOrdersResponseChanged();
    co_await getOrders();
}

QString OrderStore::toString() const
{
    const auto count = [](const auto& list) {
        return list && list->data ? QString::number(list->data->size()) : QStringLiteral("none");
    };
    return QStringLiteral("OrderStore{newOrder: %1, items: %2, payment: %3, customer: %4, "
                          "order: %5, orders: %6, savedOrders: %7, products: %8, customers: %9, "
                          "tables: %10, loading: %11}")
        .arg(m_newOrder->uuid.value_or(QStringLiteral("none")))
        .arg(items().size())
        .arg(m_payment->uuid.value_or(QString()))
        .arg(m_customer ? m_customer->name.value_or(QString()) : QStringLiteral("none"))
        .arg(m_order && m_order->id ? QString::number(*m_order->id) : QStringLiteral("none"))
        .arg(count(m_ordersResponse), count(m_savedOrdersResponse), count(m_productsResponse),
            count(m_customersResponse))
        .arg(m_tables.size())
        .arg(loading() ? QStringLiteral("true") : QStringLiteral("false"));
}
