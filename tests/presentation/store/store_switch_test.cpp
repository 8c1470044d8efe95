#include "presentation/context/current_context.h"
#include "presentation/store/store_session_fixture.h"

#include <QFile>
#include <QUrlQuery>

#include "app/first_screen.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/navigation_service.h"
#include "data/local/order_data_source.h"
#include "data/local/table_data_source.h"
#include "data/preferences/preference_store.h"
#include "domain/repositories/device_settings.h"
#include "presentation/category/store/category_store.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/store/store_switch_flow.h"
#include "presentation/user/store/user_store.h"
#include "support/set_aside_folder.h"
#include "support/unsent_orders.h"

namespace {

QString pageOf(const test::RecordedRequest& request)
{
    return QUrlQuery(QString::fromStdString(request.rawQuery))
        .queryItemValue(QStringLiteral("page"));
}

std::shared_ptr<StoreModel> listedStore(qint64 id)
{
    for (const auto& store : *locator.get<StoreStore>().storesResponse()->data)
        if (store->id == id)
            return store;
    return nullptr;
}

} // namespace

TEST_F(StoreSwitchTest, SwitchDownloadsTheNewCatalogueChecksInAndRestartsHome)
{
    StoreListScreen* list = openStoreList();
    ASSERT_NE(list, nullptr);
    // The staff of the store in use, as the check-in screen had loaded it.
    auto& users = locator.get<UserStore>();
    test::await(users.getStoreUsers());
    ASSERT_TRUE(test::waitUntil([&] { return users.storeUsersResponse().has_value(); }));
    // A table of the store in use, kept for the sale screen's picker when offline.
    test::await(locator.get<TableDataSource>().insert(
        TableModel::fromJson(Json {{"id", 1}, {"name", "Terrace 1"}})));
    backend.clearRequests();
    QSignalSpy restarted(restart, &RestartWidget::restarted);

    ASSERT_TRUE(test::clickStoreAction(list, riverside, "login"));

    ASSERT_TRUE(test::waitUntil([&] { return restarted.count() == 1; }));
    EXPECT_EQ(currentStoreId(), riverside);
    EXPECT_EQ(navigator()->routeStack(), QStringList {QStringLiteral("/home")});
    ASSERT_NE(current<HomeScreen>(), nullptr);
    EXPECT_EQ(find<QLabel>("currentStoreName")->text(), QStringLiteral("Riverside Mart"));

    QStringList customerPages;
    for (const auto& request : requestsTo("GET", "/api/customers"))
        customerPages << pageOf(request);
    EXPECT_EQ(customerPages,
        (QStringList {
            QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}))
        << "the first page again, for a customer that moved onto it meanwhile";
    for (const auto& request : requestsTo("GET", "/api/customers"))
        EXPECT_EQ(request.header("X-Store-ID"), std::to_string(riverside));
    EXPECT_EQ(requestsTo("POST", "/api/check-in").size(), 1u);
    EXPECT_FALSE(requestsTo("GET", "/api/categories").empty());

    NotificationBanner* banner = NotificationBanner::current(window.get());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->type(), ToastTypes::success);
    EXPECT_EQ(
        banner->message(), QStringLiteral("120 products and 250 customers have been downloaded."));

    // Nothing of the previous store stays on the terminal; the new one is there.
    EXPECT_EQ(localCount("products"), 120);
    EXPECT_EQ(localCount("customers"), 250);
    EXPECT_EQ(localCount("tables"), 0) << "the previous store's tables are not offered";
    EXPECT_EQ(storedStoreId(), riverside);
    EXPECT_FALSE(users.storeUsersResponse()) << "the previous store's staff list is gone";
}

