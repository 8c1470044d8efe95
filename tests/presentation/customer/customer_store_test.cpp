/*
 * Tests the customer list store against a fake back end. Tests seed back-end records or local rows
 * through CustomerDataSource, then sign in or start offline. They then call getCustomers,
 * setCustomer followed by update or insert, and setGetCustomersParams. Results are read through
 * shownNames, the loading flag and the response meta. Because the back-end answer lands after the
 * awaited action returns, settled, waitUntil and processPending wait it out. Gates on the back end
 * hold a GET open, so a test can fix the order in which a local page, a stale answer and a newer
 * answer reach the list.
 */
#include "presentation/customer/customer_fixture.h"

namespace {

// Builds one back-end customer record whose uuid is derived from the name, so a name X gets uuid
// "uuid-X" and each name becomes a distinct row. Phone and updated_at are the same for every
// record.
Json customerJson(const std::string& name)
{
    return Json {{"name", name}, {"phone", "012 000 000"}, {"uuid", "uuid-" + name},
        {"updated_at", "2026-12-01 10:00:00"}};
}

} // namespace

TEST_F(CustomerTest, PageOneShowsTheLocalPageAtOnceThenTheBackEndsPage)
{
    backend.add(storeId, "customers", customerJson("Bopha"));
    backend.add(storeId, "customers", customerJson("Chan"));
    signIn();
    Customer local;
    local.uuid = QStringLiteral("local-1");
    local.name = QStringLiteral("Dara at the till");
    // The local row is inserted after signIn and matches neither back-end name, so seeing it alone
    // proves the list was filled from the local store first.
    test::await(locator.get<CustomerDataSource>().insert(local));

    test::await(customers().getCustomers(1));
    // The action returned before the back end answered: the local page is what shows.
    EXPECT_EQ(shownNames(), QStringList {QStringLiteral("Dara at the till")});
    // loading stays true while the back-end request is still out.
    EXPECT_TRUE(customers().loading());

    // Once the back-end answer is settled, page 1 holds both seeded records and the meta reports
    // page 1.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shownNames().contains(QStringLiteral("Bopha")));
    EXPECT_TRUE(shownNames().contains(QStringLiteral("Chan")));
    EXPECT_EQ(customers().customersResponse()->meta->currentPage, 1);
}

