/*
 * Drives the sign-out and check-in flows and the user store on the locator's object graph against
 * the fake back end. SetUp leaves an owner signed in, with the store fetched and saved locally.
 * Each test then runs a flow, passing lambdas in place of the question and the message a person
 * would see. It checks the user store, the current context, the preferences (in memory and in
 * their file), the customers left unsent and the requests the fake back end received. The stores
 * live in the locator and outlast each flow, so the table-driven sign-out test signs in again
 * whenever an earlier case signed out.
 */
#include "presentation/context/current_context.h"
#include "presentation/session_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/local/customer_data_source.h"
#include "data/preferences/preference_store.h"
#include "platform/document_services.h"
#include "platform/secret_store.h"
#include "presentation/order/store/sale_store.h"
#include "presentation/store/store/store_store.h"
#include "presentation/user/check_in_flow.h"
#include "presentation/user/sign_out_flow.h"
#include "presentation/user/store/user_store.h"
#include "support/recorded_documents.h"

namespace {

// A customer with syncType "create" is one made on this terminal and not yet sent. The same uuid
// seeds the table, tells the fake back end which upload to refuse, and is looked up in the
// set-aside file.
Customer unsentCustomer()
{
    Customer customer;
    customer.uuid = QStringLiteral("6ec0bd7f-11c0-43da-975e-2a8ad9ebae0b");
    customer.name = QStringLiteral("Walk-in Bopha");
    customer.syncType = QStringLiteral("create");
    return customer;
}

size_t unsentCustomers()
{
    // Counts the rows getTempCustomersFromDb returns, that is, the customers still waiting to be
    // sent.
    return test::await(locator.get<CustomerDataSource>().getTempCustomersFromDb()).size();
}

// The set-aside file a text names, read back: it must exist, be readable by its owner only and
// hold the records as stored.
Json setAsideFileNamedIn(const QString& told)
{
    // The path sits inside a sentence, so it is taken from where the native temp folder first
    // appears to the end of the text. The message must therefore end with the file's path.
    const qsizetype at = told.indexOf(QDir::toNativeSeparators(QDir::tempPath()));
    EXPECT_GE(at, 0) << told.toStdString();
    QFile file(told.mid(at));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << told.toStdString();
    // The user read and write bits are masked out, and what remains must be exactly owner read and
    // write. Any group or other bit makes the comparison fail.
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The whole file is one JSON document.
    return json::parse(std::string_view(file.readAll().toStdString()));
}

} // namespace

// The sign-out and check-in flows on the real object graph against the fake back end, with
// no window at all.
class UserFlowsTest : public SessionTest {
protected:
    // The order matters: the base fixture, then the object graph, then the sign-in, then the saved
    // store that sign-out must forget.
    void SetUp() override
    {
        SessionTest::SetUp();
        build();
        ASSERT_TRUE(test::await(users().login(ownerEmail, ownerPassword)).ok());
        auto store = std::make_shared<StoreModel>(
            test::await(locator.get<GetStoreUseCase>().call(storeId)));
        ASSERT_TRUE(test::await(stores().saveLocalStore(store)));
    }

    static UserStore& users() { return locator.get<UserStore>(); }
    static StoreStore& stores() { return locator.get<StoreStore>(); }
    static PreferenceStore& preferences() { return locator.get<PreferenceStore>(); }
    // A new flow is built on each call from the locator's shared stores, so all lasting state is
    // held by the stores.
    static SignOutFlow signOutFlow()
    {
        return SignOutFlow {stores(), users(), locator.get<SaleStore>(), preferences(),
            locator.get<CurrentContext>()};
    }
    static CheckInFlow checkInFlow() { return CheckInFlow {users(), stores()}; }

    // A member with a phone but no e-mail. The check-in test relies on this to see the phone used
    // as the login name.
    std::shared_ptr<User> clerk() const
    {
        auto user = std::make_shared<User>();
        user->id = clerkId;
        user->name = QStringLiteral("Sokha Clerk");
        user->phone = clerkPhone;
        return user;
    }
};

