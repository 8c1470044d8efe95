/*
 * Checks how the orders list, the saved-orders list and the sale screen's product, customer,
 * category and table lists behave as the back end goes away and comes back. Most tests build the
 * graph against a test::ClosedPort and sell while nothing listens. They then start the server on
 * that same port with release() and send the kept orders. A mart sale made offline is kept, listed
 * first and uploaded once, while a restaurant sale fails. List pages merge the unsent orders with
 * the server's, offline payments are counted once, and failures reach `banners` except during
 * offline sale-screen loads.
 */
#include <QSignalSpy>

#include "presentation/order/order_store_fixture.h"
#include "support/unsent_orders.h"

namespace {

std::shared_ptr<StoreModel> shopOfType(const QString& type)
{
    // A store with no id: only its type, which decides whether an offline sale is kept, and 10%
    // added tax, so sell's 2 x 5.0 comes to 11.0.
    auto shop = std::make_shared<StoreModel>();
    shop->storeType = type;
    shop->taxType = QStringLiteral("added");
    shop->taxRate = 10.0;
    return shop;
}

QStringList uuidsOf(const std::optional<OrdersResponse>& response)
{
    // Empty when there is no response or no data. A row without a uuid shows as "-", so it still
    // counts.
    QStringList uuids;
    if (response && response->data) {
        for (const auto& order : *response->data)
            uuids << order->uuid.value_or(QStringLiteral("-"));
    }
    return uuids;
}

int countRequests(const test::FakeBackend& backend, const std::string& path)
{
    // Matches the path exactly, so requests to other order routes are not counted.
    int count = 0;
    for (const auto& request : backend.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

} // namespace

class OrderListsTest : public OrderStoreTest {
protected:
    // A paid sale of 2 x 5.0 (10% tax on top: 11.0) in a store of the given type.
    std::shared_ptr<Order> sell(
        const std::shared_ptr<StoreModel>& shop, OrderStatus status = OrderStatus::completed)
    {
        // The shop is entered before the form is made, so the context's store type applies to this
        // sale. Paying 11 covers the whole total, and a failed insert returns null.
        enterStore(shop);
        sale().createNewForm();
        sale().addToCart(product(1, QStringLiteral("Bread"), 5.0), {}, 2);
        sale().setStatus(status);
        return storedBy(test::await(sale().insert(paying(11))));
    }

    // Seeds server orders of one status, oldest first.
    void seedServerOrders(int count, const char* status)
    {
        // UUIDs follow status and index: seedServerOrders(2, "P") adds "server-P0" and
        // "server-P1", each totalling 3.0 and fully received.
        for (int i = 0; i < count; ++i) {
            backend->add(*storeId, "orders",
                Json {{"uuid", "server-" + std::string(status) + std::to_string(i)},
                    {"status", status}, {"total", 3.0}, {"subtotal", 3.0}, {"received_amount", 3.0},
                    {"created_at", "2026-12-01 10:00:00"}});
        }
    }
};

TEST_F(OrderListsTest, OfflineMartSaleIsKeptListedFirstAndUploadedOnceWhenTheBackEndReturns)
{
    test::ClosedPort offline; // the back end's address before it is reachable
    // No server exists yet to read a user from, so one with id 1 is made here.
    user = std::make_shared<User>();
    user->id = 1;
    buildStore(offline.baseUrl());
    const auto mart = shopOfType(QStringLiteral("mart"));

    const auto kept = sell(mart);
    ASSERT_TRUE(kept);
    // No id, because the order exists only on this terminal.
    EXPECT_FALSE(kept->id);
    EXPECT_DOUBLE_EQ(*kept->total, 11.0);
    EXPECT_TRUE(banners.isEmpty());
    EXPECT_TRUE(sale().items().empty()); // the next sale has started

    // Listing while offline shows the kept order alone and reports the timeout once.
    test::await(orders().getOrders());
    ASSERT_TRUE(orders().ordersResponse());
    EXPECT_EQ(uuidsOf(orders().ordersResponse()), QStringList {*kept->uuid});
    EXPECT_DOUBLE_EQ(*orders().ordersResponse()->data->front()->total, 11.0);
    EXPECT_EQ(orders().ordersResponse()->meta->total, 1);
    const QString noConnection = translate("connection_timeout");
    // Guards against a missing translation, which would make the next check pass on the bare key.
    EXPECT_NE(noConnection, QStringLiteral("connection_timeout"));
    EXPECT_EQ(banners, QStringList {noConnection});

    // The back end comes back on the same address.
    startBackend("mart", offline.release());
    // One server order is seeded, so after the upload the list holds 2 rows, both with server ids.
    seedServerOrders(1, "A");
    orders().sendTempOrders();
    // Sending starts at once and ends later, so the wait below polls until it ends and the
    // relisted rows arrive.
    EXPECT_TRUE(orders().sendingTempOrders());
    ASSERT_TRUE(test::waitUntil([&] {
        return !orders().sendingTempOrders() && orders().ordersResponse()
            && orders().ordersResponse()->data && orders().ordersResponse()->data->size() == 2;
    }));
    ASSERT_TRUE(orders().sendTempOrdersResponse());
    EXPECT_EQ(orders().sendTempOrdersResponse()->successes->size(), 1u);
    for (const auto& row : *orders().ordersResponse()->data)
        EXPECT_TRUE(row->id) << row->uuid->toStdString(); // every row is the server's now
    EXPECT_TRUE(unsentOrders().empty());

    // A second send with nothing unsent must not post again: the send-temp route is hit only once
    // across both calls.
    orders().sendTempOrders();
    ASSERT_TRUE(test::waitUntil([&] { return !orders().sendingTempOrders(); }));
    EXPECT_EQ(countRequests(*backend, "/api/orders/send-temp"), 1);
    const auto orders = backend->records(*storeId, "orders");
    ASSERT_EQ(orders.size(), 2u);
    // The server keeps records in the order added, so the uploaded sale comes after the seeded
    // one.
    EXPECT_EQ(orders.back()["uuid"], kept->uuid->toStdString());
    EXPECT_DOUBLE_EQ(orders.back()["total"].get<double>(), 11.0);
    // Still only the offline banner, because nothing failed once the server was back.
    EXPECT_EQ(banners.size(), 1);
}

TEST_F(OrderListsTest, OfflineRestaurantSaleFailsAndNothingIsKept)
{
    test::ClosedPort offline; // the back end's address before it is reachable
    buildStore(offline.baseUrl());
    const auto restaurant = shopOfType(QStringLiteral("restaurant"));

    // A restaurant sale is not kept offline. Insert fails, the cart keeps its one line (quantity
    // 2), and nothing unsent is stored locally.
    EXPECT_FALSE(sell(restaurant));
    EXPECT_EQ(banners, QStringList {translate("connection_timeout")});
    EXPECT_EQ(sale().items().size(), 1u);
    EXPECT_TRUE(unsentOrders().empty());
}

TEST_F(OrderListsTest, FirstPageStartsWithUnsentOrdersAndLaterPagesAppend)
{
    test::ClosedPort offline; // the back end's address before it is reachable
    buildStore(offline.baseUrl());
    const auto kept = sell(shopOfType(QStringLiteral("mart")));
    ASSERT_TRUE(kept);
    startBackend("mart", offline.release());
    seedServerOrders(25, "A");
    seedServerOrders(2, "P");

    test::await(orders().getOrders(1, OrderStatus::completed));
    QStringList rows = uuidsOf(orders().ordersResponse());
    // 21 rows: the kept order first, then the server's first 20 of its 25 completed orders.
    // meta.total counts only the server's 25.
    ASSERT_EQ(rows.size(), 21);
    EXPECT_EQ(rows.front(), *kept->uuid);
    EXPECT_EQ(orders().ordersResponse()->meta->total, 25);

    QSignalSpy ordersChanged(&orders(), &OrdersStore::ordersChanged);
    // Page 2 appends the remaining 5, giving 26 rows. The kept order stays first and appears once,
    // and ordersChanged fires a single time.
    test::await(orders().getOrders(2, OrderStatus::completed));
    EXPECT_EQ(ordersChanged.count(), 1); // a later page does not empty the list first
    rows = uuidsOf(orders().ordersResponse());
    ASSERT_EQ(rows.size(), 26);
    EXPECT_EQ(rows.front(), *kept->uuid);
    EXPECT_EQ(rows.count(*kept->uuid), 1);
    EXPECT_EQ(orders().ordersResponse()->meta->currentPage, 2);
    EXPECT_EQ(orders().getOrdersParams().page, 2);

    // A failed later page leaves only the unsent orders of that status.
    test::Failure down;
    down.kind = test::Failure::Kind::Validation;
    down.message = "Try again later.";
    down.pathContains = "/api/orders";
    // times = 1 fails only the next matching request.
    down.times = 1;
    backend->setFailure(down);
    test::await(orders().getOrders(2, OrderStatus::completed));
    EXPECT_EQ(uuidsOf(orders().ordersResponse()), QStringList {*kept->uuid});
    EXPECT_EQ(orders().ordersResponse()->meta->total, 1);
    EXPECT_EQ(banners.back(), QStringLiteral("Try again later."));
}

TEST_F(OrderListsTest, FailedPagesWithoutUnsentOrdersKeepOrEmptyTheList)
{
    startOnline();
    // The 22 pending orders fill page 1 with 20 and page 2 with 2.
    seedServerOrders(22, "P");
    test::await(orders().getOrders(1, OrderStatus::pending));
    test::await(orders().getOrders(2, OrderStatus::pending));
    ASSERT_EQ(uuidsOf(orders().ordersResponse()).size(), 22);

    test::Failure down;
    down.kind = test::Failure::Kind::Validation;
    down.message = "Try again later.";
    down.pathContains = "/api/orders";
    // Both loads that follow hit this failure.
    backend->setFailure(down);
    // A failed later page keeps the 22 rows already shown. A failed first page with nothing unsent
    // leaves no response. Each failure adds a banner.
    test::await(orders().getOrders(2, OrderStatus::pending));
    EXPECT_EQ(uuidsOf(orders().ordersResponse()).size(), 22);
    test::await(orders().getOrders(1, OrderStatus::pending));
    EXPECT_FALSE(orders().ordersResponse());
    EXPECT_EQ(banners.size(), 2);
}

TEST_F(OrderListsTest, SavedOrdersHoldUnsentSavesFirstThenTheBackEndsOpenOrders)
{
    test::ClosedPort offline; // the back end's address before it is reachable
    buildStore(offline.baseUrl());
    enterStore(shopOfType(QStringLiteral("mart")));
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Bread"), 5.0));
    sale().setStatus(OrderStatus::pending);
    // Saved without payment: a pending mart sale is kept offline just as a completed one is.
    const auto saved = storedBy(test::await(sale().insert()));
    ASSERT_TRUE(saved);

    test::await(sale().getSavedOrders());
    EXPECT_EQ(uuidsOf(sale().savedOrdersResponse()), QStringList {*saved->uuid});
    // The saved list asks for statuses P, K and B together.
    EXPECT_EQ(sale().getSavedOrdersParams().status, QStringLiteral("P,K,B"));

    startBackend("mart", offline.release());
    seedServerOrders(1, "P");
    seedServerOrders(1, "K");
    seedServerOrders(1, "A");
    // With the server back, the kept save comes first, then server P and K. The completed A order
    // is not a saved order.
    test::await(sale().getSavedOrders());
    const QStringList rows = uuidsOf(sale().savedOrdersResponse());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.front(), *saved->uuid);
    EXPECT_FALSE(rows.contains(QStringLiteral("server-A0")));
}

TEST_F(OrderListsTest, SaleScreenLoadsShowLocalDataFirstAndStaySilentOffline)
{
    startBackend();
    // The server holds two products, one customer, one category and one table before the graph is
    // built, while the local database starts empty.
    backend->add(*storeId, "categories", Json {{"name", "Bakery"}, {"displays_on_pos", true}});
    for (const char* name : {"Bread", "Cake"}) {
        backend->add(*storeId, "products",
            Json {{"name", name}, {"uuid", std::string("uuid-") + name}, {"price", 2.0},
                {"status", 1}, {"updated_at", "2026-12-01 10:00:00"}});
    }
    backend->add(*storeId, "customers",
        Json {{"name", "Sokha"}, {"uuid", "uuid-sokha"}, {"updated_at", "2026-12-01 10:00:00"}});
    backend->add(*storeId, "tables", Json {{"name", "T1"}, {"status", true}});
    buildStore();

    // Online: the local copy (empty) first, then the back end's answer.
    test::await(productStore().getSaleProducts());
    // getSaleProducts returns while the server request is still running, so loading is still true
    // here.
    EXPECT_TRUE(productStore().loadingSaleProducts());
    ASSERT_TRUE(test::waitUntil([&] { return !productStore().loadingSaleProducts(); }));
    ASSERT_TRUE(productStore().saleProducts() && productStore().saleProducts()->data);
    EXPECT_EQ(productStore().saleProducts()->data->size(), 2u);
    test::await(customerStore().getSaleCustomers());
    ASSERT_TRUE(test::waitUntil([&] { return !customerStore().loadingSaleCustomers(); }));
    test::await(categoryStore().getSaleCategories());
    ASSERT_TRUE(test::waitUntil([&] {
        return categoryStore().saleCategories() && categoryStore().saleCategories()->data
            && !categoryStore().saleCategories()->data->empty();
    }));
    // The table load returns the one server table, and the last request sent carries
    // for_sale=true.
    EXPECT_EQ(test::await(tableStore().getSaleTables()).size(), 1u);
    EXPECT_EQ(backend->lastRequest()->rawQuery.find("for_sale=true") != std::string::npos, true);

    // The same terminal without network: what was merged locally, and no message.
    graph.reset();
    buildStore(test::FakeBackend::closedBaseUrl());
    // The search "bread" keeps one of the two stored products.
    test::await(productStore().getSaleProducts(QStringLiteral("bread")));
    ASSERT_TRUE(productStore().saleProducts() && productStore().saleProducts()->data);
    EXPECT_EQ(productStore().saleProducts()->data->size(), 1u);
    test::await(customerStore().getSaleCustomers());
    test::await(categoryStore().getSaleCategories());
    ASSERT_TRUE(test::waitUntil([&] {
        return !productStore().loadingSaleProducts() && !customerStore().loadingSaleCustomers();
    }));
    // Late answers: a request sent after the others fails after theirs.
    const TableList tables = test::await(tableStore().getSaleTables());
    // Lets the late failures arrive before checking that they changed no list and added no banner.
    test::processPending();
    EXPECT_EQ(productStore().saleProducts()->data->size(), 1u);
    ASSERT_TRUE(customerStore().saleCustomers() && customerStore().saleCustomers()->data);
    EXPECT_EQ(customerStore().saleCustomers()->data->size(), 1u);
    ASSERT_TRUE(categoryStore().saleCategories() && categoryStore().saleCategories()->data);
    EXPECT_EQ(categoryStore().saleCategories()->data->size(), 1u);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables.front()->name, QStringLiteral("T1"));
    EXPECT_TRUE(banners.isEmpty()) << banners.join(QLatin1Char('|')).toStdString();
}

