/*
 * Drives the whole application against the fake back end to check signing out, checking in and
 * pushing records made offline. The CheckInTest fixture builds on SessionTest: each test first
 * calls signInWithStore, which leaves the owner signed in on the check-in screen. A test may then
 * add unsent customers or orders through the data sources from the locator, or arm
 * backend.setFailure so a push fails, waits or is answered as unauthenticated. It then acts
 * through widgets, the navigator or the stores. The checks read the route stack, the stores, a
 * fresh read of the preferences file, the secret store and the requests the back end recorded.
 */
#include "presentation/context/current_context.h"
#include "presentation/session_fixture.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "app/first_screen.h"
#include "core/store/failure.h"
#include "core/widgets/record_list.h"
#include "core/widgets/routes.h"
#include "data/local/customer_data_source.h"
#include "data/local/order_data_source.h"
#include "data/preferences/preference_store.h"
#include "domain/repositories/device_settings.h"
#include "platform/connectivity.h"
#include "platform/printing/printer_status.h"
#include "platform/secret_store.h"
#include "presentation/category/store/category_store.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/store/store_switch_flow.h"
#include "presentation/user/store/user_store.h"
#include "presentation/user/user_check_in_screen.h"
#include "presentation/user/user_helpers.h"
#include "support/set_aside_folder.h"
#include "support/unsent_orders.h"
#include "support/window_input.h"

namespace {

// The uuid is fixed so later checks can match this customer in the set-aside file and in the back
// end's refused-uploads list. The sync type "create" marks it as made here and not yet sent. Each
// call builds a new copy.
Customer unsentCustomer()
{
    Customer customer;
    customer.uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    customer.name = QStringLiteral("Walk-in Vanna");
    customer.syncType = QStringLiteral("create");
    return customer;
}

// Reads the customers still waiting to be sent from the local database. An empty result is how the
// tests see that the local records were cleared.
std::vector<std::shared_ptr<Customer>> unsentCustomers()
{
    return test::await(locator.get<CustomerDataSource>().getTempCustomersFromDb());
}

} // namespace

// Signed in as the owner with the store selected and nobody checked in: the check-in screen.
class CheckInTest : public SessionTest {
protected:
    // The steps run in order: the graph must exist before the locator can hand out stores. The
    // login comes before the store is fetched and saved, and showApp comes last. The final
    // assertion needs the app to open on the check-in route. The ASSERTs here return only from
    // this helper, so the calling test carries on after a failure.
    void signInWithStore()
    {
        build();
        auto& users = locator.get<UserStore>();
        auto& stores = locator.get<StoreStore>();
        ASSERT_TRUE(test::await(users.login(ownerEmail, ownerPassword)).ok());
        auto store = std::make_shared<StoreModel>(
            test::await(locator.get<GetStoreUseCase>().call(storeId)));
        ASSERT_TRUE(test::await(stores.saveLocalStore(store)));
        showApp();
        ASSERT_EQ(navigator()->currentRoute(), Routes::checkIn);
    }