TEST_F(StoreSwitchTest, ChoosingTheCurrentStoreRestartsAtOnceWithoutRequests)
{
    StoreListScreen* list = openStoreList();
    ASSERT_NE(list, nullptr);
    backend.clearRequests();
    QSignalSpy restarted(restart, &RestartWidget::restarted);

    ASSERT_TRUE(test::clickStoreAction(list, corner, "login"));

    ASSERT_TRUE(
        test::waitUntil([&] { return restarted.count() == 1; }, std::chrono::milliseconds(300)));
    EXPECT_EQ(navigator()->routeStack(), QStringList {QStringLiteral("/home")});
    EXPECT_EQ(currentStoreId(), corner);
    settle();
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_EQ(localCount("products"), 1) << "nothing is cleared or downloaded again";
}

// A record the back end refuses does not hold the terminal in its store: the guard says what
// waits, the refused product is set aside into a file in the documents folder, the switch goes on
// and the last banner says where the copy is.
TEST_F(StoreSwitchTest, ARefusedProductIsSetAsideAndTheSwitchGoesOn)
{
    const test::SetAsideFolder documents;
    Product unsynced;
    unsynced.uuid = QStringLiteral("8d3f6c2a-1b7e-4c55-9a0d-2f6e8b1c4d77");
    unsynced.name = QStringLiteral("Made offline");
    unsynced.syncType = QStringLiteral("create");
    test::await(locator.get<ProductDataSource>().insertOrUpdate(unsynced));
    backend.refuseUploads({unsynced.uuid->toStdString()});

    StoreListScreen* list = openStoreList();
    ASSERT_NE(list, nullptr);
    backend.clearRequests();
    QSignalSpy restarted(restart, &RestartWidget::restarted);
    ASSERT_TRUE(test::clickStoreAction(list, riverside, "login"));

    QPushButton* yes = guardButton("guardYes");
    ASSERT_NE(yes, nullptr);
    QStringList texts;
    for (const QLabel* label : yes->window()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_FALSE(texts
                     .filter(QStringLiteral("0 orders, 1 product and 0 customers made on this "
                                            "terminal have not been sent"))
                     .isEmpty())
        << texts.join(u'|').toStdString();
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return restarted.count() == 1; }));

    EXPECT_EQ(requestsTo("POST", "/api/products/send-temp").size(), 1u);
    EXPECT_EQ(currentStoreId(), riverside);
    EXPECT_EQ(localCount("products"), 120) << "the new store's catalogue, nothing else";
    const Json kept = documents.onlyFile();
    ASSERT_EQ(kept["products"].size(), 1u);
    EXPECT_EQ(kept["products"][0]["uuid"], unsynced.uuid->toStdString());
    EXPECT_EQ(kept["products"][0]["name"], "Made offline");
    EXPECT_EQ(
        kept["products"][0].value("sync_error", std::string()), "The given data was invalid.");
    // Why they were set aside and where the copy is, under a title of its own, until dismissed.
    EXPECT_TRUE(bannerText().startsWith(QStringLiteral(
        "The back end refused 0 orders, 1 product and 0 customers made on this terminal, so "
        "they cannot be sent.")))
        << bannerText().toStdString();
    EXPECT_TRUE(bannerText().contains(documents.path())) << bannerText().toStdString();
    EXPECT_EQ(
        NotificationBanner::current(window.get())->title(), QStringLiteral("Records set aside"));
}

// The session ends while the new store's products are read: the pages already read go with
// it, as they go when a page is malformed, and no store is current.
TEST_F(StoreSwitchTest, ASwitchSignedOutOnALaterPageKeepsNothingOfTheDownload)
{
    const StoreSwitchFlow flow {locator.get<StoreStore>(), locator.get<UserStore>(),
        locator.get<SaleStore>(), locator.get<CategoryStore>(), locator.get<DeviceSettings>(),
        locator.get<CurrentContext>()};
    const StoreSwitchFlow::AskToPush none
        = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
    backend.clearRequests();
    const int gate = backend.holdRequests("GET", "/api/products?search&page=2&");
    QCoro::Task<StoreSwitchResult> switching = flow.run(listedStore(riverside), none);
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    EXPECT_GT(localCount("products"), 0) << "the first page is stored as it comes";
    test::Failure unauthenticated;
    unauthenticated.kind = test::Failure::Kind::Unauthenticated;
    unauthenticated.pathContains = "/api/products";
    unauthenticated.times = 1;
    backend.setFailure(unauthenticated);
    backend.openGate(gate);

    EXPECT_EQ(test::await(std::move(switching)), StoreSwitchResult::failed);
    settle();
    EXPECT_EQ(localCount("products"), 0);
    EXPECT_TRUE(requestsTo("GET", "/api/customers").empty());
    EXPECT_EQ(currentStoreId(), 0);
}

