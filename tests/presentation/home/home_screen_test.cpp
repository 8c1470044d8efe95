#include "presentation/store/store_session_fixture.h"

#include <QMenu>

#include "core/widgets/qr_code_widget.h"
#include "presentation/home/home_tiles.h"
#include "presentation/home/widgets/home_grid.h"
#include "presentation/home/widgets/home_tile_widget.h"
#include "presentation/home/widgets/store_qr_widget.h"
#include "support/qr_reader.h"
#include "support/stores.h"

namespace {

QAction* menuEntry(HomeScreen* home, const char* name)
{
    for (QAction* action : home->menu()->actions())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

} // namespace

// The home screen as the grid of a store shows it: each case puts a store in StoreStore and
// builds the screen the way its route does.
class HomeGridScreenTest : public ::testing::Test {
protected:
    void SetUp() override { graph.build({}); }
    void TearDown() override { AppGraph::tearDown(); }
    AppGraph graph;
};

TEST_F(HomeGridScreenTest, ShowsExactlyTheAllowedTilesAndDisablesScreensStillToCome)
{
    struct Case {
        const char* type;
        QStringList permissions;
        QStringList expected;
    };
    const Case cases[] = {
        {"mart", test::allPermissions(),
            test::names({"product_list", "category_list", "customer_list", "sale", "order_list",
                "stocks", "supplier_list", "employee_list", "currency_list", "settings", "printers",
                "reports"})},
        {"coffee", test::names({"kitchen_display"}),
            test::names({"ingredient_list", "order_display", "printers"})},
        {"coffee", test::names({"view_customer"}),
            test::names({"ingredient_list", "customer_list", "printers"})},
    };
    for (const Case& c : cases) {
        auto store = std::make_shared<StoreModel>(test::storeOf(c.type, c.permissions));
        store->name = QStringLiteral("Bean There");
        locator.get<StoreStore>().setCurrentStore(store);
        HomeScreen home;
        home.resize(1280, 720);
        home.show();
        QStringList shown;
        for (HomeTileWidget* tile : home.grid()->tiles()) {
            EXPECT_TRUE(tile->isVisible()) << tile->tile().labelKey.toStdString();
            EXPECT_EQ(tile->isEnabled(), hasScreen(tile->tile().route))
                << tile->tile().route.toStdString();
            shown << tile->tile().labelKey;
        }
        EXPECT_EQ(shown, c.expected) << c.type;
        EXPECT_EQ(home.storeName()->text(), QStringLiteral("Bean There"));
    }
}

TEST_F(HomeGridScreenTest, OfflineBandOnlyForAConnectionFlagOfFalse)
{
    EXPECT_TRUE(HomeScreen(false).showsOfflineBand());
    EXPECT_FALSE(HomeScreen(true).showsOfflineBand());
    EXPECT_FALSE(HomeScreen().showsOfflineBand());
}

TEST_F(StoreSwitchTest, HomeMenuShowsTheStoreQrCodeOfItsPage)
{
    auto* home = current<HomeScreen>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->title(), QStringLiteral("Hello Dara Owner! ($0)"));
    const QString uuid = QStringLiteral("5b0e1c7e-2f4a-4d8b-9e61-0a3c7d2f9b14");
    locator.get<StoreStore>().currentStore()->uuid = uuid;
    QAction* qr = menuEntry(home, "store_qr");
    ASSERT_NE(qr, nullptr);
    qr->trigger();

    StoreQrWidget* widget = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (widget = home->findChild<StoreQrWidget*>()); }));
    ASSERT_TRUE(test::waitUntil([&] { return widget->isVisible(); }));
    QString root = backend.baseUrl();
    root.chop(3);
    EXPECT_EQ(test::decodeQr(*widget->qrCode()), root + QStringLiteral("stores/") + uuid);
    EXPECT_TRUE(root.endsWith(QLatin1Char('/')));
}

TEST_F(StoreSwitchTest, CheckOutLeadsToTheCheckInScreenWithNoWayBack)
{
    auto* home = current<HomeScreen>();
    ASSERT_NE(home, nullptr);
    QTest::mouseClick(home->switchStoreButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(Routes::storeList));
    navigator()->pop();
    home = current<HomeScreen>();
    ASSERT_NE(home, nullptr);
    backend.clearRequests();

    menuEntry(home, "check_out")->trigger();
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::checkIn});
    EXPECT_FALSE(navigator()->canPop());
    EXPECT_TRUE(test::waitUntil([&] { return requestsTo("POST", "/api/check-out").size() == 1; }));
}