    // Polls until the window holds a LogoutGuardDialog that is visible. The last value seen is
    // returned even if waitUntil gives up, so the result may be null; every caller asserts it
    // before use.
    LogoutGuardDialog* guard() const
    {
        LogoutGuardDialog* dialog = nullptr;
        test::waitUntil([&] {
            dialog = window->findChild<LogoutGuardDialog*>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    // The user menu button is looked up first. The logout action is then triggered directly,
    // without opening the menu.
    void chooseLogout()
    {
        find<QToolButton>("userMenuButton");
        find<QAction>("logout")->trigger();
    }

    // Builds a new PreferenceStore on the graph's preferences file at each call. The assertions
    // therefore see what was written to the file at that moment.
    PreferenceStore storedPreferences() const { return PreferenceStore(graph.preferencesFile()); }
};

TEST_F(CheckInTest, LogoutWithoutSyncForgetsTheAccountAndTheLocalRecords)
{
    // Created before anything else, so the file that the sign-out sets aside lands in this folder
    // and can be read back at the end.
    const test::SetAsideFolder documents;
    signInWithStore();
    test::await(locator.get<CustomerDataSource>().insert(unsentCustomer()));

    chooseLogout();
    LogoutGuardDialog* dialog = guard();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(QStringLiteral("logout_without_sync")), Qt::LeftButton);
    // Unsent records are not pushed here. The assertions below expect them deleted locally and
    // copied to the file. They also expect the store, the login flag, the language and the token
    // to be gone.
    ASSERT_TRUE(reaches(Routes::login));

    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::login});
    EXPECT_TRUE(unsentCustomers().empty());
    const Json kept = documents.onlyFile();
    ASSERT_EQ(kept["customers"].size(), 1u) << "the deleted customer is kept in a file";
    EXPECT_EQ(kept["customers"][0]["uuid"], unsentCustomer().uuid->toStdString());
    EXPECT_FALSE(locator.get<CurrentContext>().store());
    EXPECT_FALSE(locator.get<UserStore>().isLoggedIn());
    const PreferenceStore preferences = storedPreferences();
    EXPECT_EQ(preferences.getBool(QStringLiteral("isLoggedIn")), false);
    EXPECT_FALSE(preferences.contains(QStringLiteral("store")));
    // With the language dropped, the restart at the end of this test lands on the language choice
    // rather than the login.
    EXPECT_FALSE(preferences.contains(QStringLiteral("current_language")));
    EXPECT_FALSE(test::await(locator.get<SecretStore>().read(QStringLiteral("authToken"))))
        << "the token goes with the account";

    // The next start asks for the language again.
    window.reset();
    // Dropping the window and rebuilding the graph stands for a restart that reads the same
    // preferences file.
    graph.rebuild(backend.baseUrl());
    showApp();
    EXPECT_EQ(navigator()->currentRoute(), FirstScreens::chooseLanguage);
}

TEST_F(CheckInTest, FailedSyncKeepsTheAccountAndTheRecords)
{
    signInWithStore();
    test::await(locator.get<CustomerDataSource>().insert(unsentCustomer()));
    // Any request whose path contains "send-temp" gets a server error, so the push that comes
    // before the sign-out fails.
    backend.setFailure({test::Failure::Kind::ServerError, {}, {}, "send-temp"});

    chooseLogout();
    LogoutGuardDialog* dialog = guard();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(QStringLiteral("sync_and_logout")), Qt::LeftButton);
    // The banner is the only sign that the failed sync has finished. The checks below expect the
    // account, the store, the customer and the saved store preference all kept.
    ASSERT_TRUE(test::waitUntil([&] { return !bannerText().isEmpty(); }));

    EXPECT_EQ(navigator()->currentRoute(), Routes::checkIn);
    EXPECT_TRUE(locator.get<UserStore>().isLoggedIn());
    EXPECT_TRUE(locator.get<CurrentContext>().store());
    EXPECT_EQ(unsentCustomers().size(), 1u);
    EXPECT_TRUE(storedPreferences().contains(QStringLiteral("store")));
}

TEST_F(CheckInTest, ClosingTheGuardKeepsEverything)
{
    signInWithStore();
    test::await(locator.get<CustomerDataSource>().insert(unsentCustomer()));
    chooseLogout();
    LogoutGuardDialog* dialog = guard();
    ASSERT_TRUE(dialog);
    // confirmClose shuts the guard without choosing either way.
    QTest::mouseClick(
        dialog->findChild<QToolButton*>(QStringLiteral("confirmClose")), Qt::LeftButton);
    // A QPointer because closing may delete the dialog. The wait accepts a deleted or a hidden
    // dialog.
    const QPointer<LogoutGuardDialog> closing(dialog);
    ASSERT_TRUE(test::waitUntil([&] { return !closing || !closing->isVisible(); }));
    // Runs queued events, so any work the close left pending shows up before the checks.
    test::processPending();
    EXPECT_EQ(navigator()->currentRoute(), Routes::checkIn);
    EXPECT_TRUE(locator.get<UserStore>().isLoggedIn());
    EXPECT_EQ(unsentCustomers().size(), 1u);
}