// A catalogue page the terminal cannot believe (page 1 again when page 2 was asked for) ends the
// download at once: the cashier reads that the store was not opened, and nothing of it is kept.
TEST_F(StoreSwitchTest, AMalformedCataloguePageKeepsTheStoreFromBeingEntered)
{
    StoreListScreen* list = openStoreList();
    ASSERT_NE(list, nullptr);
    backend.clearRequests();
    QSignalSpy restarted(restart, &RestartWidget::restarted);
    test::Failure repeated;
    repeated.kind = test::Failure::Kind::RepeatedPage;
    repeated.pathContains = "/api/customers";
    backend.setFailure(repeated);

    ASSERT_TRUE(test::clickStoreAction(list, riverside, "login"));

    const QString told = translate("store_data_unreadable");
    ASSERT_TRUE(test::waitUntil([&] {
        const NotificationBanner* banner = NotificationBanner::current(window.get());
        return banner && banner->message() == told;
    }));
    test::processPending();
    EXPECT_EQ(requestsTo("GET", "/api/customers").size(), 2u) << "asked no further";
    EXPECT_TRUE(requestsTo("POST", "/api/check-in").empty());
    EXPECT_EQ(restarted.count(), 0);
    EXPECT_NE(currentStoreId(), riverside);
    EXPECT_EQ(localCount("customers"), 0);
}

// The switch stops on the customer pages, after the new store's products and categories came
// down whole: the store is not entered, and nothing of it stays on the terminal.
TEST_F(StoreSwitchTest, ASwitchStoppedOnTheCustomerPagesKeepsNothingOfTheNewStore)
{
    const StoreSwitchFlow flow {locator.get<StoreStore>(), locator.get<UserStore>(),
        locator.get<SaleStore>(), locator.get<CategoryStore>(), locator.get<DeviceSettings>(),
        locator.get<CurrentContext>()};
    const StoreSwitchFlow::AskToPush none
        = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
    backend.clearRequests();
    // The session's end last: it signs out.
    for (const test::Failure::Kind kind :
        {test::Failure::Kind::RepeatedPage, test::Failure::Kind::Unauthenticated}) {
        SCOPED_TRACE(int(kind));
        test::Failure failure;
        failure.kind = kind;
        failure.pathContains = "/api/customers";
        backend.setFailure(failure);

        EXPECT_EQ(test::await(flow.run(listedStore(riverside), none)), StoreSwitchResult::failed);
        settle();
        backend.clearFailure();
        EXPECT_TRUE(requestsTo("POST", "/api/check-in").empty());
        EXPECT_EQ(currentStoreId(), 0);
        EXPECT_FALSE(storedStoreId());
        for (const char* collection : {"products", "categories", "customers"})
            EXPECT_EQ(localCount(collection), 0) << collection;
    }
}

TEST_F(StoreSwitchTest, SwitchSendsEveryUnsentOrderOnceBeforeClearing)
{
    // More than one upload's worth of paid sales made here while offline.
    const auto uuids = test::storeUnsentOrders(locator.get<OrderDataSource>(), 120, corner);
    StoreListScreen* list = openStoreList();
    ASSERT_NE(list, nullptr);
    backend.clearRequests();
    QSignalSpy restarted(restart, &RestartWidget::restarted);
    ASSERT_TRUE(test::clickStoreAction(list, riverside, "login"));
    QPushButton* yes = guardButton("guardYes");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return restarted.count() == 1; }));

    const auto posted = test::postedOrderUuids(backend);
    EXPECT_EQ(posted.size(), 120u);
    for (const QString& uuid : uuids)
        EXPECT_EQ(posted.count(uuid.toStdString()) ? posted.at(uuid.toStdString()) : 0, 1)
            << uuid.toStdString();
    EXPECT_EQ(backend.records(corner, "orders").size(), 120u);
    EXPECT_EQ(localCount("orders"), 0);
}