TEST_F(OrderListsTest, RefusedProductLoadIsShownAndTheLocalListStays)
{
    startOnline();
    test::Failure refused;
    refused.kind = test::Failure::Kind::Validation;
    refused.message = "Store closed.";
    refused.pathContains = "/api/products";
    // Only product requests are refused. The banner shows the server's own message, and a
    // sale-product list is still set.
    backend->setFailure(refused);

    test::await(productStore().getSaleProducts());
    ASSERT_TRUE(test::waitUntil([&] { return !productStore().loadingSaleProducts(); }));
    EXPECT_TRUE(productStore().saleProducts());
    EXPECT_EQ(banners, QStringList {QStringLiteral("Store closed.")});
}

TEST_F(OrderListsTest, PaymentOnAnOfflineOrderShowsOnItsRowAndGoesOnceWithIt)
{
    test::ClosedPort offline; // the back end's address before it is reachable
    user = std::make_shared<User>();
    user->id = 1;
    buildStore(offline.baseUrl());
    enterStore(shopOfType(QStringLiteral("mart")));
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Bread"), 5.0), {}, 2);
    sale().setStatus(OrderStatus::completed);
    // Paid 4 of 11, so the kept order holds one payment of 4.0.
    const auto kept = storedBy(test::await(sale().insert(paying(4))));
    ASSERT_TRUE(kept);
    test::await(orders().getOrders());
    ASSERT_EQ(uuidsOf(orders().ordersResponse()), QStringList {*kept->uuid});
    const std::shared_ptr<Order> row = orders().ordersResponse()->data->front();

    // As the order detail sends it: with a copy of the order, which has no id.
    auto payment = std::make_shared<Payment>();
    payment->amount = 7.0;
    // deepCopy gives the payment its own order object, distinct from the listed row.
    payment->order = std::make_shared<Order>(row->deepCopy());
    orders().addPayment(payment);
    ASSERT_TRUE(test::waitUntil([&] { return orders().addPaymentResponse() != nullptr; }));
    // The list keeps the same row object and applies the payment to it: 4 + 7 = 11 received over
    // two payments, the new one without an id.
    EXPECT_EQ(orders().ordersResponse()->data->front(), row);
    EXPECT_DOUBLE_EQ(row->receivedAmount.value_or(0), 11.0) << "the row shows the payment";
    ASSERT_TRUE(row->payments);
    ASSERT_EQ(row->payments->size(), 2u);
    EXPECT_FALSE(row->payments->back()->id) << "marked unsent";

    startBackend("mart", offline.release());
    // Sent twice: the order and its later payment reach the server in one post, and the second
    // send posts nothing.
    orders().sendTempOrders();
    ASSERT_TRUE(test::waitUntil([&] { return !orders().sendingTempOrders(); }));
    orders().sendTempOrders();
    ASSERT_TRUE(test::waitUntil([&] { return !orders().sendingTempOrders(); }));
    EXPECT_EQ(test::postedOrderUuids(*backend)[kept->uuid->toStdString()], 1);
    const auto stored = backend->records(*storeId, "orders");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["payments"].size(), 2u);
    EXPECT_DOUBLE_EQ(stored[0]["payments"][1]["amount"].get<double>(), 7.0);
}

