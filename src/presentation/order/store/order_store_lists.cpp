// The order store's loading: products, customers, categories and tables for the sale screen,
// the order lists with the unsent orders in front, and the upload of the unsent orders.
#include <algorithm>
#include <utility>

#include <QPointer>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "presentation/order/store/order_store.h"

namespace {

// The saved orders the sale screen lists: open, in the kitchen or billed.
constexpr OrderStatus savedOrderStatuses[]
    = {OrderStatus::pending, OrderStatus::cooking, OrderStatus::billed};

// Unsent orders first, then the back end's rows; the sums are added up over all of them.
void fillRows(OrdersResponse& response, OrderList rows)
{
    response.data = std::move(rows);
    response.calculateTotal();
}

OrderList orderListRowsOf(const std::optional<OrdersResponse>& response)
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

bool OrderStore::isPendingOrder(const Order& order) const
{
    // The saved orders are the pending ones the sale screen counts; the order list may hold
    // them too when it was loaded with their status.
    const auto holds = [&](const std::optional<OrdersResponse>& response) {
        const OrderList rows = orderListRowsOf(response);
        return std::any_of(rows.begin(), rows.end(),
            [&](const std::shared_ptr<Order>& row) { return row && row->id == order.id; });
    };
    return holds(m_savedOrdersResponse) || holds(m_ordersResponse);
}

void OrderStore::applyPayment(
    const std::shared_ptr<Payment>& stored, const std::optional<QString>& orderUuid)
{
    m_addPaymentResponse = stored;
    emit addPaymentResponseChanged();
    takeIntoReopened(stored);
    if (!m_ordersResponse) {
        setOrdersResponse(OrdersResponse {});
        return;
    }
    // The row itself changes, so the order detail that holds it shows the payment too. An
    // order only this terminal has (no id) is found by its uuid.
    for (const auto& row : orderListRowsOf(m_ordersResponse)) {
        const bool same = row
            && ((row->id && row->id == stored->orderId)
                || (!row->id && orderUuid && row->uuid == orderUuid));
        if (!same)
            continue;
        const double owedBefore = std::max(0.0, row->getReceivable());
        if (!row->payments)
            row->payments.emplace();
        row->payments->push_back(stored);
        row->receivedAmount = row->receivedAmount.value_or(0.0) + stored->amount.value_or(0.0);
        // The list's totals follow the row: what it received, and what is still unpaid.
        const double owedAfter = std::max(0.0, row->getReceivable());
        OrdersResponse& response = *m_ordersResponse;
        response.receivedAmount
            = response.receivedAmount.value_or(0.0) + stored->amount.value_or(0.0);
        if (response.ordersTotalUnpaid)
            response.ordersTotalUnpaid
                = std::max(0.0, *response.ordersTotalUnpaid - (owedBefore - owedAfter));
    }
    emit ordersChanged();
}

// Shows what the local read finds, then, when that worked, asks the back end through
// `fetching` without waiting; its answer is shown the same way.
template <class T, class Fetch, class Show>
QCoro::Task<void> OrderStore::showLocalThenFetch(
    QCoro::Task<T> local, StoreAction& fetching, Fetch fetch, Show show)
{
    QCoro::Task<ActionOutcome<T>> reading = m_reading.run(std::move(local), show);
    const ActionOutcome<T> shown = co_await std::move(reading);
    if (shown.ok())
        fetching.start(fetch(), std::move(show));
}

QCoro::Task<void> OrderStore::getProducts(
    std::optional<QString> search, std::optional<qint64> page, std::optional<qint64> categoryId)
{
    setProductsResponse(std::nullopt);
    m_fetchingAllProducts = (!search || search->isEmpty()) && !categoryId;
    GetProductsParams params;
    params.search = std::move(search);
    params.page = page;
    params.categoryId = categoryId;
    params.status = 1;
    QCoro::Task<ProductsResponse> local = m_useCases.getProductsLocal.call(params);
    QCoro::Task<void> showing = showLocalThenFetch(
        std::move(local), m_fetchingProducts,
        [this, params] { return m_useCases.getProducts.call(params); },
        [this](ProductsResponse& found) { setProductsResponse(std::move(found)); });
    co_await std::move(showing);
}

QCoro::Task<void> OrderStore::getCustomers(std::optional<QString> search)
{
    setCustomersResponse(std::nullopt);
    GetCustomersParams params;
    params.search = std::move(search);
    QCoro::Task<CustomersResponse> local = m_useCases.getCustomersLocal.call(params);
    QCoro::Task<void> showing = showLocalThenFetch(
        std::move(local), m_fetchingCustomers,
        [this, params] { return m_useCases.getCustomers.call(params); },
        [this](CustomersResponse& found) { setCustomersResponse(std::move(found)); });
    co_await std::move(showing);
}

void OrderStore::searchCustomers()
{
    m_filteredCustomers = CustomerList {};
    emit filteredCustomersChanged();
}

QCoro::Task<void> OrderStore::getCategories()
{
    // The local categories stay when the back end fails; the sale screen needs no word about it.
    QCoro::Task<CategoriesResponse> local = m_useCases.getCategoriesLocal.call();
    QCoro::Task<void> showing = showLocalThenFetch(
        std::move(local), m_refreshing, [this] { return m_useCases.getCategories.call(false); },
        [this](CategoriesResponse& found) {
            m_categoriesResponse = std::move(found);
            emit categoriesResponseChanged();
        });
    co_await std::move(showing);
}

void OrderStore::setTables(TableList tables)
{
    m_tables = std::move(tables);
    emit tablesChanged();
}

QCoro::Task<TableList> OrderStore::getTables()
{
    setTables({});
    GetTablesParams params;
    params.save = false;
    params.forSale = true;
    const auto show
        = [this](TablesResponse& answer) { setTables(answer.data.value_or(TableList {})); };
    QCoro::Task<TablesResponse> work = m_useCases.getTables.call(params);
    QCoro::Task<ActionOutcome<TablesResponse>> asking = m_refreshing.run(std::move(work), show);
    const ActionOutcome<TablesResponse> answer = co_await std::move(asking);
    // Any failure of the back end falls back to the tables kept on this terminal.
    if (answer.status == ActionStatus::failed) {
        QCoro::Task<TablesResponse> local = m_useCases.getTablesLocal.call();
        QCoro::Task<ActionOutcome<TablesResponse>> reading = m_reading.run(std::move(local), show);
        co_await std::move(reading);
    }
    if (answer.status == ActionStatus::abandoned)
        co_return TableList {};
    TableList tables = m_tables;
    co_return tables;
}

QCoro::Task<void> OrderStore::getOrders(qint64 page, OrderStatus status)
{
    QCoro::Task<void> work = loadOrders(page, status);
    co_await m_listing.run(std::move(work));
}

QCoro::Task<void> OrderStore::loadOrders(qint64 page, OrderStatus status)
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
        OrderList rows = firstPage ? std::move(temp) : orderListRowsOf(m_ordersResponse);
        for (const auto& row : orderListRowsOf(answer))
            rows.push_back(row);
        fillRows(answer, std::move(rows));
        setOrdersResponse(std::move(answer));
    };
    QCoro::Task<OrdersResponse> work = m_useCases.getOrders.call(m_getOrdersParams);
    QCoro::Task<ActionOutcome<OrdersResponse>> asking = m_reading.run(std::move(work), show);
    const ActionOutcome<OrdersResponse> answer = co_await std::move(asking);
    // A failed page leaves the unsent orders of that status (the failure is reported).
    if (answer.status == ActionStatus::failed && !temp.empty())
        setOrdersResponse(unsentOnly(std::move(temp)));
}