// The flow on its own, with no screen: the question is asked only when records wait, and a
// question left without an answer keeps everything.
TEST_F(StoreSwitchTest, FlowRunsWithoutAScreen)
{
    const test::SetAsideFolder documents;
    std::shared_ptr<StoreModel> target;
    for (const auto& store : *locator.get<StoreStore>().storesResponse()->data)
        if (store->id == riverside)
            target = store;
    ASSERT_TRUE(target);
    const StoreSwitchFlow flow {locator.get<StoreStore>(), locator.get<UserStore>(),
        locator.get<SaleStore>(), locator.get<CategoryStore>(), locator.get<DeviceSettings>(),
        locator.get<CurrentContext>()};
    int asked = 0;
    const StoreSwitchFlow::AskToPush unanswered = [&]() -> QCoro::Task<std::optional<bool>> {
        ++asked;
        co_return std::nullopt;
    };

    Product unsynced;
    unsynced.uuid = QStringLiteral("0b7e3c1a-5d2f-4e8a-9c61-7a4d2e9f1b35");
    unsynced.name = QStringLiteral("Made offline");
    unsynced.syncType = QStringLiteral("create");
    test::await(locator.get<ProductDataSource>().insertOrUpdate(unsynced));
    backend.clearRequests();
    EXPECT_EQ(test::await(flow.run(target, unanswered)), StoreSwitchResult::kept);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(currentStoreId(), corner);
    EXPECT_TRUE(requestsTo("GET", "/api/customers").empty());

    const StoreSwitchFlow::AskToPush drop = [&]() -> QCoro::Task<std::optional<bool>> {
        ++asked;
        co_return false;
    };
    QStringList told;
    const StoreSwitchFlow::Tell tell = [&](const QString& text, Telling how) {
        const char* kinds[] = {"ok: ", "failed: ", "set aside: "};
        told << QString::fromLatin1(kinds[int(how)]) + text;
    };
    EXPECT_EQ(test::await(flow.run(target, drop, tell)), StoreSwitchResult::switched);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told.front().startsWith(QStringLiteral("ok: 120 products and ")))
        << told.front().toStdString();
    EXPECT_TRUE(told.back().startsWith(
        QStringLiteral("set aside: 0 orders, 1 product and 0 customers not sent to the server")))
        << told.back().toStdString();
    EXPECT_EQ(documents.onlyFile()["products"].size(), 1u) << "the product dropped is kept";
    EXPECT_EQ(currentStoreId(), riverside);
    EXPECT_EQ(localCount("products"), 120);
    EXPECT_EQ(requestsTo("POST", "/api/check-in").size(), 1u);

    EXPECT_EQ(test::await(flow.run(target, drop)), StoreSwitchResult::sameStore);
    EXPECT_EQ(asked, 2);
}

