/*
 * Tests of the order repository against the fixture's back end and local database. They cover
 * sales saved online and offline, sales whose outcome is unknown and kept in doubt, failures that
 * must reach the cashier, offline writes that meet a file that cannot grow, and the push that
 * sends stored orders page by page. `saleOf` builds one completed sale, and `storeOfflineOrders`
 * stores numbered ones a second apart, so the push order can be checked by uuid. Results are read
 * from the back end's logged requests and records, from `localCount` of local tables, and from the
 * failure kind each call throws. Connections are switched with `goOffline` and `connect`, and
 * `backend.setFailure` injects failures.
 */
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>

#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include <QFileInfo>

#include "core/http/api_exception.h"
#include "core/local_db/local_database_error.h"
#include "core/store/failure.h"
#include "data/repositories/order_repository_impl.h"
#include "repository_fixture.h"
#include "support/file_size_limit.h"
#include "support/set_aside_folder.h"
#include "support/unsent_orders.h"

namespace {

using namespace std::chrono_literals;

// The item comes to 4 x 2.5 = 10 and the one payment is 10, so a recomputed total and received
// amount are both 10.0. The payment's uuid is built from the order's so each sale's payment
// differs, and an empty `createdAt` falls back to one fixed time.
Order saleOf(const QString& uuid, bool allowOffline, const QString& createdAt = {})
{
    Order order;
    order.uuid = uuid;
    order.allowOfflineUsage = allowOffline;
    order.status = OrderStatus::completed;
    order.discountType = QStringLiteral("percentage");
    order.createdAt = createdAt.isEmpty() ? QStringLiteral("2026-03-01 09:00:00") : createdAt;
    auto item = std::make_shared<OrderItem>();
    item->name = QStringLiteral("Tea");
    item->price = 2.5;
    item->quantity = 4;
    order.items = std::vector {item};
    auto payment = std::make_shared<Payment>();
    payment->uuid = uuid + QStringLiteral("-pay");
    payment->amount = 10;
    order.payments = std::vector {payment};
    return order;
}

class OrderRepositoryTest : public test::RepositoryFixture {
protected:
    // Stored as if saved offline earlier, the n-th one a second newer than the one before.
    std::vector<QString> storeOfflineOrders(int count)
    {
        std::vector<QString> uuids;
        for (int i = 0; i < count; ++i) {
            // The index is padded to three digits in the uuid and split into minutes and seconds
            // in the time: i = 61 gives `order-061` at 10:01:01, so for the counts used here both
            // sort in the same order as the index.
            const QString uuid = QStringLiteral("order-%1").arg(i, 3, 10, QLatin1Char('0'));
            const QString createdAt = QStringLiteral("2026-03-01 10:%1:%2")
                                          .arg(i / 60, 2, 10, QLatin1Char('0'))
                                          .arg(i % 60, 2, 10, QLatin1Char('0'));
            test::await(orders->insert(saleOf(uuid, true, createdAt)));
            uuids.push_back(uuid);
        }
        return uuids;
    }

