/*
 * Checks the program's root view in a real main window. The tests cover the choice of first screen
 * from the start flags, restarts through NavigationService and RestartWidget, and live
 * retranslation and theming of the open screen. They also follow how connectivity reports, request
 * outcomes and printer links reach the session, the offline band and the route stack. Most tests
 * build the graph, set the FakeSession's flags before showApp, then drive a store, fake or request
 * and watch the navigator. Waits go through test::waitUntil or test::processPending.
 */
#include "presentation/shell_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "app/first_screen.h"
#include "constants/app_theme.h"
#include "core/http/api_client.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/navigation_service.h"
#include "core/widgets/pending_screen.h"
#include "core/widgets/routes.h"
#include "domain/repositories/device_settings.h"
#include "domain/repositories/printer_repository.h"
#include "presentation/printer/store/printer_store.h"
#include "presentation/store/store/store_store.h"
#include "support/await.h"

TEST(FirstScreenTest, ChoosesFromSignInStoreAndCheckIn)
{
    struct Case {
        StartState state;
        QString expected;
    };
    const Case cases[] = {
        {{false, false, false, false}, FirstScreens::chooseLanguage},
        {{false, false, true, true}, FirstScreens::chooseLanguage},
        {{false, true, false, false}, Routes::login},
        {{false, true, true, true}, Routes::login},
        {{true, false, false, false}, Routes::storeList},
        {{true, true, false, true}, Routes::storeList},
        {{true, true, true, false}, Routes::checkIn},
        {{true, false, true, true}, FirstScreens::home},
    };
    // On a mismatch the four flags are printed, so the failing row can be found.
    for (const Case& c : cases) {
        const StartState& s = c.state;
        EXPECT_EQ(chooseFirstScreen(s), c.expected)
            << s.isLoggedIn << s.hasLanguage << s.hasCurrentStore << s.isCheckIn;
    }
}

TEST_F(ShellTest, RootViewOpensTheChosenScreen)
{
    // With no stored language, the root view opens only the language chooser.
    buildGraph(std::nullopt);
    showApp();
    EXPECT_EQ(navigator()->routeStack(), QStringList {FirstScreens::chooseLanguage});

    // buildGraph drops the first window, so the second showApp starts over, signed in with
    // English, and opens the store list.
    buildGraph(QStringLiteral("en"));
    session->loggedIn = true;
    showApp();
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::storeList});
}

TEST_F(ShellTest, RestartRebuildsTheTreeAndKeepsTheStores)
{
    buildGraph();
    showApp();
    ThemeStore* themeStore = &locator.get<ThemeStore>();
    test::await(themeStore->changeBrightnessToDark(true));
    navigator()->push(QStringLiteral("/stock_list"));
    QPointer<MyApp> oldApp = app();

    session->loggedIn = true;
    session->currentStore = true;
    QSignalSpy restarted(restart, &RestartWidget::restarted);
    // Asked twice in one event, as a screen and its flow may: one rebuild.
    NavigationService::restartApp();
    NavigationService::restartApp();
    ASSERT_TRUE(test::waitUntil([&] { return restarted.count() == 1; }));
    // Runs anything still queued, so a second restart, had one been scheduled, would show in the
    // count.
    test::processPending();
    EXPECT_EQ(restarted.count(), 1);

    // The QPointer is null, so the old MyApp was destroyed; the new tree opens checkIn from the
    // flags set before the restart.
    EXPECT_TRUE(oldApp.isNull());
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::checkIn});
    // The stores live in the locator, not in the tree, so the same ThemeStore keeps dark mode
    // across the rebuild.
    EXPECT_EQ(&locator.get<ThemeStore>(), themeStore);
    EXPECT_TRUE(locator.get<ThemeStore>().darkMode());
}