// A refused order does not stop the push: the other 59 go, the refused one is set aside into a
// file (as stored, with the back end's message) and the switch goes on; a switch answered "No"
// sets aside everything unsent the same way.
TEST_F(StoreSwitchTest, ARefusedOrderIsSetAsideAndTheOthersGo)
{
    const test::SetAsideFolder documents;
    const auto uuids = test::storeUnsentOrders(locator.get<OrderDataSource>(), 60, corner);
    backend.refuseUploads({uuids[57].toStdString()});
    const StoreSwitchFlow flow {locator.get<StoreStore>(), locator.get<UserStore>(),
        locator.get<SaleStore>(), locator.get<CategoryStore>(), locator.get<DeviceSettings>(),
        locator.get<CurrentContext>()};
    const StoreSwitchFlow::AskToPush push
        = []() -> QCoro::Task<std::optional<bool>> { co_return true; };
    QStringList told;
    std::vector<Telling> hows;
    const StoreSwitchFlow::Tell tell = [&](const QString& text, Telling how) {
        told << text;
        hows.push_back(how);
    };

    EXPECT_EQ(
        test::await(flow.run(listedStore(riverside), push, tell)), StoreSwitchResult::switched);

    EXPECT_EQ(backend.records(corner, "orders").size(), 59u);
    EXPECT_EQ(localCount("orders"), 0);
    const Json kept = documents.onlyFile();
    ASSERT_EQ(kept["orders"].size(), 1u);
    EXPECT_EQ(kept["orders"][0]["uuid"], uuids[57].toStdString());
    EXPECT_TRUE(kept["orders"][0].contains("sync_error"))
        << json::dump(kept["orders"][0]).toStdString();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(hows.back(), Telling::setAside);
    EXPECT_TRUE(told.back().startsWith(QStringLiteral(
        "The back end refused 1 order, 0 products and 0 customers made on this terminal")))
        << told.back().toStdString();
    EXPECT_TRUE(told.back().contains(documents.path())) << told.back().toStdString();
    EXPECT_EQ(currentStoreId(), riverside);
}

// A switch that did not complete leaves no store current, so choosing the store again runs the
// whole switch instead of entering it with a partial catalogue or no check-in.
TEST_F(StoreSwitchTest, AStoreIsCurrentOnlyAfterItsSwitchCompleted)
{
    const StoreSwitchFlow flow {locator.get<StoreStore>(), locator.get<UserStore>(),
        locator.get<SaleStore>(), locator.get<CategoryStore>(), locator.get<DeviceSettings>(),
        locator.get<CurrentContext>()};
    const StoreSwitchFlow::AskToPush none
        = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
    for (const char* failing : {"/api/check-in", "/api/customers"}) {
        SCOPED_TRACE(failing);
        test::Failure broken;
        broken.kind = test::Failure::Kind::ServerError;
        broken.pathContains = failing;
        backend.setFailure(broken);

        EXPECT_EQ(test::await(flow.run(listedStore(riverside), none)), StoreSwitchResult::failed);
        EXPECT_EQ(currentStoreId(), 0);
        EXPECT_FALSE(storedStoreId());

        backend.clearFailure();
        backend.clearRequests();
        EXPECT_EQ(test::await(flow.run(listedStore(riverside), none)), StoreSwitchResult::switched);
        EXPECT_EQ(requestsTo("POST", "/api/check-in").size(), 1u);
        EXPECT_EQ(localCount("customers"), 250);
        EXPECT_EQ(storedStoreId(), riverside);

        // Back to the first store for the next round.
        EXPECT_EQ(test::await(flow.run(listedStore(corner), none)), StoreSwitchResult::switched);
    }
}

// The band follows the connection at every start, also after an in-app restart: the network
// reported gone, with no answer from the back end since, it stays on the rebuilt screens.
TEST_F(StoreSwitchTest, TheOfflineBandStaysAfterARestartWhileOffline)
{
    const auto band = [&] { return screen()->findChild<QWidget*>(QStringLiteral("offlineBand")); };
    StoreListScreen* list = openStoreList();
    ASSERT_NE(list, nullptr);
    QSignalSpy restarted(restart, &RestartWidget::restarted);
    ASSERT_TRUE(test::clickStoreAction(list, corner, "login"));
    ASSERT_TRUE(test::waitUntil([&] { return restarted.count() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return current<HomeScreen>() != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return backend.idle(); }));

    // No answer comes any more: whatever the screens ask stays unanswered.
    const int reads = backend.holdRequests("GET", "/api");
    const int writes = backend.holdRequests("POST", "/api");
    graph.connectivity().report(ConnectivityResult::None);
    ASSERT_TRUE(test::waitUntil([&] { return current<HomeScreen>() && band(); }));
    NavigationService::restartApp();
    ASSERT_TRUE(test::waitUntil([&] { return restarted.count() == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return current<HomeScreen>() != nullptr; }));
    EXPECT_TRUE(band()) << "still offline";
    EXPECT_FALSE(locator.get<CurrentContext>().hasConnection());

    graph.connectivity().report(ConnectivityResult::Wifi);
    EXPECT_TRUE(test::waitUntil([&] { return current<HomeScreen>() && !band(); }));
    backend.openGate(reads);
    backend.openGate(writes);
}