TEST_F(CheckInTest, StaffMemberChecksInWithThePhoneAndTheTerminalRestartsHome)
{
    signInWithStore();
    ASSERT_TRUE(qobject_cast<UserCheckInScreen*>(screen()));
    EXPECT_TRUE(find<QWidget>("addStaffButton")->isVisible()) << "the owner may add staff";

    // The staff come without a refresh.
    auto* list = find<RecordTableView>("staffList");
    // The staff list fills without a refresh. The two rows are the owner and the clerk.
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 2; }));
    const auto& staff = *locator.get<UserStore>().storeUsersResponse()->data;
    // The row order is not assumed. The clerk's row is found by matching the ids of the stored
    // store-users response against clerkId. The bound of 2 stops the loop, and the ASSERT_LT fails
    // if no id matched.
    int clerkRow = 0;
    while (clerkRow < 2 && staff[static_cast<size_t>(clerkRow)]->id != clerkId)
        ++clerkRow;
    ASSERT_LT(clerkRow, 2);
    EXPECT_EQ(list->model()->index(clerkRow, 0).data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("Sokha Clerk (Sale)"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        list->visualRect(list->model()->index(clerkRow, 0)).center());
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (dialog = screen()->findChild<ConfirmDialog*>(QStringLiteral("checkInDialog")));
    }));
    QTest::keyClicks(
        dialog->findChild<TextFieldWidget*>(QStringLiteral("checkInPassword"))->lineEdit(),
        QStringLiteral("not-the-password"));
    // A wrong password leaves the dialog open with the back end's message in the banner. No
    // check-in is posted, because only the login request is refused.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(showsBanner(QStringLiteral("These credentials do not match our records.")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(requestsTo("POST", "/api/check-in").empty());

    // Cancel empties the password: the next dialog starts empty.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !screen()->findChild<ConfirmDialog*>(); }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        list->visualRect(list->model()->index(clerkRow, 0)).center());
    ASSERT_TRUE(test::waitUntil([&] {
        return (dialog = screen()->findChild<ConfirmDialog*>(QStringLiteral("checkInDialog")));
    }));
    QLineEdit* password
        = dialog->findChild<TextFieldWidget*>(QStringLiteral("checkInPassword"))->lineEdit();
    EXPECT_TRUE(password->text().isEmpty());
    QTest::keyClicks(password, clerkPassword);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(FirstScreens::home));

    const auto logins = requestsTo("POST", "/api/login");
    // The clerk signs in with the phone number, which the login body carries in its "email" field.
    EXPECT_EQ(logins.back().json.value("email", ""), clerkPhone.toStdString());
    const auto checkIns = requestsTo("POST", "/api/check-in");
    ASSERT_EQ(checkIns.size(), 1u);
    const std::string clerkToken
        = test::await(locator.get<SecretStore>().read(QStringLiteral("authToken")))
              .value_or(QString())
              .toStdString();
    // The check-in must go out with the clerk's new token, not the owner's. The token is read back
    // from the secret store to compare.
    EXPECT_EQ(checkIns[0].header("Authorization"), "Bearer " + clerkToken);
    // One of the two reads is the one made while signing in with the store.
    EXPECT_EQ(requestsTo("GET", "/api/stores/" + std::to_string(storeId)).size(), 2u)
        << "the store is read again with the clerk's role";
    EXPECT_EQ(locator.get<CurrentContext>().user()->id, clerkId);
    EXPECT_TRUE(locator.get<UserStore>().isCheckIn());
    EXPECT_EQ(storedPreferences().getBool(QStringLiteral("check_in")), true);
}