TEST_F(ShellTest, RestartLapsesWithTheContainerThatRegisteredIt)
{
    buildGraph();
    showApp();
    QSignalSpy restarted(restart, &RestartWidget::restarted);
    // A newer tree's container takes the restart over; once it is gone, nothing restarts.
    auto* newer = new RestartWidget([](QWidget* parent) { return new QWidget(parent); });
    QSignalSpy newerRestarted(newer, &RestartWidget::restarted);
    NavigationService::restartApp();
    ASSERT_TRUE(test::waitUntil([&] { return newerRestarted.count() == 1; }));
    // Deleting the newer container ends its registration and the first container is not brought
    // back, so the first one's restarted count stays at zero.
    delete newer;
    NavigationService::restartApp();
    test::processPending();
    EXPECT_EQ(restarted.count(), 0);
}

TEST_F(ShellTest, LanguageChangeRetranslatesTheOpenScreenInPlace)
{
    buildGraph();
    showApp();
    // Pushed on top of the first screen, login here, so the whole stack can be checked after the
    // change.
    QWidget* screen = navigator()->push(QStringLiteral("/stock_list"));
    auto* title = screen->findChild<QLabel*>(QStringLiteral("appBarTitle"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->text().startsWith(QStringLiteral("Stocks"))) << title->text().toStdString();

    auto& languages = locator.get<LanguageStore>();
    // chinese is read from the table installed by the change, not written out.
    languages.changeLanguage(QStringLiteral("zh"));
    const QString chinese = AppLocalizations::current().translate(QStringLiteral("stock_list"));
    EXPECT_NE(chinese, QStringLiteral("Stocks"));
    // The title is updated on the same widget; the navigator keeps the screen and its stack rather
    // than rebuilding them.
    ASSERT_TRUE(test::waitUntil([&] { return title->text().startsWith(chinese); }));
    EXPECT_EQ(navigator()->currentWidget(), screen);
    EXPECT_EQ(
        navigator()->routeStack(), QStringList({Routes::login, QStringLiteral("/stock_list")}));
    // The application font follows the language too.
    EXPECT_EQ(QApplication::font().family(), AppThemeData::fontFamilyFor(QStringLiteral("zh")));
    EXPECT_EQ(languages.currentLanguage(), QStringLiteral("zh"));
    // Back to English so later tests find it installed.
    languages.changeLanguage(QStringLiteral("en"));
}

TEST_F(ShellTest, DarkModeRepaintsTheOpenScreen)
{
    buildGraph();
    showApp();
    QWidget* screen = navigator()->currentWidget();
    // Samples one pixel of the grabbed screen; the two colours below are what the light and dark
    // themes paint there.
    const auto background = [&] { return screen->grab().toImage().pixelColor(5, 200); };
    EXPECT_EQ(background(), QColor(0xEE, 0xEE, 0xEE));

    // The same screen repaints without being replaced, and the choice is written to
    // DeviceSettings.
    test::await(locator.get<ThemeStore>().changeBrightnessToDark(true));
    EXPECT_EQ(background(), QColor(0x1F, 0x1A, 0x26));
    EXPECT_EQ(navigator()->currentWidget(), screen);
    EXPECT_TRUE(locator.get<DeviceSettings>().isDarkMode());

    test::await(locator.get<ThemeStore>().changeBrightnessToDark(false));
    EXPECT_EQ(background(), QColor(0xEE, 0xEE, 0xEE));
}

TEST_F(ShellTest, StoredDarkModeGivesADarkFirstFrame)
{
    // Dark is passed to the build, so the first grab is already dark, with no toggle.
    buildGraph(QStringLiteral("en"), true);
    showApp();
    EXPECT_EQ(navigator()->currentWidget()->grab().toImage().pixelColor(5, 200),
        QColor(0x1F, 0x1A, 0x26));
}

TEST_F(ShellTest, ConnectivityDrivesTheSessionAndPushes)
{
    buildGraph();
    // Signed in, in a store and checked in, so the home screen is at index 0.
    session->loggedIn = session->currentStore = session->checkIn = true;
    showApp();
    QWidget* home = navigator()->widget(0);
    navigator()->push(QStringLiteral("/pos"));

    // A report of None turns the connection off in the app and the session, without pushing.
    connectivity->report(ConnectivityResult::None);
    EXPECT_FALSE(app()->hasConnection());
    EXPECT_EQ(session->hasConnection, false);
    EXPECT_EQ(session->pushes, 0);
    // The home screen is rebuilt for the new flag; the screen above it stays.
    EXPECT_NE(navigator()->widget(0), home);
    EXPECT_EQ(navigator()->routeStack(), QStringList({FirstScreens::home, QStringLiteral("/pos")}));

    connectivity->report(ConnectivityResult::Wifi);
    // Each of the two connected reports, Wifi and then Ethernet, leads to one push, so pushes
    // reaches 2.
    connectivity->report(ConnectivityResult::Ethernet);
    ASSERT_TRUE(test::waitUntil([&] { return session->pushes == 2; }));
    EXPECT_EQ(session->hasConnection, true);
    EXPECT_TRUE(app()->hasConnection());
}

// The system's view of the network lags behind: a request that reaches the back end ends the
// offline band, and one that finds no connection brings it back, with the session told.
TEST_F(ShellTest, TheOfflineBandFollowsWhatRequestsFind)
{
    // This back end is local to the test body, so the graph must be torn down before the body ends
    // and the server stops.
    test::FakeBackend backend;
    backend.setRequireAuth(false);
    buildGraph(QStringLiteral("en"), false, backend.baseUrl());
    session->loggedIn = session->currentStore = session->checkIn = true;
    showApp();
    // Lets the back end answer whatever the start sent before the test drives it.
    ASSERT_TRUE(test::waitUntil([&] { return backend.idle(); }));
    const auto band = [&] {
        return navigator()->widget(0)->findChild<QWidget*>(QStringLiteral("offlineBand"));
    };
    // The connectivity report alone shows the offline band on the home screen.
    connectivity->report(ConnectivityResult::None);
    ASSERT_TRUE(band());

    ApiClient& client = locator.get<ApiClient>();
    // A request the back end answers ends the band and sets the session online, which also sends
    // what was waiting: one push.
    test::await(client.get(client.url(QStringLiteral("/categories"))));
    EXPECT_TRUE(test::waitUntil([&] { return app()->hasConnection() && !band(); }));
    EXPECT_EQ(session->hasConnection, true);
    EXPECT_TRUE(test::waitUntil([&] { return session->pushes == 1; })) << "what waited is sent";

    const QString unreachable = test::FakeBackend::closedBaseUrl() + QStringLiteral("/categories");
    // A request to a closed address throws, and that failure alone brings the band back and tells
    // the session.
    EXPECT_ANY_THROW(test::await(client.get(unreachable)));
    EXPECT_TRUE(test::waitUntil([&] { return !app()->hasConnection() && band(); }));
    EXPECT_EQ(session->hasConnection, false);

    // Torn down here, while backend still lives, so the graph's HTTP client is gone before the
    // server stops.
    window.reset();
    AppGraph::tearDown();
}

TEST_F(ShellTest, ClickOnAnEmptyAreaTakesTheFocusFromATextField)
{
    buildGraph();
    session->loggedIn = true;
    showApp();
    QApplication::setActiveWindow(window.get());
    // The field is placed on the current screen, away from the app bar title that is then clicked.
    auto* field = new QLineEdit(navigator()->currentWidget());
    field->move(10, 100);
    field->show();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    auto* title = navigator()->currentWidget()->findChild<QLabel*>(QStringLiteral("appBarTitle"));
    ASSERT_NE(title, nullptr);
    // Clicking the title label, an empty area as far as focus goes, must clear the field's focus.
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_FALSE(field->hasFocus());
}

// The root view loads the printers as it starts; a printer link that changes reloads them, and
// a Bluetooth link that comes up or goes away chooses the first screen again.
TEST_F(ShellTest, PrinterStatusReloadsPrintersAndRebuildsTheRoot)
{
    buildGraph();
    PrinterModel stored;
    stored.name = QStringLiteral("front");
    // One printer is stored before the root view starts, and the store has not loaded it yet.
    test::await(locator.get<PrinterRepository>().insert(stored));
    auto& printers = locator.get<PrinterStore>();
    EXPECT_FALSE(printers.printers());
    showApp();
    // showApp starts the load, so printers() fills with the one stored printer.
    ASSERT_TRUE(test::waitUntil([&] { return printers.printers().has_value(); }));
    EXPECT_EQ(printers.printers()->size(), 1u);
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::login});

    // Signing in changes no screen by itself; a link that is still connecting does not either.
    session->loggedIn = true;
    graph.bluetoothPrinter().reportStatus(PrinterStatus::connecting);
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::login});

    // A second printer is stored, so the reload on connected shows as a count of 2.
    test::await(locator.get<PrinterRepository>().insert(stored));
    // A connected Bluetooth link rebuilds the root, which now reads the signed-in flag and opens
    // the store list.
    graph.bluetoothPrinter().reportStatus(PrinterStatus::connected);
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::storeList});
    ASSERT_TRUE(test::waitUntil([&] { return printers.printers()->size() == 2; }));

    // After a restart the new root view follows the links; the old one is gone quietly.
    QSignalSpy restarted(restart, &RestartWidget::restarted);
    NavigationService::restartApp();
    ASSERT_TRUE(test::waitUntil([&] { return restarted.count() == 1; }));
    // currentStore is set after the restart, so only a new choice of first screen can show
    // checkIn.
    session->currentStore = true;
    // A USB link that connects does not choose the first screen again: the stack stays on
    // storeList even with currentStore now set.
    graph.usbPrinter().reportStatus(PrinterStatus::connected);
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::storeList});
    // A Bluetooth link that goes away does choose again, so the new root view opens checkIn.
    graph.bluetoothPrinter().reportStatus(PrinterStatus::none);
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::checkIn});

    test::await(locator.get<PrinterRepository>().insert(stored));
    // A USB change reloads the printers, now three.
    graph.usbPrinter().reportStatus(PrinterStatus::none);
    EXPECT_TRUE(test::waitUntil([&] { return printers.printers()->size() == 3; }));
}