// The program stopped between the switch's downloads: the next signed-in start finds no store
// current (the store list, not the half-downloaded store without a check-in) and keeps nothing
// of what the switch downloaded, and choosing the store runs the whole switch.
TEST_F(StoreSwitchTest, AStartAfterASwitchStoppedBetweenDownloadsEntersNoStore)
{
    const StoreSwitchFlow flow {locator.get<StoreStore>(), locator.get<UserStore>(),
        locator.get<SaleStore>(), locator.get<CategoryStore>(), locator.get<DeviceSettings>(),
        locator.get<CurrentContext>()};
    const StoreSwitchFlow::AskToPush none
        = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
    const int customers = backend.closeGate("GET", "/api/customers");
    QCoro::Task<StoreSwitchResult> switching = flow.run(listedStore(riverside), none);
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(customers) == 1; }));
    ASSERT_EQ(localCount("products"), 120);
    ASSERT_EQ(localCount("customers"), 0);
    ASSERT_EQ(localCount("categories"), 1);

    // What the preference file held when the program was killed here.
    const QString preferences = graph.preferencesFile();
    const QString atTheKill = preferences + QStringLiteral(".at-kill");
    ASSERT_TRUE(QFile::copy(preferences, atTheKill));
    backend.openGate(customers);
    ASSERT_EQ(test::await(std::move(switching)), StoreSwitchResult::switched);

    window.reset();
    ASSERT_TRUE(QFile::remove(preferences));
    ASSERT_TRUE(QFile::rename(atTheKill, preferences));
    graph.rebuild(backend.baseUrl(), true, true);
    showApp();
    EXPECT_EQ(navigator()->currentRoute(), Routes::storeList);
    EXPECT_TRUE(locator.get<UserStore>().isLoggedIn());
    EXPECT_FALSE(locator.get<CurrentContext>().store());
    EXPECT_FALSE(storedStoreId());
    EXPECT_FALSE(locator.get<SharedPreferenceHelper>().checkIn());
    for (const char* collection : {"products", "customers", "categories", "tables"})
        EXPECT_EQ(localCount(collection), 0) << collection << " of a store nobody entered";

    ASSERT_TRUE(storesShown());
    backend.clearRequests();
    QSignalSpy restarted(restart, &RestartWidget::restarted);
    ASSERT_TRUE(test::clickStoreAction(screen(), riverside, "login"));
    ASSERT_TRUE(test::waitUntil([&] { return restarted.count() == 1; }));
    EXPECT_EQ(requestsTo("POST", "/api/check-in").size(), 1u);
    EXPECT_EQ(localCount("customers"), 250);
    EXPECT_EQ(localCount("categories"), 1);
    EXPECT_EQ(storedStoreId(), riverside);
}

// A completed switch leaves nothing for the next start to undo: it enters the store at once.
TEST_F(StoreSwitchTest, AStartAfterACompletedSwitchEntersItsStore)
{
    const StoreSwitchFlow flow {locator.get<StoreStore>(), locator.get<UserStore>(),
        locator.get<SaleStore>(), locator.get<CategoryStore>(), locator.get<DeviceSettings>(),
        locator.get<CurrentContext>()};
    const StoreSwitchFlow::AskToPush none
        = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };
    ASSERT_EQ(test::await(flow.run(listedStore(riverside), none)), StoreSwitchResult::switched);

    window.reset();
    graph.rebuild(backend.baseUrl(), true, true);
    showApp();
    EXPECT_EQ(navigator()->currentRoute(), FirstScreens::home);
    EXPECT_EQ(currentStoreId(), riverside);
}