TEST_F(CheckInTest, TheCheckInDialogClosesOnAClickOutsideOrEscapeForgettingThePassword)
{
    signInWithStore();
    // The refresh loads the staff list and also gives a widget behind the dialog that a click can
    // land on.
    click("refreshButton");
    auto* list = find<RecordTableView>("staffList");
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 2; }));
    // Opens the dialog for the given row and waits until it is visible. The waitUntil result is
    // ignored, so this may return null and callers assert it.
    const auto openDialog = [&](int row = 0) -> ConfirmDialog* {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
            list->visualRect(list->model()->index(row, 0)).center());
        ConfirmDialog* dialog = nullptr;
        test::waitUntil([&] {
            dialog = screen()->findChild<ConfirmDialog*>(QStringLiteral("checkInDialog"));
            return dialog && dialog->isVisible();
        });
        return dialog;
    };
    const auto passwordOf = [](ConfirmDialog* dialog) {
        return dialog->findChild<TextFieldWidget*>(QStringLiteral("checkInPassword"))->lineEdit();
    };

    // The press on the refresh button behind goes no further than closing the dialog, and
    // the typed password goes with it: the next employee's dialog opens empty, and its
    // confirmation never sends the first one's password.
    QPointer<ConfirmDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    QTest::keyClicks(passwordOf(dialog), QStringLiteral("half-typed"));
    // Requests are cleared just before the click, so the empty check below covers only what that
    // click caused.
    backend.clearRequests();
    test::clickThrough(find<QWidget>("refreshButton"));
    ASSERT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    test::processPending();
    EXPECT_TRUE(backend.requests().empty()) << "the refresh behind the dialog was not pressed";

    // Row 1 is the other employee. Its confirmation must not carry the text typed into the first
    // dialog. The loop scans every recorded request body for it.
    dialog = openDialog(1);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(passwordOf(dialog)->text().isEmpty());
    test::clickThrough(dialog->confirmButton());
    settle();
    for (const auto& request : backend.requests())
        EXPECT_EQ(request.body.find("half-typed"), std::string::npos) << request.path;
    // Escape answers like cancel: closed, and the next dialog starts empty.
    QTest::keyClicks(passwordOf(dialog), QStringLiteral("typed-again"));
    backend.clearRequests();
    // Escape must behave like cancel: close the dialog, send nothing and clear the field.
    test::keyThrough(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    test::processPending();
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(passwordOf(dialog)->text().isEmpty());
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_EQ(navigator()->currentRoute(), Routes::checkIn);
}

// A password the back end cannot take is asked for again, never sent: an empty one, and one
// longer than 255 characters, which the field keeps whole rather than cutting.
TEST_F(CheckInTest, TheCheckInAsksAgainForAnEmptyOrOverlongPassword)
{
    signInWithStore();
    click("refreshButton");
    auto* list = find<RecordTableView>("staffList");
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 2; }));
    test::clickThrough(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = screen()->findChild<ConfirmDialog*>(QStringLiteral("checkInDialog"));
        return dialog && dialog->isVisible();
    }));
    auto* field = dialog->findChild<TextFieldWidget*>(QStringLiteral("checkInPassword"));
    // Cleared once before the loop, so the empty request checks cover both cases together.
    backend.clearRequests();
    struct Case {
        QString typed;
        QString told;
    };
    // One case is empty and one is 256 characters, one past the 255 limit. Each case clears the
    // field first, so the lengths do not add up.
    for (const Case& c : {Case {QString(), QStringLiteral("Password can't be empty")},
             Case {QString(256, QLatin1Char('p')),
                 QStringLiteral("Password can be at most 255 characters")}}) {
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), c.typed);
        // The field must keep the overlong text whole, so the length typed equals the length held.
        EXPECT_EQ(field->lineEdit()->text().size(), c.typed.size()) << "cut without a word";
        test::clickThrough(dialog->confirmButton());
        settle();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(field->errorText(), c.told);
        EXPECT_TRUE(requestsTo("POST", "/api/login").empty());
        EXPECT_TRUE(requestsTo("POST", "/api/check-in").empty());
    }
}

TEST_F(CheckInTest, APushAskedForWhileOneRunsJoinsIt)
{
    signInWithStore();
    test::await(locator.get<CustomerDataSource>().insert(unsentCustomer()));
    auto& stores = locator.get<StoreStore>();
    // The first push is still running when this returns, as the next assertion requires.
    auto first = stores.sendTempData();
    ASSERT_TRUE(stores.isSendingTempData());
    // What a reconnection does while the logout's push runs.
    auto second = stores.sendTempData();
    EXPECT_TRUE(isSendTempAccepted(test::await(std::move(first))));
    EXPECT_TRUE(isSendTempAccepted(test::await(std::move(second))));
    // Two overlapping pushes would both have read the customer and posted it twice.
    EXPECT_EQ(requestsTo("POST", "/api/customers/send-temp").size(), 1u);
    EXPECT_TRUE(unsentCustomers().empty());
}