// Signed in, with the back end out of reach and no stores kept on the terminal: the store list
// says that the server cannot be reached, not that there are no records; a sync that fails
// again says it again.
TEST_F(ShellTest, TheStoreListSaysWhenTheServerCannotBeReached)
{
    buildGraph();
    session->loggedIn = true;
    showApp();
    // Signed in with no store chosen, the root opens the store list.
    ASSERT_EQ(navigator()->routeStack(), QStringList {Routes::storeList});
    // The store list shown, once it is built.
    const auto shown = [&](const char* name) -> QWidget* {
        QWidget* list = navigator()->currentWidget();
        auto* widget = list ? list->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
        return widget && widget->isVisible() ? widget : nullptr;
    };
    // The expected label text is the connection_timeout translation, not the no-record text.
    const QString unreachable = translate("connection_timeout");
    const auto says = [&](const QString& text) {
        return test::waitUntil([&] {
            auto* empty = qobject_cast<QLabel*>(shown("noRecordFound"));
            return empty && empty->text() == text;
        });
    };
    ASSERT_TRUE(says(unreachable));
    QWidget* sync = shown("syncButton");
    ASSERT_TRUE(sync);
    QSignalSpy loading(&locator.get<StoreStore>(), &StoreStore::loadingChanged);
    // The click goes through the window handle at the sync button's centre, mapped into window
    // coordinates.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
        sync->mapTo(window.get(), sync->rect().center()));
    // Started and ended.
    ASSERT_TRUE(test::waitUntil([&] { return loading.count() >= 2; }));
    EXPECT_FALSE(locator.get<StoreStore>().loading());
    EXPECT_TRUE(says(unreachable));
}