TEST_F(UserFlowsTest, SignOutWithNothingUnsentAsksNothingAndForgetsTheSignIn)
{
    // Set beforehand so the test can see sign-out remove the language.
    preferences().setString(QStringLiteral("current_language"), QStringLiteral("km"));
    int asked = 0;
    const SignOutFlow::AskWhatToDo ask = [&]() -> QCoro::Task<std::optional<UnsentRecordsChoice>> {
        ++asked;
        co_return UnsentRecordsChoice::logoutWithoutSync;
    };

    EXPECT_EQ(test::await(signOutFlow().run(ask)), SignOutResult::signedOut);

    // Zero proves the question is skipped when nothing is unsent.
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(users().isLoggedIn());
    EXPECT_FALSE(locator.get<CurrentContext>().store());
    // The flag is written as false rather than removed.
    EXPECT_EQ(preferences().getBool(QStringLiteral("isLoggedIn")), false);
    EXPECT_FALSE(preferences().contains(QStringLiteral("store")));
    EXPECT_FALSE(preferences().contains(QStringLiteral("current_language")));
    // Written to the file, not only held in memory.
    const PreferenceStore stored(graph.preferencesFile());
    EXPECT_FALSE(stored.contains(QStringLiteral("store")));
    EXPECT_EQ(stored.getBool(QStringLiteral("isLoggedIn")), false);
}