TEST_F(CheckInTest, SyncAndLogoutSendsEveryUnsentOrderOnceBeforeClearing)
{
    signInWithStore();
    // 120 unsent orders, all for the signed-in store.
    const auto uuids = test::storeUnsentOrders(locator.get<OrderDataSource>(), 120, storeId);

    chooseLogout();
    LogoutGuardDialog* dialog = guard();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(QStringLiteral("sync_and_logout")), Qt::LeftButton);
    ASSERT_TRUE(reaches(Routes::login));

    const auto posted = test::postedOrderUuids(backend);
    EXPECT_EQ(posted.size(), 120u);
    // A uuid missing from the posted counts counts as 0, so a lost order fails with its uuid
    // printed, and so does a duplicate.
    for (const QString& uuid : uuids)
        EXPECT_EQ(posted.count(uuid.toStdString()) ? posted.at(uuid.toStdString()) : 0, 1)
            << uuid.toStdString();
    EXPECT_EQ(backend.records(storeId, "orders").size(), 120u);
    EXPECT_TRUE(test::await(locator.get<OrderDataSource>().getTempOrdersFromDb()).empty());
}

TEST_F(CheckInTest, APushWaitingForAnotherReadsTheRecordsAfresh)
{
    signInWithStore();
    auto& orders = locator.get<OrderDataSource>();
    test::storeUnsentOrders(orders, 1, storeId);
    // Only the first orders send-temp request is held back, so the first push is still running
    // when the second is asked for.
    test::Failure slow;
    slow.kind = test::Failure::Kind::Delay;
    slow.delay = std::chrono::milliseconds(400);
    slow.pathContains = "orders/send-temp";
    slow.times = 1;
    backend.setFailure(slow);
    auto& stores = locator.get<StoreStore>();
    auto first = stores.sendTempData();
    // Waits until the back end has recorded the first push's orders, so that push has already read
    // the local table before the late order is stored.
    ASSERT_TRUE(test::waitUntil([&] { return !test::postedOrderUuids(backend).empty(); }));

    // A sale kept here after the first push read its orders, then the sign-out's push.
    Order late;
    late.uuid = QStringLiteral("sold-during-the-push");
    late.storeId = storeId;
    late.createdAt = QStringLiteral("2026-03-02 08:00:00");
    test::await(orders.insert(late));
    // This push waits for the first one, then must read the table again and find the late order.
    auto second = stores.sendTempData();
    test::await(std::move(first));
    EXPECT_TRUE(isSendTempAccepted(test::await(std::move(second))));

    EXPECT_EQ(test::postedOrderUuids(backend)["sold-during-the-push"], 1)
        << "the sale saved during the first push went with the second";
    EXPECT_TRUE(test::await(orders.getTempOrdersFromDb()).empty());
}

TEST_F(CheckInTest, ExpiredSignInDuringTheSyncEndsAloneOnTheLoginScreen)
{
    signInWithStore();
    test::await(locator.get<CustomerDataSource>().insert(unsentCustomer()));
    // The push before the sign-out is answered as unauthenticated.
    backend.setFailure({test::Failure::Kind::Unauthenticated, {}, {}, "send-temp"});

    chooseLogout();
    LogoutGuardDialog* dialog = guard();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(QStringLiteral("sync_and_logout")), Qt::LeftButton);

    // The session expiry must end on the login route alone and not be stacked with the logout's
    // own navigation.
    ASSERT_TRUE(reaches(Routes::login));
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::login});
    EXPECT_TRUE(showsBanner(QStringLiteral("Unauthenticated."))) << bannerText().toStdString();
    EXPECT_FALSE(locator.get<UserStore>().isLoggedIn());
    // Polled because the stored preference may be removed after the route has already changed.
    ASSERT_TRUE(
        test::waitUntil([&] { return !storedPreferences().contains(QStringLiteral("store")); }));
    EXPECT_EQ(storedPreferences().getBool(QStringLiteral("isLoggedIn")), false);
    // Unlike a sign-out without sync, this path keeps the unsent records locally.
    EXPECT_EQ(unsentCustomers().size(), 1u) << "records made offline are kept";
    EXPECT_FALSE(test::await(locator.get<SecretStore>().read(QStringLiteral("authToken"))))
        << "the token goes with the account";
}

