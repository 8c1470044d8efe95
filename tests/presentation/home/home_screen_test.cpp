/*
 * Tests the home screen in two ways. HomeGridScreenTest builds the app graph, enters stores of
 * different types and permissions, and checks which tiles show, in what order, and which are
 * enabled. StoreSwitchTest cases start with a home screen current in the navigator and trigger its
 * menu entries by objectName: the store QR code, check out and the language dialog. Widgets that
 * appear asynchronously are awaited with waitUntil and read by objectName.
 */
#include "presentation/context/current_context.h"
#include "presentation/store/store_session_fixture.h"

#include <QMenu>

#include "core/i18n/app_localizations.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/qr_code_widget.h"
#include "presentation/home/home_tiles.h"
#include "presentation/home/widgets/home_grid.h"
#include "presentation/home/widgets/home_tile_widget.h"
#include "presentation/home/widgets/store_qr_widget.h"
#include "presentation/setting/store/language_store.h"
#include "support/enter_store.h"
#include "support/qr_reader.h"
#include "support/stores.h"

namespace {

// Menu entries are QAction children found by objectName; an unknown name gives null.
QAction* menuEntry(HomeScreen* home, const char* name)
{
    return home->findChild<QAction*>(QString::fromLatin1(name));
}

QString titleOf(const QWidget* screen)
{
    // Precondition: the screen holds a QLabel named appBarTitle.
    return screen->findChild<QLabel*>(QStringLiteral("appBarTitle"))->text();
}

} // namespace

// The home screen as the grid of a store shows it: each case puts a store in StoreStore and
// builds the screen the way its route does.
class HomeGridScreenTest : public ::testing::Test {
protected:
    // Each test builds a fresh graph and tearDown releases it, so a store entered in one test does
    // not carry into the next.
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
    // The two coffee cases differ in one permission: kitchen_display adds order_display,
    // view_customer adds customer_list. ingredient_list and printers show in both.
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
        // The store is made current before HomeScreen is constructed, so the screen built next
        // shows its tiles and name.
        test::enterStore(c.type, c.permissions, {.name = QStringLiteral("Bean There")});
        HomeScreen home;
        home.resize(1280, 720);
        home.show();
        QStringList shown;
        for (HomeTileWidget* tile : home.findChildren<HomeTileWidget*>()) {
            EXPECT_TRUE(tile->isVisible()) << tile->tile().labelKey.toStdString();
            // A tile is enabled exactly when hasScreen knows its route, so tiles for screens still
            // to come show but cannot be pressed.
            EXPECT_EQ(tile->isEnabled(), hasScreen(tile->tile().route))
                << tile->tile().route.toStdString();
            shown << tile->tile().labelKey;
        }
        // shown follows findChildren order, so the comparison checks tile order as well as which
        // tiles appear.
        EXPECT_EQ(shown, c.expected) << c.type;
        EXPECT_EQ(home.findChild<QLabel*>(QStringLiteral("currentStoreName"))->text(),
            QStringLiteral("Bean There"));
    }
}

TEST_F(HomeGridScreenTest, OfflineBandOnlyForAConnectionFlagOfFalse)
{
    const auto band = [](const HomeScreen& home) {
        return home.findChild<QWidget*>(QStringLiteral("offlineBand")) != nullptr;
    };
    // Only an explicit false adds the offlineBand widget; true and the default constructor leave
    // it out.
    EXPECT_TRUE(band(HomeScreen(false)));
    EXPECT_FALSE(band(HomeScreen(true)));
    EXPECT_FALSE(band(HomeScreen()));
}

TEST_F(StoreSwitchTest, HomeMenuShowsTheStoreQrCodeOfItsPage)
{
    auto* home = current<HomeScreen>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(titleOf(home), QStringLiteral("Hello Dara Owner! ($0)"));
    const QString uuid = QStringLiteral("5b0e1c7e-2f4a-4d8b-9e61-0a3c7d2f9b14");
    // The uuid is changed after the screen is built, so the QR code must read the current store
    // when the entry fires.
    locator.get<CurrentContext>().store()->uuid = uuid;
    QAction* qr = menuEntry(home, "store_qr");
    ASSERT_NE(qr, nullptr);
    qr->trigger();

    StoreQrWidget* widget = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (widget = home->findChild<StoreQrWidget*>()); }));
    ASSERT_TRUE(test::waitUntil([&] { return widget->isVisible(); }));
    // chop(3) drops the last three characters of the back end's base URL. The result must still
    // end in '/', so "stores/" plus the uuid is appended as a path.
    QString root = backend.baseUrl();
    root.chop(3);
    EXPECT_EQ(test::decodeQr(*widget->findChild<QrCodeWidget*>(QStringLiteral("storeQrCode"))),
        root + QStringLiteral("stores/") + uuid);
    EXPECT_TRUE(root.endsWith(QLatin1Char('/')));
}

TEST_F(StoreSwitchTest, CheckOutLeadsToTheCheckInScreenWithNoWayBack)
{
    auto* home = current<HomeScreen>();
    ASSERT_NE(home, nullptr);
    // Visiting the store list and popping back first leaves navigation history behind, which check
    // out must then clear.
    click("switchStoreButton");
    ASSERT_TRUE(reaches(Routes::storeList));
    navigator()->pop();
    home = current<HomeScreen>();
    ASSERT_NE(home, nullptr);
    backend.clearRequests();

    menuEntry(home, "check_out")->trigger();
    // Check out replaces the whole route stack with the check-in route alone, so canPop is false
    // and there is no way back.
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::checkIn});
    EXPECT_FALSE(navigator()->canPop());
    // Waiting for exactly one POST also catches a duplicate check-out request.
    EXPECT_TRUE(test::waitUntil([&] { return requestsTo("POST", "/api/check-out").size() == 1; }));
}

TEST_F(StoreSwitchTest, LanguageDialogClosesThenSwitchesTheInterface)
{
    auto* home = current<HomeScreen>();
    ASSERT_NE(home, nullptr);
    // Triggers the menu entry and waits for the dialog to be visible. It returns null if the
    // dialog never shows, which callers assert against.
    const auto openDialog = [&]() -> ConfirmDialog* {
        menuEntry(home, "change_language")->trigger();
        ConfirmDialog* dialog = nullptr;
        test::waitUntil([&] {
            dialog = home->findChild<ConfirmDialog*>(QStringLiteral("languageDialog"));
            return dialog && dialog->isVisible();
        });
        return dialog;
    };
    ConfirmDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The en button is marked languageChoice "current" because English is the locale in use.
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("language_en"))
                  ->property("languageChoice")
                  .toString(),
        QStringLiteral("current"));
    // Escape closes the dialog without a choice, so the locale stays "en".
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !home->findChild<ConfirmDialog*>(); }));
    EXPECT_EQ(locator.get<LanguageStore>().locale(), QStringLiteral("en"));

    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(QStringLiteral("language_zh")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !home->findChild<ConfirmDialog*>(); }));
    EXPECT_EQ(locator.get<LanguageStore>().locale(), QStringLiteral("zh"));
    // The expected label is loaded from the zh locale data rather than written out, so the check
    // follows that data.
    const QString chineseSwitch = AppLocalizations::loadCustomLocale(QStringLiteral("zh"))
                                      .value(QStringLiteral("switch_store"));
    EXPECT_TRUE(test::waitUntil(
        [&] { return find<QPushButton>("switchStoreButton")->text() == chineseSwitch; }));
}