// Seeds one unsent customer per case and checks how each answer, or back-end refusal or failure,
// decides the result, the records left and the message.
TEST_F(UserFlowsTest, SignOutWithUnsentRecordsFollowsTheAnswer)
{
    struct Case {
        const char* name;
        std::optional<UnsentRecordsChoice> answer;
        bool backendRefuses;
        bool backendFails;
        SignOutResult result;
        size_t unsentAfter;
        const char* told; // the start of the one text told, or nullptr for none
    };
    // The counts "0 orders, 0 products and 1 customer" match the single customer each case seeds.
    const char* setAside = "0 orders, 0 products and 1 customer not sent to the server were "
                           "removed from this terminal. A copy is kept in ";
    // A refused record can never be sent: it is set aside like one signed out without sync,
    // and the message says why.
    const char* refused = "The back end refused 0 orders, 0 products and 1 customer made on "
                          "this terminal, so they cannot be sent. They were removed from this "
                          "terminal; a copy is kept in ";
    // A nullopt answer is a question dismissed: the session and the record stay. The failing
    // case's "" matches any text by prefix, which only requires exactly one message.
    const Case cases[] = {
        {"closed", std::nullopt, false, false, SignOutResult::kept, 1, nullptr},
        {"without sync", UnsentRecordsChoice::logoutWithoutSync, false, false,
            SignOutResult::signedOut, 0, setAside},
        {"sync accepted", UnsentRecordsChoice::syncAndLogout, false, false,
            SignOutResult::signedOut, 0, nullptr},
        {"sync refused", UnsentRecordsChoice::syncAndLogout, true, false, SignOutResult::signedOut,
            0, refused},
        {"sync failed", UnsentRecordsChoice::syncAndLogout, false, true, SignOutResult::pushFailed,
            1, ""},
    };
    QTemporaryDir documents;
    QStringList opened;
    // Set-aside copies go to the temporary folder. The Uninstall destructor removes the recorded
    // service even when an ASSERT leaves the loop early.
    DocumentServices::install(std::make_unique<test::RecordedDocuments>(documents.path(), opened));
    const struct Uninstall {
        ~Uninstall() { DocumentServices::install(nullptr); }
    } uninstall;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake back end is shared by all cases, so refusals and failures are reset first.
        backend.clearFailure();
        backend.refuseUploads({});
        if (!users().isLoggedIn()) {
            ASSERT_TRUE(test::await(users().login(ownerEmail, ownerPassword)).ok());
            auto store = std::make_shared<StoreModel>(
                test::await(locator.get<GetStoreUseCase>().call(storeId)));
            ASSERT_TRUE(test::await(stores().saveLocalStore(store)));
        }
        // Clearing before inserting makes every case start with exactly one unsent customer.
        test::await(locator.get<CustomerDataSource>().deleteAll());
        test::await(locator.get<CustomerDataSource>().insert(unsentCustomer()));
        if (c.backendRefuses)
            backend.refuseUploads({unsentCustomer().uuid->toStdString()});
        if (c.backendFails)
            backend.setFailure({test::Failure::Kind::ServerError, {}, {}, "send-temp"});

        int asked = 0;
        const SignOutFlow::AskWhatToDo ask
            = [&]() -> QCoro::Task<std::optional<UnsentRecordsChoice>> {
            ++asked;
            co_return c.answer;
        };
        QStringList told;
        std::vector<Telling> hows;
        const SignOutFlow::Tell tell = [&](const QString& text, Telling how) {
            told << text;
            hows.push_back(how);
        };

        EXPECT_EQ(test::await(signOutFlow().run(ask, tell)), c.result);
        // With a record unsent, the question is asked exactly once, whatever the outcome.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(unsentCustomers(), c.unsentAfter);
        // Both kept and pushFailed leave the session, the current store and the saved store in
        // place.
        const bool signedOut = c.result == SignOutResult::signedOut;
        EXPECT_EQ(users().isLoggedIn(), !signedOut);
        EXPECT_EQ(locator.get<CurrentContext>().store() != nullptr, !signedOut);
        EXPECT_EQ(preferences().contains(QStringLiteral("store")), !signedOut);
        if (c.told) {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told.front().startsWith(QString::fromLatin1(c.told)))
                << told.front().toStdString();
            // This compares pointers, not text, so only the two named constants count as set-aside
            // messages; the "" case does not.
            const bool setAsideTold = c.told == setAside || c.told == refused;
            EXPECT_EQ(hows.front() == Telling::setAside, setAsideTold);
            if (setAsideTold) {
                const Json kept = setAsideFileNamedIn(told.front());
                ASSERT_EQ(kept["customers"].size(), 1u);
                EXPECT_EQ(kept["customers"][0]["uuid"], unsentCustomer().uuid->toStdString());
                EXPECT_EQ(kept["customers"][0]["sync_type"], "create");
                // A refused record keeps the back end's reason; one never sent has none.
                if (c.told == refused)
                    EXPECT_EQ(kept["customers"][0].value("sync_error", std::string()),
                        "The given data was invalid.");
                else
                    EXPECT_FALSE(kept["customers"][0].contains("sync_error"));
                // Orders are present but empty, because only a customer was seeded.
                EXPECT_TRUE(kept["orders"].empty());
            }
        } else {
            // Silent cases are the dismissed question and the accepted sync.
            EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        }
    }
}