// A 401 signs out from wherever it comes; the next person who signs in on this terminal must
// not inherit the store, the check-in or the token of the one before.
TEST_F(CheckInTest, AForcedSignOutLeavesNothingForTheNextAccount)
{
    signInWithStore();
    auto& users = locator.get<UserStore>();
    auto& stores = locator.get<StoreStore>();
    // Checks in directly through the store, so both a store and a check-in are in place before the
    // forced sign-out.
    ASSERT_TRUE(test::await(users.checkIn()).ok());
    const std::shared_ptr<StoreModel> entered = locator.get<CurrentContext>().store();
    ASSERT_TRUE(entered);

    // Hands the session-expiry handler the same unauthenticated failure that a 401 reply carries.
    SessionExpiry::tell({Failure::Kind::unauthenticated, QStringLiteral("Unauthenticated.")});
    ASSERT_TRUE(reaches(Routes::login));
    EXPECT_FALSE(locator.get<CurrentContext>().store());
    EXPECT_FALSE(users.isCheckIn());
    EXPECT_FALSE(users.isLoggedIn());
    const PreferenceStore stored = storedPreferences();
    EXPECT_FALSE(stored.contains(QStringLiteral("store")));
    EXPECT_EQ(stored.getBool(QStringLiteral("check_in")), false);
    EXPECT_FALSE(test::await(locator.get<SecretStore>().read(QStringLiteral("authToken"))));

    // Cleared so the single login and check-in counted below belong to the clerk.
    backend.clearRequests();
    ASSERT_TRUE(test::await(users.login(clerkPhone, clerkPassword)).ok());
    const std::vector<test::RecordedRequest> logins = requestsTo("POST", "/api/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_FALSE(logins.front().header("Authorization"))
        << "the previous person's token travelled with the sign-in";

    // The clerk taps the store the owner had entered: a full entry with a check-in of the
    // clerk, not the shortcut into the owner's session.
    const StoreSwitchFlow flow {stores, users, locator.get<SaleStore>(),
        locator.get<CategoryStore>(), locator.get<DeviceSettings>(), locator.get<CurrentContext>()};
    // Answers the flow's question about pushing with false. The flow must still fully enter the
    // store the owner had entered: not sameStore, and exactly one check-in.
    const StoreSwitchFlow::AskToPush keep
        = []() -> QCoro::Task<std::optional<bool>> { co_return false; };
    EXPECT_NE(test::await(flow.run(entered, keep)), StoreSwitchResult::sameStore);
    EXPECT_EQ(requestsTo("POST", "/api/check-in").size(), 1u);
}

// A sign-out of any kind drops the token, so nothing signed in goes out with the next sign-in.
TEST_F(CheckInTest, TheNextSignInAfterALogoutCarriesNoToken)
{
    signInWithStore();
    auto* checkIn = qobject_cast<UserCheckInScreen*>(screen());
    ASSERT_TRUE(checkIn);
    auto& users = locator.get<UserStore>();
    // Calls the same logout helper the screen uses, without going through the guard dialog.
    test::await(logout(checkIn, locator.get<SaleStore>(), locator.get<StoreStore>(), users));
    ASSERT_TRUE(reaches(Routes::login));
    EXPECT_FALSE(users.isCheckIn());

    backend.clearRequests();
    ASSERT_TRUE(test::await(users.login(clerkPhone, clerkPassword)).ok());
    const std::vector<test::RecordedRequest> logins = requestsTo("POST", "/api/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_FALSE(logins.front().header("Authorization"));
}

TEST_F(CheckInTest, ACheckOutHoldsWhateverRebuildsTheRootView)
{
    signInWithStore();
    auto& users = locator.get<UserStore>();
    ASSERT_TRUE(test::await(users.checkIn()).ok());
    // Reporting Wifi is what lets the checked-in session reach the home screen here.
    graph.connectivity().report(ConnectivityResult::Wifi);
    ASSERT_TRUE(reaches(FirstScreens::home));

    // What the home screen's check-out does.
    test::await(users.checkOut());
    // Repeats the check-out's navigation: with no target route, the stack is left holding only the
    // check-in screen.
    navigator()->pushAndRemoveUntil(Routes::checkIn);
    // A connectivity change and a Bluetooth printer status both rebuild the root view.
    graph.connectivity().report(ConnectivityResult::None);
    graph.bluetoothPrinter().reportStatus(PrinterStatus::none);
    settle();
    EXPECT_EQ(navigator()->routeStack(), QStringList {Routes::checkIn});
    EXPECT_FALSE(users.isCheckIn());
    EXPECT_EQ(storedPreferences().getBool(QStringLiteral("check_in")), false);
}

// The home screen's check-out leads to a staff list that loads itself: no "No record found"
// until someone thinks of the refresh button.
TEST_F(CheckInTest, AfterACheckOutTheStaffListShowsWithoutARefresh)
{
    signInWithStore();
    auto& users = locator.get<UserStore>();
    ASSERT_TRUE(test::await(users.checkIn()).ok());
    graph.connectivity().report(ConnectivityResult::Wifi);
    ASSERT_TRUE(reaches(FirstScreens::home));
    settle();
    // The number of staff loads so far. The check-out must add exactly one, made by the list
    // without a refresh press.
    const size_t loads = requestsTo("GET", "/api/users/store-users").size();

    find<QAction>("check_out")->trigger();
    ASSERT_TRUE(reaches(Routes::checkIn));
    auto* list = find<RecordTableView>("staffList");
    EXPECT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 2; }));
    EXPECT_FALSE(find<QWidget>("noRecordFound")->isVisible());
    EXPECT_EQ(requestsTo("GET", "/api/users/store-users").size(), loads + 1);
}