    // The uuids of every order the back end received through pushes, in the order sent.
    std::vector<std::string> pushedUuids() const
    {
        std::vector<std::string> uuids;
        for (const auto& request : backend.requests()) {
            // Only push requests count; anything else the back end logged, such as a single sale,
            // is skipped.
            if (request.path != "/api/orders/send-temp")
                continue;
            for (const Json& order : request.json.at("data"))
                uuids.push_back(order.at("uuid").get<std::string>());
        }
        return uuids;
    }
};

TEST_F(OrderRepositoryTest, MartSaleWithoutConnectionIsStoredBeforeItIsReportedSaved)
{
    goOffline();
    // Taken before the save so the exact growth the call causes can be checked.
    const qint64 linesBefore = fileLines();

    const Order saved = test::await(orderRepository->insert(saleOf(QStringLiteral("u-1"), true)));

    // The sale was kept in doubt while it was sent, then forgotten: the file ends with it.
    EXPECT_EQ(fileLines(), linesBefore + 3) << "the sale is in the file when the call returns";
    EXPECT_EQ(localCount("writes_in_doubt"), 0);
    EXPECT_EQ(saved.total, 10.0) << "recomputed before it is kept";
    EXPECT_EQ(saved.receivedAmount, 10.0);
    const auto stored = test::await(orders->getByUUID(QStringLiteral("u-1")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->total, 10.0);

    // Saving the same sale again overwrites its record.
    test::await(orderRepository->insert(saleOf(QStringLiteral("u-1"), true)));
    EXPECT_EQ(localCount("orders"), 1);
}

TEST_F(OrderRepositoryTest, OnlineSaleGoesToTheBackEndAndNothingIsKept)
{
    // Online, the sale is posted and comes back with an id, and nothing is left in the local
    // orders table.
    const Order saved = test::await(orderRepository->insert(saleOf(QStringLiteral("u-2"), true)));
    EXPECT_TRUE(saved.id);
    EXPECT_EQ(backend.records(storeId, "orders").size(), 1u);
    EXPECT_EQ(localCount("orders"), 0);
}

// Failure kind of an awaited call, or none when it succeeded.
template <class T> std::optional<Failure::Kind> failureOf(QCoro::Task<T> task)
{
    // Any exception counts: `Failure::kindOf` maps it to a kind, so tests compare kinds instead of
    // exception types.
    try {
        test::await(std::move(task));
    } catch (...) {
        return Failure::kindOf(std::current_exception());
    }
    return std::nullopt;
}

// A success whose body cannot be read says nothing of what the back end did with the sale: an
// unknown outcome, and the sale stays kept in doubt.
TEST_F(OrderRepositoryTest, AnUnreadableAnswerToASaleLeavesItInDoubt)
{
    // Each kind uses its own uuid and leaves its own record in doubt, so `kept` rises by one per
    // kind: 1 after the first and 4 after the last.
    qint64 kept = 0;
    for (const test::Failure::Kind kind :
        {test::Failure::Kind::HtmlPage, test::Failure::Kind::NullData,
            test::Failure::Kind::EmptyCreated, test::Failure::Kind::TextId}) {
        SCOPED_TRACE(int(kind));
        const QString uuid = QStringLiteral("u-unreadable-%1").arg(int(kind));
        test::Failure unreadable;
        unreadable.kind = kind;
        // `times = 1` limits the failure to this one request.
        unreadable.times = 1;
        backend.setFailure(unreadable);
        EXPECT_EQ(
            failureOf(orderRepository->insert(saleOf(uuid, true))), Failure::Kind::outcomeUnknown);
        EXPECT_EQ(localCount("writes_in_doubt"), ++kept);
        EXPECT_EQ(localCount("orders"), 0) << "not an unsent record";
    }
}

// Sent again while in doubt, a sale stays in doubt whatever the attempt meets short of an answer
// (no connection, a refusal): the first sending may be stored. Stored, it is forgotten.
TEST_F(OrderRepositoryTest, ASaleSentAgainStaysInDoubtUntilItsOutcomeIsKnown)
{
    const QString uuid = QStringLiteral("u-again");
    test::Failure lost;
    // A corrupt compressed answer to the first send leaves its outcome unknown, so one record is
    // kept in doubt.
    lost.kind = test::Failure::Kind::CorruptGzip;
    lost.times = 1;
    backend.setFailure(lost);
    EXPECT_EQ(
        failureOf(orderRepository->insert(saleOf(uuid, false))), Failure::Kind::outcomeUnknown);
    ASSERT_EQ(localCount("writes_in_doubt"), 1);

    // Offline, the second attempt fails as a connection failure and the record stays in doubt,
    // because the first send may still have been stored.
    goOffline();
    EXPECT_EQ(failureOf(orderRepository->insert(saleOf(uuid, false))), Failure::Kind::connection);
    EXPECT_EQ(localCount("writes_in_doubt"), 1);

    connect(backend.baseUrl());
    // A validation refusal also leaves it in doubt. Only the fourth attempt, with no failure set,
    // is answered; then the doubt record goes and the back end holds one order.
    test::Failure refused;
    refused.kind = test::Failure::Kind::Validation;
    refused.times = 1;
    backend.setFailure(refused);
    EXPECT_EQ(
        failureOf(orderRepository->insert(saleOf(uuid, false))), Failure::Kind::serverMessage);
    EXPECT_EQ(localCount("writes_in_doubt"), 1);

    EXPECT_EQ(failureOf(orderRepository->insert(saleOf(uuid, false))), std::nullopt);
    EXPECT_EQ(localCount("writes_in_doubt"), 0);
    EXPECT_EQ(backend.records(storeId, "orders").size(), 1u);
}

// One case of a save that must fail: the sale's offline flag, whether it already has server ids,
// how the failure is made, and whether the cashier should see a connection failure.
struct RefusedSave {
    const char* name;
    bool allowOffline;
    bool serverOrder;
    enum { ClosedPort, Validation, ReceiveTimeout } failure;
    bool connectionError;
};

class OrderSaveRefusedTest : public OrderRepositoryTest,
                             public ::testing::WithParamInterface<RefusedSave> { };

TEST_P(OrderSaveRefusedTest, FailureReachesTheCashierAndNothingIsStored)
{
    const RefusedSave c = GetParam();
    // Each case sets its failure before the sale is built: a closed port, a validation answer, or
    // a 200 ms receive timeout against a 2 s server delay, so the client gives up first.
    switch (c.failure) {
    case RefusedSave::ClosedPort:
        goOffline();
        break;
    case RefusedSave::Validation: {
        test::Failure invalid;
        invalid.kind = test::Failure::Kind::Validation;
        invalid.message = "The total is invalid.";
        backend.setFailure(invalid);
        break;
    }
    case RefusedSave::ReceiveTimeout: {
        ApiClientConfig config;
        config.receiveTimeout = 200ms;
        connect(backend.baseUrl(), config);
        test::Failure delay;
        delay.kind = test::Failure::Kind::Delay;
        delay.delay = 2s;
        backend.setFailure(delay);
        break;
    }
    }
    Order order = saleOf(QStringLiteral("u-3"), c.allowOffline);
    // The ids on the order and its first payment make it a sale the server already has.
    if (c.serverOrder) {
        order.id = 77;
        (*order.payments)[0]->id = 78;
    }

    const auto failure = test::failureOf(orderRepository->insert(order));

    // Only the cases marked `connectionError` expect a connection failure, and every case expects
    // no stored order.
    EXPECT_EQ(Failure::kindOf(failure) == Failure::Kind::connection, c.connectionError);
    EXPECT_EQ(localCount("orders"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderSaveRefusedTest,
    ::testing::Values(
        RefusedSave {"restaurant_offline", false, false, RefusedSave::ClosedPort, true},
        RefusedSave {"mart_validation", true, false, RefusedSave::Validation, false},
        RefusedSave {"mart_receive_timeout", true, false, RefusedSave::ReceiveTimeout, false},
        // Stored, no push would ever send it: the cashier must know it is not saved.
        RefusedSave {"mart_server_order_offline", true, true, RefusedSave::ClosedPort, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A customer with a uuid and a name but no id set.
Customer withUuid(const QString& uuid)
{
    Customer customer;
    customer.uuid = uuid;
    customer.name = QStringLiteral("Vanna");
    return customer;
}

class UnwritableSaveTest : public OrderRepositoryTest,
                           public ::testing::WithParamInterface<const char*> { };

TEST_P(UnwritableSaveTest, OfflineSaveThatCannotBeWrittenIsReportedAsAFailure)
{
#ifdef Q_OS_LINUX
    // Offline, every kind of save here goes to the local database, which the limit below stops
    // from growing.
    goOffline();
    // A customer the back end already knows, kept here.
    Customer customer;
    customer.id = 5;
    customer.uuid = QStringLiteral("c-1");
    customer.name = QStringLiteral("Dara");
    test::await(customers->insert(customer));
    Customer renamed = customer;
    renamed.name = QStringLiteral("Dara Sok");
    // A payment on an order only this terminal holds.
    const auto order = std::make_shared<Order>(saleOf(QStringLiteral("u-8"), true));
    order->receivedAmount = 10;
    Payment payment;
    payment.amount = 5;
    payment.order = order;

    // The file may not grow: every append fails as on a full disk.
    const test::FileSizeLimit full(QFileInfo(database->database().filePath()).size());

    // Each parameter tries one offline write: a sale, a new customer, an update or delete of the
    // stored customer, or a payment on a local order.
    const std::string kind = GetParam();
    std::exception_ptr failure;
    if (kind == "order")
        failure = test::failureOf(orderRepository->insert(saleOf(QStringLiteral("u-9"), true)));
    else if (kind == "new_customer")
        failure = test::failureOf(customerRepository->insert(withUuid(QStringLiteral("c-2"))));
    else if (kind == "customer_update")
        failure = test::failureOf(customerRepository->update(renamed));
    else if (kind == "customer_delete")
        failure = test::failureOf(customerRepository->remove(customer));
    else
        failure = test::failureOf(orderRepository->addPayment(payment));

    // Every write must fail as a LocalDatabaseError, and nothing it tried may show: the order
    // keeps one payment and 10 received, no order row exists, and the stored customer is
    // unchanged.
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), LocalDatabaseError);
    // The screen's order shows no payment that was not kept.
    EXPECT_EQ(order->payments->size(), 1u);
    EXPECT_EQ(order->receivedAmount, 10.0);
    EXPECT_EQ(localCount("orders"), 0);
    const auto kept = test::await(customers->getAllSortedByFilter({}));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->toJson(), customer.toJson()) << "the stored customer is as it was";
#else
    GTEST_SKIP() << "needs /dev/full";
#endif
}

// The parameter strings also become the test names, one for each kind of record.
INSTANTIATE_TEST_SUITE_P(Records, UnwritableSaveTest,
    ::testing::Values("order", "new_customer", "customer_update", "customer_delete", "payment"),
    [](const auto& info) { return std::string(info.param); });

#ifdef Q_OS_LINUX
// A set-aside file that cannot be written whole fails (a copy cut short by a full disk was
// taken for whole, and the records then deleted) and is logged with the system's own reason,
// not Qt's "Unknown error"; nothing is deleted.
TEST_F(OrderRepositoryTest, ASetAsideThatCannotBeWrittenLogsTheSystemsReason)
{
    // The handler is a captureless lambda turned into a function pointer, so it collects warnings
    // in a static list; the list is cleared first so earlier runs leave nothing in it.
    const test::SetAsideFolder documents;
    test::storeUnsentOrders(*orders, 3, storeId);
    ASSERT_EQ(test::await(storeRepository->countUnsentRecords()).orders, 3);
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { warnings << message; });
    std::exception_ptr failure;
    {
        // The 16-byte limit holds only inside this block, and the previous handler is put back
        // right after.
        const test::FileSizeLimit full(16);
        failure = test::failureOf(storeRepository->setAsideUnsentRecords());
    }
    qInstallMessageHandler(previous);

    ASSERT_TRUE(failure);
    // Only warnings containing "not set aside" are checked. They must carry the system's text for
    // EFBIG, the error a write past the file size limit gives.
    const QString logged = warnings.filter(QStringLiteral("not set aside")).join(u'|');
    EXPECT_TRUE(logged.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("Unknown error"))) << logged.toStdString();
    EXPECT_TRUE(QDir(documents.path()).entryList(QDir::Files).isEmpty())
        << "no copy cut short is left as if it were whole";
    // All three orders stay in place.
    EXPECT_EQ(localCount("orders"), 3);
}
#endif

TEST_F(OrderRepositoryTest, OnePushSendsPageAfterPageUntilNothingIsLeft)
{
    // 120 orders in pages of 50 give 50, 50 and 20. Every logged request is read for its `data`,
    // so only push requests may reach the back end here.
    storeOfflineOrders(120);

    const auto answer = test::await(orderRepository->sendTempOrdersToApi());

    std::vector<size_t> pages;
    for (const auto& request : backend.requests())
        pages.push_back(request.json.at("data").size());
    EXPECT_EQ(pages, (std::vector<size_t> {50, 50, 20})) << "newest first, a page at a time";
    const auto uuids = pushedUuids();
    ASSERT_EQ(uuids.size(), 120u);
    // Newest first: order-119, stored last and a second newer than the rest, goes first and
    // order-000 goes last; the set size rules out any order sent twice.
    EXPECT_EQ(uuids.front(), "order-119");
    EXPECT_EQ(uuids.back(), "order-000");
    EXPECT_EQ(std::set(uuids.begin(), uuids.end()).size(), 120u);
    ASSERT_TRUE(answer.successes);
    EXPECT_EQ(answer.successes->size(), 120u);
    EXPECT_EQ(localCount("orders"), 0);
    EXPECT_EQ(backend.records(storeId, "orders").size(), 120u);

    backend.clearRequests();
    // With the table empty, a second push sends no request and reports no successes.
    const auto nothing = test::await(orderRepository->sendTempOrdersToApi());
    EXPECT_FALSE(nothing.successes);
    EXPECT_TRUE(backend.requests().empty()) << "nothing stored, nothing sent";
}

TEST_F(OrderRepositoryTest, ARefusedOrderHoldsBackNoneOfTheOthers)
{
    // The refused order is among the newest, so every read of the push would meet it first.
    storeOfflineOrders(60);
    // Of 60 orders, order-058 is the second newest, so it falls in the first page of 50 that every
    // read would meet.
    backend.refuseUploads({"order-058"});

    const auto answer = test::await(orderRepository->sendTempOrdersToApi());

    ASSERT_TRUE(answer.successes);
    // 59 accepted plus 1 refused make up the 60, and the refused one is posted only once in the
    // push, not again with each later page.
    EXPECT_EQ(answer.successes->size(), 59u);
    ASSERT_TRUE(answer.errors);
    EXPECT_EQ(answer.errors->size(), 1u);
    EXPECT_EQ(backend.records(storeId, "orders").size(), 59u);
    const auto uuids = pushedUuids();
    EXPECT_EQ(std::count(uuids.begin(), uuids.end(), "order-058"), 1) << "refused once a push";
    EXPECT_EQ(localCount("orders"), 1);
    const auto kept = test::await(orders->getByUUID(QStringLiteral("order-058")));
    ASSERT_TRUE(kept);
    // The kept order carries the back end's refusal text and still has no id.
    EXPECT_EQ(kept->syncError, QStringLiteral("The payment amount field is required."));
    EXPECT_FALSE(kept->id);

    // The next push offers it again, without this terminal's note, and keeps it while refused.
    backend.clearRequests();
    test::await(orderRepository->sendTempOrdersToApi());
    ASSERT_EQ(backend.requests().size(), 1u);
    const Json again = backend.requests().front().json.at("data");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again.at(0).contains("sync_error"));
    EXPECT_EQ(localCount("orders"), 1);

    // With refusals lifted, the next push sends it, leaving nothing local and 60 orders on the
    // back end.
    backend.refuseUploads({});
    test::await(orderRepository->sendTempOrdersToApi());
    EXPECT_EQ(localCount("orders"), 0);
    EXPECT_EQ(backend.records(storeId, "orders").size(), 60u);
}

TEST_F(OrderRepositoryTest, AnAcceptedUuidThatWasNotSentDeletesNothing)
{
    // 51 orders: the oldest is not in the first page, yet this back end calls it accepted.
    storeOfflineOrders(51);
    // A separate local server answers every push with the same success for order-000 and no
    // errors; it listens on a free port on its own thread.
    httplib::Server server;
    server.Post("/api/orders/send-temp", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            R"({"successes":[{"id":7,"uuid":"order-000"}],"errors":[]})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    connect(QStringLiteral("http://127.0.0.1:%1/api").arg(port));

    test::await(orderRepository->sendTempOrdersToApi());
    connect(backend.baseUrl()); // the client's connections to this server go first
    server.stop();
    serving.join();

    // All 51 stay: an accepted uuid that was not in the page sent must not delete its local
    // record.
    EXPECT_EQ(localCount("orders"), 51);
    EXPECT_TRUE(test::await(orders->getByUUID(QStringLiteral("order-000"))));
}

TEST_F(OrderRepositoryTest, APaymentTakenDuringThePushSurvivesIt)
{
    storeOfflineOrders(1);
    // A 400 ms delay on the first push request keeps the upload in flight while the payment below
    // is taken; `waitUntil` returns once the back end has logged that request.
    test::Failure slow;
    slow.kind = test::Failure::Kind::Delay;
    slow.delay = 400ms;
    slow.pathContains = "send-temp";
    slow.times = 1;
    backend.setFailure(slow);
    auto push = orderRepository->sendTempOrdersToApi();
    ASSERT_TRUE(test::waitUntil([&] { return !backend.requests().empty(); }));

    // The cashier takes a second payment while the upload is on its way.
    auto order = test::await(orders->getByUUID(QStringLiteral("order-000")));
    ASSERT_TRUE(order);
    Payment payment;
    payment.amount = 3;
    payment.order = order;
    // The payment is added while the push is still pending, and only then is the push awaited to
    // its end.
    const Payment taken = test::await(orderRepository->addPayment(payment));
    test::await(std::move(push));

    // The first upload carried the order with one payment; the change made meanwhile was kept
    // and went with the next upload of the same push, as a payment on the order the back end
    // now knows.
    const auto sent = backend.requests();
    ASSERT_EQ(sent.size(), 2u);
    const Json& first = sent[0].json.at("data").at(0);
    EXPECT_EQ(first.at("payments").size(), 1u);
    const Json& second = sent[1].json.at("data").at(0);
    EXPECT_EQ(second.at("uuid"), "order-000");
    EXPECT_TRUE(second.at("id").is_number()) << "it carries the id the back end gave it";
    ASSERT_EQ(second.at("payments").size(), 2u);
    EXPECT_TRUE(second.at("payments").at(0).at("id").is_number()) << "the payment it has";
    EXPECT_EQ(second.at("payments").at(1).at("uuid"), taken.uuid->toStdString());
    EXPECT_TRUE(second.at("payments").at(1).at("id").is_null()) << "the payment it lacks";
    ASSERT_EQ(backend.records(storeId, "orders").size(), 1u) << "one order, not two";
    EXPECT_EQ(localCount("orders"), 0);
    // The back end holds both payments and counts them.
    const Json stored = backend.records(storeId, "orders").front();
    EXPECT_EQ(stored.at("payments").size(), 2u);
    // The first payment's 10 plus the second's 3 make the 13.0 received.
    EXPECT_DOUBLE_EQ(stored.at("received_amount").get<double>(), 13.0);
}

TEST_F(OrderRepositoryTest, UnsentOrdersGoUnderTheStoreTheyWereSoldIn)
{
    const qint64 soldIn = storeId;
    // Kept offline with the store selected at the time.
    goOffline();
    // The lambda reads `storeId` through `this` each time it is called, so this repository keeps
    // the store selected at the moment of the sale.
    OrderRepositoryImpl recording(*orders, *doubts, remote->orderApi,
        [this]() -> QCoro::Task<std::optional<qint64>> { co_return std::optional(storeId); });
    test::await(recording.insert(saleOf(QStringLiteral("sold-offline"), true)));
    const auto kept = test::await(orders->getByUUID(QStringLiteral("sold-offline")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->storeId, soldIn);

    // Back online with another store selected.
    connect(backend.baseUrl());
    const qint64 manager = backend.addUser(Json {{"name", "Manager"}}, "secret-pass");
    // A new user and store replace `storeId`; the push must still go under `soldIn`, as the
    // X-Store-ID header and that store's records on the back end show.
    storeId = backend.addStore(Json {{"name", "Other"}, {"store_type", "mart"}}, manager);
    test::await(orderRepository->sendTempOrdersToApi());

    const auto sent = backend.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().header("X-Store-ID"), std::to_string(soldIn));
    EXPECT_EQ(backend.records(soldIn, "orders").size(), 1u);
    EXPECT_EQ(localCount("orders"), 0);
}

TEST_F(OrderRepositoryTest, RefusedOrdersStayForTheNextPush)
{
    storeOfflineOrders(3);
    // Of three orders, only order-001 is refused, and it alone stays local for the next push.
    backend.refuseUploads({"order-001"});

    const auto answer = test::await(orderRepository->sendTempOrdersToApi());

    ASSERT_TRUE(answer.errors);
    EXPECT_EQ(answer.errors->size(), 1u);
    EXPECT_EQ(localCount("orders"), 1);
    EXPECT_TRUE(test::await(orders->getByUUID(QStringLiteral("order-001"))));
}

TEST_F(OrderRepositoryTest, OverlappingPushesPostEachOrderOnce)
{
    storeOfflineOrders(5);

    // Both pushes start before either is awaited: the five uuids must each be posted once, and the
    // later push finds nothing left.
    auto first = orderRepository->sendTempOrdersToApi();
    auto second = orderRepository->sendTempOrdersToApi();
    test::await(std::move(first));
    const auto late = test::await(std::move(second));

    const auto uuids = pushedUuids();
    EXPECT_EQ(uuids.size(), 5u);
    EXPECT_EQ(std::set(uuids.begin(), uuids.end()).size(), 5u);
    EXPECT_FALSE(late.successes) << "the second push found nothing left to send";
    EXPECT_EQ(backend.records(storeId, "orders").size(), 5u);
}

TEST_F(OrderRepositoryTest, FailedPushKeepsEveryOrder)
{
    storeOfflineOrders(2);
    test::Failure broken;
    broken.kind = test::Failure::Kind::ServerError;
    // A server error on the push leaves both orders stored; the kind of failure is not checked.
    backend.setFailure(broken);
    test::failureOf(orderRepository->sendTempOrdersToApi());
    EXPECT_EQ(localCount("orders"), 2);
}

TEST_F(OrderRepositoryTest, PaymentOnALocalOrderIsKeptHereWithoutARequest)
{
    // A local order (no id) with 10 received; adding the payment must make no request.
    auto order = std::make_shared<Order>(saleOf(QStringLiteral("u-4"), true));
    order->receivedAmount = 10;
    Payment payment;
    payment.uuid = QStringLiteral("callers-uuid");
    payment.amount = 5;
    payment.note = QStringLiteral("paid in riel");
    payment.paymentMethod = std::make_shared<PaymentMethod>();
    payment.paymentMethod->id = 3;
    payment.paymentMethod->title = QStringLiteral("ABA");
    payment.userId = 7;
    payment.order = order;

    const Payment local = test::await(orderRepository->addPayment(payment));

    EXPECT_TRUE(backend.requests().empty());
    EXPECT_FALSE(local.id);
    EXPECT_EQ(local.note, QStringLiteral("paid in riel")) << "the cashier's note is kept";
    EXPECT_EQ(local.userId, 7);
    EXPECT_EQ(local.paymentMethodId, 3) << "the method's id";
    ASSERT_TRUE(local.paymentMethod);
    EXPECT_EQ(local.paymentMethod->title, QStringLiteral("ABA"));
    // The result gets its own copy of the method, a new uuid instead of the caller's, and a
    // 19-character creation time. The stored order counts 10 + 5 = 15 received and two payments,
    // while the caller's order stays as it was.
    EXPECT_NE(local.paymentMethod, payment.paymentMethod) << "a copy of its own";
    EXPECT_NE(local.uuid, QStringLiteral("callers-uuid"));
    EXPECT_EQ(local.createdAt->size(), 19) << "yyyy-MM-dd HH:mm:ss";
    // The caller shows the payment it gets back; its order is left as it was.
    EXPECT_EQ(order->receivedAmount, 10.0);
    EXPECT_EQ(order->payments->size(), 1u);
    const auto stored = test::await(orders->getByUUID(QStringLiteral("u-4")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->receivedAmount, 15.0);
    ASSERT_EQ(stored->payments->size(), 2u);
    EXPECT_EQ(stored->payments->back()->uuid, local.uuid);
    EXPECT_EQ(stored->payments->back()->note, QStringLiteral("paid in riel"));
}

TEST_F(OrderRepositoryTest, OfflinePaymentOnAServerOrderMakesItUnsynced)
{
    // An order with server ids takes a payment while offline; it must then count as unsynced data
    // and be the one temp order to push.
    auto order = std::make_shared<Order>(saleOf(QStringLiteral("u-5"), false));
    order->id = 9;
    (*order->payments)[0]->id = 10;
    Payment payment;
    payment.amount = 3;
    payment.order = order;
    goOffline();

    test::await(orderRepository->addPayment(payment));

    EXPECT_TRUE(test::await(storeRepository->hasUnsyncData()));
    EXPECT_EQ(test::await(orders->getTempOrdersFromDb()).size(), 1u);
}

TEST_F(OrderRepositoryTest, LocalTempOrdersAreFilteredByStatus)
{
    // Two local orders, one completed and one pending; filtering by the completed status letter
    // returns only `a`.
    test::await(orders->insert(saleOf(QStringLiteral("a"), true)));
    Order pending = saleOf(QStringLiteral("p"), true);
    pending.status = OrderStatus::pending;
    test::await(orders->insert(pending));

    GetOrdersParams params;
    params.status = orderStatusLetter(OrderStatus::completed);
    const auto found = test::await(orderRepository->getLocalTempOrders(params));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->uuid, QStringLiteral("a"));
}

} // namespace
