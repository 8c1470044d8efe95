#include "presentation/app_graph_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include "presentation/home/home_screen.h"
#include "presentation/store/store_list_screen.h"
#include "utils/widgets/notification_banner.h"
#include "utils/widgets/routes.h"

namespace {

QString pageOf(const test::RecordedRequest& request)
{
    return QUrlQuery(QString::fromStdString(request.rawQuery))
        .queryItemValue(QStringLiteral("page"));
}

} // namespace

// Two marts of one owner; the second one holds a catalogue of its own.
class StoreSwitchTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        seedOwner();
        corner = backend.addStore(Json {{"name", "Corner Mart"}, {"store_type", "mart"}}, owner);
        riverside
            = backend.addStore(Json {{"name", "Riverside Mart"}, {"store_type", "mart"}}, owner);
        for (int i = 1; i <= 120; ++i)
            backend.add(riverside, "products",
                Json {{"name", "Product " + std::to_string(i)}, {"price", 1.5}, {"status", 1}});
        for (int i = 1; i <= 250; ++i)
            backend.add(riverside, "customers", Json {{"name", "Customer " + std::to_string(i)}});
        backend.add(riverside, "categories", Json {{"name", "Drinks"}});
        backend.add(corner, "products", Json {{"name", "Corner soap"}, {"status", 1}});
        signIn(corner, true);
        buildGraph();
        showApp();
    }

    // From the home screen to the store list, as the user goes there.
    StoreListScreen* openStoreList()
    {
        auto* home = screen<HomeScreen>();
        EXPECT_NE(home, nullptr);
        if (!home)
            return nullptr;
        QTest::mouseClick(home->switchStoreButton(), Qt::LeftButton);
        auto* list = screen<StoreListScreen>();
        EXPECT_NE(list, nullptr);
        EXPECT_TRUE(test::waitUntil([&] {
            const auto& stores = locator.get<StoreStore>().storesResponse();
            return stores && stores->data && stores->data->size() == 2
                && !locator.get<StoreStore>().loading();
        }));
        return list;
    }

    QPushButton* loginButtonOf(StoreListScreen* list, qint64 storeId)
    {
        const auto& stores = *locator.get<StoreStore>().storesResponse()->data;
        for (size_t row = 0; row < stores.size(); ++row) {
            if (stores[row]->id != storeId)
                continue;
            auto* cell = list->findChild<QWidget*>(QStringLiteral("cell_%1_6").arg(row));
            return cell ? cell->findChild<QPushButton*>(QStringLiteral("loginButton")) : nullptr;
        }
        return nullptr;
    }

    qint64 currentStoreId() const
    {
        const auto& store = locator.get<StoreStore>().currentStore();
        return store ? store->id.value_or(0) : 0;
    }

    qint64 corner = 0;
    qint64 riverside = 0;
};

TEST_F(StoreSwitchTest, SwitchDownloadsTheNewCatalogueChecksInAndRestartsHome)
{
    StoreListScreen* list = openStoreList();
    ASSERT_NE(list, nullptr);
    backend.clearRequests();
    QSignalSpy restarted(restart, &RestartWidget::restarted);

    QPushButton* login = loginButtonOf(list, riverside);
    ASSERT_NE(login, nullptr);
    QTest::mouseClick(login, Qt::LeftButton);

    ASSERT_TRUE(test::waitUntil([&] { return restarted.count() == 1; }));
    EXPECT_EQ(currentStoreId(), riverside);
    EXPECT_EQ(navigator()->routeStack(), QStringList {QStringLiteral("/home")});
    auto* home = screen<HomeScreen>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->storeName()->text(), QStringLiteral("Riverside Mart"));

    QStringList customerPages;
    for (const auto& request : requestsTo("GET", "/customers"))
        customerPages << pageOf(request);
    EXPECT_EQ(customerPages,
        (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    for (const auto& request : requestsTo("GET", "/customers"))
        EXPECT_EQ(request.header("X-Store-ID"), std::to_string(riverside));
    EXPECT_EQ(requestsTo("POST", "/check-in").size(), 1u);
    EXPECT_FALSE(requestsTo("GET", "/categories").empty());

    NotificationBanner* banner = NotificationBanner::current(window.get());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->type(), ToastTypes::success);
    EXPECT_EQ(
        banner->message(), QStringLiteral("120 products, 250 customers have been downloaded."));

    // Nothing of the previous store stays on the terminal; the new one is there.
    EXPECT_EQ(test::await(database->collection("products").count()), 120);
    EXPECT_EQ(test::await(database->collection("customers").count()), 250);
    EXPECT_EQ(test::await(preferences->getStore())->id, riverside);
}

TEST_F(StoreSwitchTest, ChoosingTheCurrentStoreRestartsAtOnceWithoutRequests)
{
    StoreListScreen* list = openStoreList();
    ASSERT_NE(list, nullptr);
    backend.clearRequests();
    QSignalSpy restarted(restart, &RestartWidget::restarted);

    QTest::mouseClick(loginButtonOf(list, corner), Qt::LeftButton);

    ASSERT_TRUE(
        test::waitUntil([&] { return restarted.count() == 1; }, std::chrono::milliseconds(300)));
    EXPECT_EQ(navigator()->routeStack(), QStringList {QStringLiteral("/home")});
    EXPECT_EQ(currentStoreId(), corner);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_EQ(test::await(database->collection("products").count()), 0);
}

TEST_F(StoreSwitchTest, RefusedPushOfUnsyncedProductKeepsTheCurrentStore)
{
    Product unsynced;
    unsynced.uuid = QStringLiteral("8d3f6c2a-1b7e-4c55-9a0d-2f6e8b1c4d77");
    unsynced.name = QStringLiteral("Made offline");
    unsynced.syncType = QStringLiteral("create");
    ProductDataSource products(*database);
    test::await(products.insertOrUpdate(unsynced));
    backend.refuseUploads({unsynced.uuid->toStdString()});

    StoreListScreen* list = openStoreList();
    ASSERT_NE(list, nullptr);
    backend.clearRequests();
    QSignalSpy restarted(restart, &RestartWidget::restarted);
    QTest::mouseClick(loginButtonOf(list, riverside), Qt::LeftButton);

    ASSERT_TRUE(test::waitUntil([&] { return list->guardDialog() != nullptr; }));
    QTest::mouseClick(list->guardDialog()->yesButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !list->switching(); }))
        << (list->guardDialog() != nullptr) << " " << backend.requests().size() << " "
        << locator.get<StoreStore>().isSendingTempData();

    EXPECT_EQ(requestsTo("POST", "/products/send-temp").size(), 1u);
    EXPECT_EQ(currentStoreId(), corner);
    EXPECT_EQ(test::await(preferences->getStore())->id, corner);
    EXPECT_TRUE(requestsTo("GET", "/customers").empty());
    EXPECT_TRUE(requestsTo("POST", "/check-in").empty());
    EXPECT_EQ(test::await(database->collection("products").count()), 1);
    EXPECT_EQ(restarted.count(), 0);
    EXPECT_EQ(navigator()->currentRoute(), Routes::storeList);
}