TEST_F(CheckInTest, ARestartWithoutTheTokenStartsAtSignIn)
{
    signInWithStore();
    ASSERT_TRUE(test::await(locator.get<UserStore>().checkIn()).ok());
    // The next start finds no secret service: the token of this run is gone.
    window.reset();
    graph.rebuild(backend.baseUrl());
    showApp();
    EXPECT_EQ(navigator()->currentRoute(), Routes::login);
    EXPECT_FALSE(locator.get<UserStore>().isLoggedIn());
    // The next person to sign in starts from the store list, with a check-in of their own.
    EXPECT_FALSE(locator.get<UserStore>().isCheckIn());
    EXPECT_FALSE(locator.get<CurrentContext>().store());
    EXPECT_FALSE(storedPreferences().contains(QStringLiteral("store")));
}

TEST_F(CheckInTest, TheStaffListGoesWithTheAccountAndTheStore)
{
    signInWithStore();
    auto* checkIn = qobject_cast<UserCheckInScreen*>(screen());
    ASSERT_TRUE(checkIn);
    click("refreshButton");
    ASSERT_TRUE(test::waitUntil(
        [&] { return find<RecordTableView>("staffList")->model()->rowCount() == 2; }));

    // Sign-out: the next account must not see this store's staff.
    auto& users = locator.get<UserStore>();
    // Signing out must drop both the staff of this store and the users response, so the next
    // account does not see them.
    test::await(logout(checkIn, locator.get<SaleStore>(), locator.get<StoreStore>(), users));
    EXPECT_FALSE(users.storeUsersResponse());
    EXPECT_FALSE(users.usersResponse());
    EXPECT_TRUE(reaches(Routes::login));
}

// A refused record can never be sent: the sign-out sets it aside into a file in the documents
// folder, goes on and says where the copy is.
TEST_F(CheckInTest, ARefusedUploadAtSignOutIsSetAsideAndSaysWhere)
{
    const test::SetAsideFolder documents;
    signInWithStore();
    test::await(locator.get<CustomerDataSource>().insert(unsentCustomer()));
    // The back end refuses this customer's uuid on upload, so the record can never be sent.
    backend.refuseUploads({unsentCustomer().uuid->toStdString()});

    chooseLogout();
    LogoutGuardDialog* dialog = guard();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(QStringLiteral("sync_and_logout")), Qt::LeftButton);
    ASSERT_TRUE(reaches(Routes::login));
    const Json kept = documents.onlyFile();
    ASSERT_EQ(kept["customers"].size(), 1u);
    EXPECT_EQ(kept["customers"][0]["uuid"], unsentCustomer().uuid->toStdString());
    // The banner starts with this text and the folder's path. startsWith allows any text after the
    // path.
    const QString told
        = QStringLiteral("The back end refused 0 orders, 0 products and 1 customer made on this "
                         "terminal, so they cannot be sent. They were removed from this "
                         "terminal; a copy is kept in ")
        + documents.path();
    EXPECT_TRUE(test::waitUntil([&] { return bannerText().startsWith(told); }))
        << bannerText().toStdString();
    EXPECT_EQ(
        NotificationBanner::current(window.get())->title(), QStringLiteral("Records set aside"));
    EXPECT_TRUE(unsentCustomers().empty());
}