QCoro::Task<OrderList> OrderStore::tempSavedOrders()
{
    // The local store matches one status at a time; ask for each and keep newest first.
    OrderList all;
    for (const OrderStatus status : savedOrderStatuses) {
        GetOrdersParams params = m_getSavedOrdersParams;
        params.status = orderStatusLetter(status);
        OrderList some = co_await m_useCases.getTempOrders.call(params);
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
    m_getSavedOrdersParams.status = orderStatusLetters(savedOrderStatuses);
    setSavedOrdersResponse(std::nullopt);

    QCoro::Task<OrderList> local = tempSavedOrders();
    QCoro::Task<ActionOutcome<OrderList>> reading = m_reading.run(std::move(local));
    ActionOutcome<OrderList> unsent = co_await std::move(reading);
    if (!unsent.ok())
        co_return;
    OrderList temp = std::move(*unsent.value);

    const auto show = [this, &temp](OrdersResponse& answer) {
        for (const auto& row : orderListRowsOf(answer))
            temp.push_back(row);
        fillRows(answer, std::move(temp));
        setSavedOrdersResponse(std::move(answer));
    };
    QCoro::Task<OrdersResponse> work = m_useCases.getOrders.call(m_getSavedOrdersParams);
    // A background load: offline the connection icon says so, not a banner.
    QCoro::Task<ActionOutcome<OrdersResponse>> asking = m_readingSaved.run(std::move(work), show);
    const ActionOutcome<OrdersResponse> answer = co_await std::move(asking);
    if (answer.status == ActionStatus::failed && !temp.empty())
        setSavedOrdersResponse(unsentOnly(std::move(temp)));
}

void OrderStore::sendTempOrders()
{
    detach(uploadTempOrders());
}

QCoro::Task<void> OrderStore::uploadTempOrders()
{
    QCoro::Task<SendTempOrdersResponse> work = m_useCases.sendTempOrders.call();
    QCoro::Task<ActionOutcome<SendTempOrdersResponse>> running
        = m_sendingTempOrders.run(std::move(work), [this](SendTempOrdersResponse& answer) {
              m_sendTempOrdersResponse = std::move(answer);
              emit sendTempOrdersResponseChanged();
          });
    const ActionOutcome<SendTempOrdersResponse> outcome = co_await std::move(running);
    if (outcome.ok())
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