TEST_F(CustomerTest, WithoutAConnectionPageOneKeepsTheLocalRowsAndSaysSo)
{
    // startOffline takes the place of signIn, so no back-end request can succeed and the one local
    // row is all the list can show.
    startOffline();
    Customer local;
    local.uuid = QStringLiteral("local-1");
    local.name = QStringLiteral("Offline Sophea");
    test::await(locator.get<CustomerDataSource>().insert(local));
    // The spy is attached before the load so that a failure raised during it is recorded.
    QSignalSpy errors(&customers().errorStore(), &ErrorStore::failed);

    test::await(customers().getCustomers(1));
    ASSERT_TRUE(settled());
    EXPECT_EQ(shownNames(), QStringList {QStringLiteral("Offline Sophea")});
    // total is 1, counting only the local row, so the page meta is built from the local read.
    EXPECT_EQ(customers().customersResponse()->meta->total, 1);
    // The error arrives asynchronously, hence the wait. The Failure it carries must hold a
    // non-empty text.
    ASSERT_TRUE(test::waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_FALSE(errors.first().first().value<Failure>().text.isEmpty());
}

TEST_F(CustomerTest, LaterPagesAppendAndAWriteReloadsPageOneKeepingTheSearch)
{
    // 45 matching records plus one that the search excludes. At 20 rows a page, page 1 shows 20,
    // page 2 brings the list to 40, and 5 would remain for a third page.
    for (int i = 1; i <= 45; ++i)
        backend.add(storeId, "customers", customerJson("Kim " + std::to_string(i)));
    backend.add(storeId, "customers", customerJson("Other"));
    signIn();

    test::await(customers().getCustomers(1, QStringLiteral("Kim")));
    ASSERT_TRUE(settled());
    ASSERT_EQ(shownNames().size(), 20);
    // Page 2 appends rather than replaces. Index 20, the first row of page 2, must be the 21st
    // record.
    test::await(customers().getCustomers(2));
    ASSERT_TRUE(settled());
    EXPECT_EQ(shownNames().size(), 40);
    EXPECT_EQ(customers().customersResponse()->meta->currentPage, 2);
    EXPECT_EQ(shownNames().at(20), QStringLiteral("Kim 21"));

    // Edits the first shown customer and saves it. A successful update reloads page 1, so the list
    // must shrink from 40 back to 20 and stop loading.
    auto edited = customers().customersResponse()->data->at(0);
    edited->phone = QStringLiteral("099 999 999");
    customers().setCustomer(edited);
    const ActionOutcome<Customer> outcome = test::await(customers().update());
    ASSERT_TRUE(outcome.ok());
    ASSERT_TRUE(
        test::waitUntil([] { return shownNames().size() == 20 && !customers().loading(); }));
    // Page 1 again with the search kept: every row once, none of the other customers.
    EXPECT_EQ(shownNames().removeDuplicates(), 0);
    EXPECT_FALSE(shownNames().contains(QStringLiteral("Other")));
    EXPECT_EQ(customers().getCustomersParams().search, QStringLiteral("Kim"));
    EXPECT_EQ(customers().getCustomersParams().page, 1);
}

TEST_F(CustomerTest, SearchTextIsKeptUntilReplacedAndTravelsEncoded)
{
    // The first name holds an & that must be percent-encoded in a query. The second does not match
    // the search, so it must not show.
    backend.add(storeId, "customers", customerJson("A&B Cafe"));
    backend.add(storeId, "customers", customerJson("Plain"));
    signIn();
    test::await(customers().getCustomers(1, QStringLiteral("A&B C")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(shownNames(), QStringList {QStringLiteral("A&B Cafe")});
    const auto sent = requestsTo("GET", "/api/customers");
    ASSERT_FALSE(sent.empty());
    // & must travel as %26 and the space as +, so the whole text reaches the back end as one
    // search value instead of being split at the &.
    EXPECT_NE(sent.back().rawQuery.find("search=A%26B+C"), std::string::npos);

    // A call with no search argument keeps the previous search. Only an explicit empty QString
    // clears it, after which both records show.
    test::await(customers().getCustomers(1));
    ASSERT_TRUE(settled());
    EXPECT_EQ(customers().getCustomersParams().search, QStringLiteral("A&B C"));
    test::await(customers().getCustomers(1, QString()));
    ASSERT_TRUE(settled());
    EXPECT_EQ(shownNames().size(), 2);
}

TEST_F(CustomerTest, BackEndRecordsNeverCarryALocalPicturePath)
{
    // The record arrives with avatar_upload set to a path on the local machine. It must be dropped
    // both from the shown model and from the row saved locally.
    Json planted = customerJson("Planted");
    planted["avatar_upload"] = "/etc/passwd";
    backend.add(storeId, "customers", planted);
    signIn();
    test::await(customers().getCustomers(1));
    ASSERT_TRUE(settled());
    ASSERT_EQ(shownNames(), QStringList {QStringLiteral("Planted")});
    EXPECT_FALSE(customers().customersResponse()->data->at(0)->avatarUpload);
    // An empty filter reads every local row. It must find only the one record saved from the
    // back-end answer.
    const auto stored = test::await(locator.get<CustomerDataSource>().getAllSortedByFilter({}));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored.at(0)->avatarUpload.has_value() && !stored.at(0)->avatarUpload->isEmpty());
}

TEST_F(CustomerTest, AFailedWriteSetsTheMessageAndGivesNoCustomer)
{
    signIn();
    // The fake back end answers the next write with a validation failure, whose message the
    // outcome must carry as its error.
    test::Failure failure;
    failure.kind = test::Failure::Kind::Validation;
    failure.message = "Name taken";
    backend.setFailure(failure);
    customers().setCustomer(newCustomer("f-1"));
    const ActionOutcome<Customer> outcome = test::await(customers().insert());
    EXPECT_FALSE(outcome.ok());
    // On failure the outcome holds no customer, so callers check ok() before reading value.
    EXPECT_FALSE(outcome.value);
    EXPECT_EQ(outcome.error, QStringLiteral("Name taken"));
}

TEST_F(CustomerTest, AnAnswerToAQueryReplacedMeanwhileNeverLands)
{
    backend.add(storeId, "customers", customerJson("Kim"));
    backend.add(storeId, "customers", customerJson("Other"));
    signIn();
    // True once the back-end answer has been written to the local store, which happens even when
    // the list no longer wants the answer.
    const auto storedLocally = [] {
        return !test::await(locator.get<CustomerDataSource>().getAllSortedByFilter({})).empty();
    };

    // Forgotten when the list closes: the answer, once stored locally, is not shown.
    int gate = backend.closeGate("GET", "/api/customers");
    test::await(customers().getCustomers(1, QStringLiteral("Kim")));
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    // Resetting to empty params drops the pending load at once, so loading is false before the
    // held answer is released.
    customers().setGetCustomersParams(GetCustomersParams {});
    EXPECT_FALSE(customers().loading());
    backend.openGate(gate);
    ASSERT_TRUE(test::waitUntil(storedLocally));
    // processPending runs queued events, so any late delivery to the list would already have
    // happened before the check.
    test::processPending();
    EXPECT_EQ(shownNames(), QStringList {});

    // Replaced by a newer load: only the newer answer shows, whichever comes last.
    gate = backend.closeGate("GET", "/api/customers");
    test::await(customers().getCustomers(1, QStringLiteral("Kim")));
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    // The second load starts while the first request is still held. Opening the gate afterwards
    // lets the first answer arrive last, and it must still not replace the second.
    test::await(customers().getCustomers(1, QStringLiteral("Other")));
    backend.openGate(gate);
    ASSERT_TRUE(settled());
    test::processPending();
    EXPECT_EQ(shownNames(), QStringList {QStringLiteral("Other")});
}
