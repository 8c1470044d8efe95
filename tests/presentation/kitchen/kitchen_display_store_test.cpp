/*
 * Tests the kitchen display store against the fake back end. It is wired to the real order
 * repository, an API client with the auth interceptor, and a local database in a temporary folder.
 * The anonymous helpers build order JSON. The fixture's build() creates the whole object graph, so
 * a test can tear it down and rebuild it mid-test. The tests cover what a poll asks for, when the
 * bell rings, the per-order fingerprint, how a tapped completed or delivered count is bounded,
 * shown at once and sent, the body of an update, the poll after a success, and a poll answer older
 * than a tap.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "core/http/api_client.h"
#include "core/i18n/app_localizations.h"
#include "core/local_db/local_database_client.h"
#include "data/local/order_data_source.h"
#include "data/network/api/order_api.h"
#include "data/network/interceptors/auth_interceptor.h"
#include "data/repositories/order_repository_impl.h"
#include "platform/bell.h"
#include "presentation/kitchen/store/kitchen_display_store.h"
#include "support/await.h"
#include "support/fake_backend/fake_backend.h"

namespace {

// The two counts default to JSON null, so a line can be given without completed or delivered
// counts.
Json line(qint64 id, const char* name, double quantity, Json completed = nullptr,
    Json delivered = nullptr)
{
    return Json {{"id", id}, {"name", name}, {"quantity", quantity},
        {"completed_quantity", completed}, {"delivered_quantity", delivered}};
}

// An id of 0 lets the back end choose one.
Json order(qint64 id, const char* status, Json items)
{
    Json record {{"status", status}, {"items", std::move(items)}};
    if (id)
        record["id"] = id;
    return record;
}

OrderList ordersOf(const Json& list)
{
    OrderList orders;
    for (const Json& entry : list)
        orders.push_back(std::make_shared<Order>(Order::fromJson(entry)));
    return orders;
}

} // namespace

// The kitchen display store over the real order repository, against the fake back end on
// loopback, with a bell that counts its rings.
class KitchenDisplayStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // English texts are loaded and installed before any store is built.
        auto english = std::make_shared<AppLocalizations>(QLocale(QStringLiteral("en")));
        english->load();
        AppLocalizations::install(english);
        ASSERT_TRUE(folder.isValid());
        // One user owns the store, and that user's token is sent with every request through the
        // interceptor.
        const qint64 chef = backend.addUser(Json {{"name", "Dara"}}, "secret");
        token = QString::fromStdString(backend.issueToken(chef));
        storeId
            = backend.addStore(Json {{"name", "Riverside"}, {"store_type", "restaurant"}}, chef);
        build(backend.baseUrl());
    }

    // Objects are destroyed before what they refer to: the store before its use cases, the use
    // cases before the repository, and the repository before the API and the order source.
    void TearDown() override
    {
        store.reset();
        cookingUpdate.reset();
        getOrders.reset();
        repository.reset();
        api.reset();
        source.reset();
        database.reset();
        client.reset();
    }

    // Each provider coroutine reads token or storeId from the fixture at the time of the request,
    // not when the provider is built.
    void build(const QString& baseUrl)
    {
        ApiClientConfig config;
        config.baseUrl = baseUrl;
        client = std::make_unique<ApiClient>(config);
        AuthInterceptor::Providers providers {
            [this]() -> QCoro::Task<std::optional<QString>> {
                co_return std::optional<QString>(token);
            },
            [this]() -> QCoro::Task<std::optional<qint64>> {
                co_return std::optional<qint64>(storeId);
            },
            []() -> QCoro::Task<std::optional<QString>> {
                co_return std::optional<QString>(QStringLiteral("en"));
            },
        };
        client->addInterceptors({std::make_shared<AuthInterceptor>(std::move(providers))});
        // A rebuild opens the database in the same temporary folder again.
        database = test::await(LocalDatabaseClient::provideDatabase(folder.path()));
        source = std::make_unique<OrderDataSource>(*database);
        doubts = std::make_unique<WriteInDoubtDataSource>(*database);
        api = std::make_unique<OrderApi>(*client);
        repository = std::make_unique<OrderRepositoryImpl>(*source, *doubts, *api);
        getOrders = std::make_unique<GetOrdersUseCase>(*repository);
        cookingUpdate = std::make_unique<CookingUpdateUseCase>(*repository);
        // The bell is a fixture member that no rebuild replaces, so its ring count carries across
        // rebuilt graphs.
        store = std::make_unique<KitchenDisplayStore>(
            KitchenDisplayUseCases {*getOrders, *cookingUpdate}, std::make_unique<ErrorStore>(),
            bell);
    }

    // Adds an order under the store and returns the back end's id for it.
    qint64 seed(Json record) { return backend.add(storeId, "orders", std::move(record)); }
    // The back end's orders become exactly these, answered in this order.
    void answer(const Json& orders)
    {
        // Entries are seeded back to front. The poll orders by creation time, newest first, so the
        // first entry, seeded last, is answered first.
        backend.clear(storeId, "orders");
        for (auto it = orders.rbegin(); it != orders.rend(); ++it)
            seed(*it);
    }

    std::vector<test::RecordedRequest> requestsTo(
        const std::string& method, const std::string& path)
    {
        std::vector<test::RecordedRequest> found;
        for (const auto& request : backend.requests()) {
            if (request.method == method && request.path == path)
                found.push_back(request);
        }
        return found;
    }
    // Counts the order polls recorded since the last clearRequests.
    std::size_t polls() { return requestsTo("GET", "/api/orders").size(); }

    // Polls and waits for the answer to be shown.
    void poll()
    {
        // The spy exists before the poll starts, so an answer that arrives quickly is not missed.
        QSignalSpy changed(store.get(), &KitchenDisplayStore::ordersChanged);
        store->getOrders();
        ASSERT_TRUE(test::waitUntil([&] { return changed.count() > 0; }));
    }

    // Searches only the orders shown now, so an order object from an earlier poll is never
    // returned.
    std::shared_ptr<Order> shown(qint64 id) const
    {
        for (const auto& o : store->orders().value_or(OrderList {}))
            if (o->id == id)
                return o;
        return nullptr;
    }
    // Returns the line with this id, or null; an order without items has no lines.
    static std::shared_ptr<OrderItem> lineOf(const std::shared_ptr<Order>& o, qint64 id)
    {
        for (const auto& item : o->items.value_or(std::vector<std::shared_ptr<OrderItem>> {}))
            if (item->id == id)
                return item;
        return nullptr;
    }

    QTemporaryDir folder;
    test::FakeBackend backend;
    QString token;
    qint64 storeId = 0;
    CountingBell bell;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<LocalDatabaseClient> database;
    std::unique_ptr<OrderDataSource> source;
    std::unique_ptr<OrderApi> api;
    std::unique_ptr<WriteInDoubtDataSource> doubts;
    std::unique_ptr<OrderRepositoryImpl> repository;
    std::unique_ptr<GetOrdersUseCase> getOrders;
    std::unique_ptr<CookingUpdateUseCase> cookingUpdate;
    std::unique_ptr<KitchenDisplayStore> store;
};

TEST_F(KitchenDisplayStoreTest, PollAsksForTheNewestThousandOfTheKitchenAndReturnsAtOnce)
{
    // The second order is seeded later, so it is the newest and is expected first, with the
    // cooking status.
    seed(order(0, "P", Json::array({line(11, "Fried Rice", 2)})));
    seed(order(0, "K", Json::array({line(21, "Fish Amok", 1)})));
    QSignalSpy loading(store.get(), &KitchenDisplayStore::loadingChanged);

    store->getOrders();
    EXPECT_FALSE(store->orders().has_value()) << "the poll returns before the answer";

    ASSERT_TRUE(test::waitUntil([&] { return store->orders().has_value(); }));
    const auto requests = requestsTo("GET", "/api/orders");
    ASSERT_EQ(requests.size(), 1u);
    const QUrlQuery query(QString::fromStdString(requests[0].rawQuery));
    const auto value
        = [&](const char* key) { return query.queryItemValue(QString::fromLatin1(key)); };
    EXPECT_EQ(value("page"), QStringLiteral("1"));
    EXPECT_EQ(value("items_per_page"), QStringLiteral("1000"));
    EXPECT_EQ(value("order_by"), QStringLiteral("created_at"));
    EXPECT_EQ(value("order_dir"), QStringLiteral("desc"));
    EXPECT_EQ(value("screen"), QStringLiteral("kitchen"));
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("status"))) << "unset keys travel as null";
    // The key is present but its value is empty.
    EXPECT_TRUE(value("status").isEmpty());

    ASSERT_EQ(store->orders()->size(), 2u);
    EXPECT_EQ(store->orders()->at(0)->status, OrderStatus::cooking) << "newest first";
    EXPECT_EQ(loading.count(), 0) << "polling is not an update";
    EXPECT_EQ(bell.rings(), 1) << "the first poll with orders rings";
}

TEST_F(KitchenDisplayStoreTest, BellRingsWhenProgressChangesAndOnlyThen)
{
    // The starting orders hold lines with numeric counts, a line without counts, and an order
    // without lines, so each case can change one kind of field.
    const Json shownOrders
        = Json::array({order(101, "P", Json::array({line(11, "Rice", 2, 0.0, 0.0)})),
            order(102, "K", Json::array({line(21, "Soup", 1, 1.0, 0.0), line(22, "Tea", 3)})),
            order(103, "P", Json::array())});
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        // Whether the second poll should ring once more.
        bool rings;
    };
    const Case cases[] = {
        {"nothing", [](Json&) {}, false},
        {"a status", [](Json& o) { o[0]["status"] = "K"; }, false},
        {"table, note and line name",
            [](Json& o) {
                o[1]["note"] = "no onion";
                o[1]["table_id"] = 4;
                o[0]["items"][0]["name"] = "Fried rice";
            },
            false},
        {"a new order with a line",
            [](Json& o) { o.push_back(order(104, "P", Json::array({line(41, "Amok", 1)}))); },
            true},
        {"a new order without lines", [](Json& o) { o.push_back(order(104, "P", Json::array())); },
            true},
        {"an order without lines leaves", [](Json& o) { o.erase(2); }, true},
        {"two orders swap places", [](Json& o) { std::swap(o[0], o[1]); }, true},
        {"a quantity", [](Json& o) { o[0]["items"][0]["quantity"] = 3; }, true},
        {"a completed count", [](Json& o) { o[1]["items"][1]["completed_quantity"] = 1; }, true},
        {"a delivered count", [](Json& o) { o[1]["items"][0]["delivered_quantity"] = 1; }, true},
        {"an answer without orders", [](Json& o) { o = Json::array(); }, true},
    };
    for (const Case& c : cases) {
        // A fresh graph per case; the old one closes the database it holds first.
        TearDown();
        build(backend.baseUrl());
        // The bell outlives the rebuild, so rings are counted from the start of each case.
        const int before = bell.rings();
        answer(shownOrders);
        poll();
        ASSERT_EQ(bell.rings(), before + 1) << c.what << ": the first poll with orders rings";

        Json next = shownOrders;
        c.change(next);
        answer(next);
        poll();
        // In the cases that ring, the set of orders, their order or a line's three counts change.
        // In the others, only the status, table, note or line name change.
        EXPECT_EQ(bell.rings(), before + 1 + (c.rings ? 1 : 0)) << c.what;
        // Each answer is shown in full, whether it rings or not.
        EXPECT_EQ(store->orders()->size(), next.size()) << c.what;
    }
}

TEST_F(KitchenDisplayStoreTest, FingerprintHoldsEachLinesThreeCountsAndAbsentListsCountEmpty)
{
    const OrderList orders = ordersOf(Json::array({order(1, "K",
        Json::array({line(11, "Rice", 2, 1.0), Json {{"name", "no id"}, {"quantity", 1}}}))}));
    // Each line is keyed by its id, and a line without an id sits under "null". The entry keeps
    // quantity, completed and delivered counts, with absent counts as null and numbers written as
    // doubles.
    EXPECT_EQ(json::dump(KitchenDisplayStore::getOrderDataToCheck(*orders[0])),
        QByteArrayLiteral(R"({"11":{"quantity":2.0,"completed_quantity":1.0,)"
                          R"("delivered_quantity":null},"null":{"quantity":1.0,)"
                          R"("completed_quantity":null,"delivered_quantity":null}})"));
    // An order without items gives an empty object.
    EXPECT_EQ(json::dump(KitchenDisplayStore::getOrderDataToCheck(Order {})), "{}");

    // Nothing shown yet: an absent or empty list is no news, any order is.
    EXPECT_FALSE(store->shouldNotify(std::nullopt));
    EXPECT_FALSE(store->shouldNotify(OrderList {}));
    EXPECT_TRUE(store->shouldNotify(orders));
    EXPECT_TRUE(store->shouldNotify(ordersOf(Json::array({Json::object()}))))
        << "an order without lines still counts";
}

TEST_F(KitchenDisplayStoreTest, CountsAreBoundedChangedInPlaceAndSentEachTime)
{
    // Rice has quantity 3, with 1 completed and 1 delivered. Water has no quantity and no counts.
    seed(order(0, "K",
        Json::array({line(11, "Rice", 3, 1.0, 1.0), Json {{"id", 12}, {"name", "Water"}}})));
    poll();
    const qint64 rice = 11;
    const qint64 water = 12;
    struct Case {
        const char* what;
        qint64 line;
        bool delivered;
        double value;
        double expected;
    };
    // Cases run in order, each on the state the last one left. For example, 9 on Rice becomes 3,
    // its quantity, and a delivered 5 then also becomes 3, the completed count held at that point.
    const Case cases[] = {
        {"below zero", rice, false, -1, 0},
        {"within", rice, false, 2, 2},
        {"above the quantity", rice, false, 9, 3},
        {"at the bound again", rice, false, 4, 3},
        {"delivered above the completed count", rice, true, 5, 3},
        {"delivered below zero", rice, true, -2, 0},
        {"no quantity: only 0", water, false, 1, 0},
    };
    for (const Case& c : cases) {
        // A successful update polls again and the answer replaces the line objects: each tap
        // is made on the order and line shown now, as a freshly drawn card would hold them.
        const std::shared_ptr<Order> cooking = store->orders()->at(0);
        const std::shared_ptr<OrderItem> line = lineOf(cooking, c.line);
        ASSERT_TRUE(line) << c.what;
        backend.clearRequests();
        QSignalSpy changed(store.get(), &KitchenDisplayStore::ordersChanged);
        // QCoro tasks start at once, so the update runs up to its first suspension here, and the
        // checks below see the state before the back end answers.
        QCoro::Task<ActionOutcome<Order>> update = c.delivered
            ? store->changeDelivered(cooking, line, c.value)
            : store->changeCompleted(cooking, line, c.value);
        // Both displays redraw before the back end is asked.
        EXPECT_EQ(changed.count(), 1) << c.what;
        // -1 stands for an absent count, which no case expects.
        const double now
            = (c.delivered ? line->deliveredQuantity : line->completedQuantity).value_or(-1);
        EXPECT_EQ(now, c.expected) << c.what << ": the card's own line carries the value";
        const ActionOutcome<Order> outcome = test::await(std::move(update));
        EXPECT_TRUE(outcome.ok()) << c.what;

        const auto posts
            = requestsTo("POST", "/api/orders/" + std::to_string(*cooking->id) + "/cooking-update");
        ASSERT_EQ(posts.size(), 1u) << c.what << ": a tap at a bound still sends";
        const Json& items = posts[0].json["items"];
        ASSERT_EQ(items.size(), 1u) << c.what;
        // Only the tapped line is sent, keyed by its id as a string.
        const Json& sent = items[std::to_string(c.line)];
        EXPECT_EQ(sent[c.delivered ? "delivered_quantity" : "completed_quantity"], c.expected)
            << c.what;
    }
}

TEST_F(KitchenDisplayStoreTest, UpdateSendsOneLineOrEveryLineWithTheStatusOrNull)
{
    // Three lines: one with counts 1 and 0, one without counts, and one completed 1 with no
    // delivered count.
    seed(order(0, "P",
        Json::array(
            {line(11, "Rice", 2, 1.0, 0.0), line(12, "Soup", 1), line(13, "Tea", 1, 1.0)})));
    poll();
    const std::shared_ptr<Order> pending = store->orders()->at(0);
    const auto& lines = *pending->items;
    const std::string path = "/api/orders/" + std::to_string(*pending->id) + "/cooking-update";
    // Item keys in the body are the line ids written as strings.
    const auto key = [](const std::shared_ptr<OrderItem>& l) { return std::to_string(*l->id); };

    // The poll that follows a success may already have arrived: look at the update itself.
    backend.clearRequests();
    // With a line and no status, only that line is sent.
    ActionOutcome<Order> outcome = test::await(store->cookingUpdate(pending, lines[0]));
    ASSERT_TRUE(outcome.ok());
    const auto updates = requestsTo("POST", path);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].json,
        (Json {{"order_id", *pending->id}, {"status", nullptr},
            {"items",
                Json {
                    {key(lines[0]), {{"completed_quantity", 1.0}, {"delivered_quantity", 0.0}}}}}}))
        << "status is there and null when not given";

    backend.clearRequests();
    // With no line and a status, every line is sent with its counts as held, nulls included, and
    // the status is sent as its code.
    outcome = test::await(store->cookingUpdate(pending, nullptr, OrderStatus::cooking));
    ASSERT_TRUE(outcome.ok());
    const auto posts = requestsTo("POST", path);
    ASSERT_EQ(posts.size(), 1u);
    const Json expectedItems {
        {key(lines[0]), {{"completed_quantity", 1.0}, {"delivered_quantity", 0.0}}},
        {key(lines[1]), {{"completed_quantity", nullptr}, {"delivered_quantity", nullptr}}},
        {key(lines[2]), {{"completed_quantity", 1.0}, {"delivered_quantity", nullptr}}},
    };
    EXPECT_EQ(posts[0].json["status"], "K");
    EXPECT_EQ(posts[0].json["items"], expectedItems);
}

TEST_F(KitchenDisplayStoreTest, SuccessPollsAtOnceAndFailureKeepsTheTappedCount)
{
    seed(order(0, "K", Json::array({line(11, "Rice", 3, 0.0, 0.0)})));
    poll();
    const std::shared_ptr<Order> cooking = store->orders()->at(0);
    const std::shared_ptr<OrderItem> rice = cooking->items->at(0);
    const std::size_t pollsBefore = polls();
    // Records the loading flag at each change, to check it rises and falls exactly once.
    std::vector<bool> loadingSeen;
    QObject::connect(store.get(), &KitchenDisplayStore::loadingChanged, store.get(),
        [&] { loadingSeen.push_back(store->loading()); });

    ActionOutcome<Order> outcome = test::await(store->changeCompleted(cooking, rice, 1));
    ASSERT_TRUE(outcome.ok());
    // The update raises loading once and lowers it once.
    EXPECT_EQ(loadingSeen, (std::vector<bool> {true, false}));
    EXPECT_TRUE(test::waitUntil([&] { return polls() == pollsBefore + 1; }))
        << "a poll follows the update at once";
    ASSERT_TRUE(test::waitUntil([&] { return !store->polling(); }))
        << "the poll's answer is shown before the next tap";
    EXPECT_EQ(backend.records(storeId, "orders")[0]["items"][0]["completed_quantity"], 1.0);
    // Taken after the poll, so the next tap works on the lines shown now.
    const std::shared_ptr<Order> shown = store->orders()->at(0);
    const std::shared_ptr<OrderItem> shownRice = shown->items->at(0);

    // From here on, the back end refuses cooking updates with a validation message.
    test::Failure refused;
    refused.kind = test::Failure::Kind::Validation;
    refused.message = "Order is closed.";
    refused.pathContains = "cooking-update";
    backend.setFailure(refused);
    const std::size_t pollsAfterSuccess = polls();
    outcome = test::await(store->changeCompleted(shown, shownRice, 2));
    EXPECT_EQ(outcome.status, ActionStatus::failed);
    EXPECT_EQ(outcome.error, QStringLiteral("Order is closed."));
    // Loading is lowered again after the failure.
    EXPECT_FALSE(store->loading());
    EXPECT_EQ(store->orders()->at(0)->items->at(0)->completedQuantity, 2.0)
        << "the tapped count stays until the next poll";
    EXPECT_EQ(store->errorStore().errorMessage(), QString()) << "updates do not use the poll's";
    // Gives any queued poll a chance to start before the polls are counted.
    test::processPending();
    EXPECT_EQ(polls(), pollsAfterSuccess) << "no poll after a failed update";

    backend.clearFailure();
    // With the failure cleared, a fresh poll brings back the stored count of 1.
    poll();
    EXPECT_EQ(store->orders()->at(0)->items->at(0)->completedQuantity, 1.0)
        << "the next poll brings the back end's value";
}

TEST_F(KitchenDisplayStoreTest, FailedPollKeepsTheOrdersAndReportsToTheErrorStore)
{
    seed(order(0, "P", Json::array({line(11, "Rice", 2)})));
    poll();
    ASSERT_EQ(store->orders()->size(), 1u);

    test::Failure broken;
    broken.kind = test::Failure::Kind::ServerError;
    // Every request now fails with a server error.
    backend.setFailure(broken);
    QSignalSpy errors(&store->errorStore(), &ErrorStore::failed);
    store->getOrders();
    ASSERT_TRUE(test::waitUntil([&] { return errors.count() > 0; }));
    EXPECT_FALSE(errors.at(0).at(0).value<Failure>().text.isEmpty());
    ASSERT_TRUE(store->orders());
    EXPECT_EQ(store->orders()->size(), 1u);
    // Only the first poll rang; the failed poll added no ring.
    EXPECT_EQ(bell.rings(), 1);
}

TEST_F(KitchenDisplayStoreTest, ATapOnACardDrawnBeforeTheLatestPollChangesTheShownLine)
{
    seed(order(0, "K", Json::array({line(11, "Rice", 3, 1.0, 0.0)})));
    poll();
    const std::shared_ptr<Order> drawnOrder = store->orders()->at(0);
    const std::shared_ptr<OrderItem> drawnLine = drawnOrder->items->at(0);
    poll();
    const std::shared_ptr<OrderItem> shownLine = store->orders()->at(0)->items->at(0);
    ASSERT_NE(shownLine, drawnLine) << "every poll brings new records";

    const ActionOutcome<Order> outcome
        = test::await(store->changeCompleted(drawnOrder, drawnLine, 2));
    ASSERT_TRUE(outcome.ok());
    // The line shown now carries the new count, so the tap reaches the current line and not only
    // the stale object it was made on.
    EXPECT_EQ(shownLine->completedQuantity, 2.0);
    const auto sent
        = requestsTo("POST", "/api/orders/" + std::to_string(*drawnOrder->id) + "/cooking-update");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json["items"]["11"]["completed_quantity"], 2.0);
}

TEST_F(KitchenDisplayStoreTest, AnAnswerOlderThanATapNeitherUndoesItNorRings)
{
    // A poll asked before the tap is answered from the back end's counts of then, and that
    // answer reaches the terminal while the update is on its way or after it failed.
    for (const bool updateFails : {false, true}) {
        SCOPED_TRACE(updateFails ? "the update fails" : "the update succeeds");
        TearDown();
        build(backend.baseUrl());
        backend.clearFailure();
        answer(Json::array({order(101, "K", Json::array({line(11, "Rice", 3, 0.0, 0.0)}))}));
        poll();
        const int rings = bell.rings();
        const std::shared_ptr<Order> cooking = store->orders()->at(0);
        const std::shared_ptr<OrderItem> rice = cooking->items->at(0);

        // Holds the next order poll at the back end. The returned id lets the test wait on and
        // later open this gate.
        const int stalePoll = backend.closeGate("GET", "/api/orders");
        store->getOrders();
        // The poll is in flight before the tap is made.
        ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(stalePoll) == 1; }));

        int heldUpdate = 0;
        // In the failing case the update is refused at once. In the succeeding case it is held at
        // a second gate, so the stale poll is answered first.
        if (updateFails) {
            test::Failure refused;
            refused.kind = test::Failure::Kind::Validation;
            refused.pathContains = "cooking-update";
            backend.setFailure(refused);
        } else {
            heldUpdate = backend.closeGate("POST", "cooking-update");
        }
        QCoro::Task<ActionOutcome<Order>> update = store->changeCompleted(cooking, rice, 1);
        if (updateFails) {
            const ActionOutcome<Order> outcome = test::await(std::move(update));
            ASSERT_EQ(outcome.status, ActionStatus::failed);
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(heldUpdate) == 1; }));
        }

        // Releases the stale poll while the update is either held or already failed.
        backend.openGate(stalePoll);
        ASSERT_TRUE(test::waitUntil([&] { return !store->polling(); }));
        ASSERT_TRUE(store->orders() && store->orders()->size() == 1u);
        EXPECT_EQ(store->orders()->at(0)->items->at(0)->completedQuantity, 1.0)
            << "the stale answer is not shown";
        EXPECT_EQ(bell.rings(), rings) << "our own tap does not ring";

        if (updateFails) {
            poll();
            EXPECT_EQ(store->orders()->at(0)->items->at(0)->completedQuantity, 0.0)
                << "a poll asked after the failure shows the back end's count";
            continue;
        }
        // Counts the polls before the update is let through, to see the one that follows its
        // success.
        const std::size_t pollsBefore = polls();
        backend.openGate(heldUpdate);
        const ActionOutcome<Order> outcome = test::await(std::move(update));
        ASSERT_TRUE(outcome.ok());
        ASSERT_TRUE(test::waitUntil([&] { return polls() > pollsBefore && !store->polling(); }));
        // The fresh poll shows the back end's count, which equals the tapped value.
        EXPECT_EQ(store->orders()->at(0)->items->at(0)->completedQuantity, 1.0);
        EXPECT_EQ(bell.rings(), rings) << "the echo of the tap does not ring";
    }
}