TEST_F(UserFlowsTest, CheckInSignsInAsTheMemberAndReadsTheStoreAgain)
{
    // Clears earlier requests so only this run's requests are counted.
    backend.clearRequests();
    QStringList told;
    const CheckInResult result = test::await(
        checkInFlow().run(clerk(), clerkPassword, [&](const QString& text) { told << text; }));

    EXPECT_EQ(result, CheckInResult::checkedIn);
    EXPECT_TRUE(told.isEmpty());
    const auto logins = requestsTo("POST", "/api/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].json.value("email", ""), clerkPhone.toStdString())
        << "a member without an e-mail signs in with the phone";
    // The secret store now holds the clerk's token, and the check-in request must carry it.
    const std::string clerkToken
        = test::await(locator.get<SecretStore>().read(QStringLiteral("authToken")))
              .value_or(QString())
              .toStdString();
    const auto checkIns = requestsTo("POST", "/api/check-in");
    ASSERT_EQ(checkIns.size(), 1u);
    EXPECT_EQ(checkIns[0].header("Authorization"), "Bearer " + clerkToken);
    // After check-in the store is read again, exactly once.
    EXPECT_EQ(requestsTo("GET", "/api/stores/" + std::to_string(storeId)).size(), 1u);
    EXPECT_EQ(locator.get<CurrentContext>().user()->id, clerkId);
    EXPECT_TRUE(users().isCheckIn());
    EXPECT_EQ(preferences().getBool(QStringLiteral("check_in")), true);
}

// A wrong password stops before check-in; a failing check-in stops before the store is reread.
TEST_F(UserFlowsTest, CheckInStopsWhereItFails)
{
    QString errorShown;
    // Captures the text the user store's error store reports.
    QObject::connect(&users().errorStore(), &ErrorStore::failed,
        [&](const Failure& failure) { errorShown = failure.text; });
    QStringList told;
    const CheckInFlow::Tell tell = [&](const QString& text) { told << text; };

    // A wrong password: the store holds the back end's reason; no check-in goes out.
    backend.clearRequests();
    EXPECT_EQ(test::await(checkInFlow().run(clerk(), QStringLiteral("wrong-pass"), tell)),
        CheckInResult::notSignedIn);
    EXPECT_EQ(errorShown, QStringLiteral("These credentials do not match our records."));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_TRUE(requestsTo("POST", "/api/check-in").empty());
    EXPECT_FALSE(users().isLoggedIn());

    // The check-in request fails: the person is told, nothing is held as checked in.
    backend.setFailure({test::Failure::Kind::ServerError, {}, {}, "check-in"});
    backend.clearRequests();
    EXPECT_EQ(
        test::await(checkInFlow().run(clerk(), clerkPassword, tell)), CheckInResult::notCheckedIn);
    EXPECT_EQ(told, QStringList {QStringLiteral("Check-in failed")});
    EXPECT_FALSE(users().isCheckIn());
    EXPECT_EQ(preferences().getBool(QStringLiteral("check_in")).value_or(false), false);
    // A failed check-in never reaches the store reread.
    EXPECT_TRUE(requestsTo("GET", "/api/stores/" + std::to_string(storeId)).empty());
}

TEST_F(UserFlowsTest, AStaffListOnItsWayWhenTheStaffIsForgottenStaysOut)
{
    // The staff list of the store being left is still on its way when the sign-out (or a store
    // switch) forgets the staff: its answer must not bring them back.
    const int gate = backend.closeGate("GET", "store-users");
    auto loading = users().getStoreUsers();
    // Waiting until the request sits at the gate ensures the clearing happens while the load is in
    // flight.
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    EXPECT_TRUE(users().isLoading());
    users().clearStoreUsers();
    EXPECT_FALSE(users().isLoading());
    // Opening the gate lets the held answer arrive after the clear.
    backend.openGate(gate);

    const ActionOutcome<UsersResponse> outcome = test::await(std::move(loading));
    EXPECT_EQ(outcome.status, ActionStatus::superseded);
    EXPECT_FALSE(users().storeUsersResponse());

    // A load started after the clear succeeds; the fake back end's staff list has two members.
    const ActionOutcome<UsersResponse> fresh = test::await(users().getStoreUsers());
    ASSERT_TRUE(fresh.ok());
    ASSERT_TRUE(users().storeUsersResponse());
    EXPECT_EQ(users().storeUsersResponse()->data->size(), 2u);
}

// clearStoreUsers also drops the held user and role, and logout drops the role and the check-in.
TEST_F(UserFlowsTest, TheHeldStaffRecordAndRoleGoWithTheStaffList)
{
    users().setUser(clerk());
    auto role = std::make_shared<StoreRole>();
    role->id = 1;
    users().setRole(role);
    users().clearStoreUsers();
    EXPECT_FALSE(users().user());
    EXPECT_FALSE(users().role());

    users().setRole(role);
    test::await(users().logout());
    EXPECT_FALSE(users().role());
    EXPECT_FALSE(users().isCheckIn());
}