// A payment kept offline is shown once and counted once: on the listed row, in the order the
// detail shows (that row), in the list's totals and in the copy kept here, whether the payment
// names a copy of the order (as the order detail sends it) or the listed row itself.
class OfflinePaymentCountTest : public OrderListsTest,
                                public ::testing::WithParamInterface<bool> { };

TEST_P(OfflinePaymentCountTest, APaymentKeptOfflineIsShownAndCountedOnce)
{
    // true means the payment names the listed row itself; false means it names a deep copy of that
    // row.
    const bool namesTheRow = GetParam();
    test::ClosedPort offline;
    user = std::make_shared<User>();
    user->id = 1;
    buildStore(offline.baseUrl());
    enterStore(shopOfType(QStringLiteral("mart")));
    sale().createNewForm();
    sale().addToCart(product(1, QStringLiteral("Bread"), 5.0), {}, 2);
    sale().setStatus(OrderStatus::completed);
    ASSERT_TRUE(storedBy(test::await(sale().insert(paying(4)))));
    test::await(orders().getOrders());
    ASSERT_TRUE(orders().ordersResponse() && orders().ordersResponse()->data);
    const std::shared_ptr<Order> row = orders().ordersResponse()->data->front();
    // The row becomes the detail's order, which must still be that same object after the payment.
    orders().setOrder(row);
    // The list's received total before the payment. It must grow by exactly 7.0, not by twice
    // that.
    const double listedBefore = orders().ordersResponse()->receivedAmount.value_or(0);

    auto payment = std::make_shared<Payment>();
    payment->amount = 7.0;
    payment->order = namesTheRow ? row : std::make_shared<Order>(row->deepCopy());
    orders().addPayment(payment);
    ASSERT_TRUE(test::waitUntil([&] { return orders().addPaymentResponse() != nullptr; }));

    EXPECT_EQ(orders().order(), row);
    ASSERT_TRUE(row->payments);
    EXPECT_EQ(row->payments->size(), 2u);
    EXPECT_DOUBLE_EQ(row->receivedAmount.value_or(0), 11.0);
    EXPECT_DOUBLE_EQ(orders().ordersResponse()->receivedAmount.value_or(0), listedBefore + 7.0);
    const OrderList kept = unsentOrders();
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_TRUE(kept.front()->payments);
    EXPECT_EQ(kept.front()->payments->size(), 2u);
    EXPECT_DOUBLE_EQ(kept.front()->receivedAmount.value_or(0), 11.0);
    // Only with a copy can the two be told apart: the copy keeps its one payment of 4.0.
    if (!namesTheRow) {
        EXPECT_EQ(payment->order->payments->size(), 1u) << "the payment's own copy is left alone";
        EXPECT_DOUBLE_EQ(payment->order->receivedAmount.value_or(0), 4.0);
    }
}

INSTANTIATE_TEST_SUITE_P(OrderNamed, OfflinePaymentCountTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) {
        // Names the instances by parameter: false is ACopyOfIt, true is TheListedRow.
        return info.param ? std::string("TheListedRow") : std::string("ACopyOfIt");
    });
