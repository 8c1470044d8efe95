/*
 * Exercises ReportStore directly, without the screens: the test sets each report's query through
 * its params getter, fires the requests, waits for the test back end to settle, and compares the
 * recorded query strings and the held responses. The tests cover how the dates and the search are
 * encoded, how a later page is merged into the held rows while page 1 replaces them, how a stale
 * answer is kept out when requests overlap, which failures go to the error store and which become
 * stock notices, and the default start date of the product stock report.
 */
#include "presentation/report/report_fixture.h"

namespace {

// Counts the rows held. A missing response and a response without data both give 0.
template <class Response> size_t rowCount(const std::optional<Response>& response)
{
    return response && response->data ? response->data->size() : 0;
}

} // namespace

TEST_F(ReportTest, EachReportSendsItsQueryWithDatesAsDaysAndTheSearchEncoded)
{
    signIn();
    // The start is set late in its day and the end early in its day. Expecting just the dates
    // shows that the time of day is dropped rather than rounded to the next or previous day.
    const QDateTime start(QDate(2026, 3, 1), QTime(23, 59));
    const QDateTime end(QDate(2026, 3, 31), QTime(0, 1));
    const auto fill = [&](ReportQuery& query) {
        // The ampersand and the spaces must arrive encoded, as %26 and +.
        query.search = QStringLiteral("Sok & Sons");
        query.startDate = start;
        query.endDate = end;
    };
    fill(reports().getReportByCustomersParams());
    // Only the by-customers query is given the unpaid flag, and only that query sends unpaid=true.
    reports().getReportByCustomersParams().unpaid = true;
    fill(reports().getReportByCustomersUnpaidParams());
    fill(reports().getReportByDatesParams());
    fill(reports().getReportByUsersParams());
    fill(reports().getReportStockProductsParams());
    fill(reports().getReportStockIngredientsParams());

    // A page number that is given is sent as page=N. Without one, the bare "page" key goes out.
    // per_page is never set here.
    reports().getReportByCustomers(2);
    reports().getReportByCustomersUnpaid();
    reports().getReportByDates(1);
    reports().getReportByUsers();
    reports().getReportStockProducts(3);
    reports().getReportStockIngredients();
    // The sale report takes the user id before the customer id, so 7 is sent as user_id and 9 as
    // customer_id.
    reports().getReportSale(start, end, 7, 9);
    ASSERT_TRUE(settled());

    const std::string dates = "search=Sok+%26+Sons&start_date=2026-03-01&end_date=2026-03-31";
    struct Case {
        const char* path;
        std::string query;
    };
    const Case cases[] = {
        {"/api/report/by-customers", dates + "&page=2&per_page&unpaid=true"},
        {"/api/report/by-customers-unpaid", dates + "&page&per_page"},
        {"/api/report/by-dates", dates + "&page=1&per_page"},
        {"/api/report/by-users", dates + "&page&per_page"},
        {"/api/report/stock-products", dates + "&page=3&per_page"},
        {"/api/report/stock-ingredients", dates + "&page&per_page"},
        {"/api/report/sale",
            "search&start_date=2026-03-01&end_date=2026-03-31&customer_id=9&user_id=7"},
    };
    for (const Case& c : cases) {
        const auto sent = queriesTo(c.path);
        ASSERT_EQ(sent.size(), 1u) << c.path;
        EXPECT_EQ(sent.front(), c.query) << c.path;
    }

    // Without arguments the sale report carries no filter at all.
    reports().getReportSale();
    ASSERT_TRUE(settled());
    EXPECT_EQ(
        queriesTo("/api/report/sale").back(), "search&start_date&end_date&customer_id&user_id");
}

TEST_F(ReportTest, LaterPagesAddTheirRowsAndPageOneReplacesThem)
{
    // Twenty-five customers, each with one order of 10 × i, so the totals run from 10 to 250.
    for (int i = 1; i <= 25; ++i) {
        const qint64 customer = backend.add(
            storeId, "customers", Json {{"name", "Guest " + std::to_string(100 + i)}});
        addOrder("2026-03-02", 10.0 * i, 10.0 * i, customer);
    }
    signIn();

    // No page on a fresh query counts as page 1.
    reports().getReportByCustomers();
    ASSERT_TRUE(settled());
    // The first page holds 20 of the 25 rows.
    EXPECT_EQ(rowCount(reports().reportByCustomersResponse()), 20u);

    reports().getReportByCustomers(2);
    ASSERT_TRUE(settled());
    const auto& held = reports().reportByCustomersResponse();
    // Page 2 adds the remaining 5 rows after the first 20 rather than replacing them.
    ASSERT_EQ(rowCount(held), 25u);
    EXPECT_EQ(held->data->at(0)->customer->name, QStringLiteral("Guest 101"));
    EXPECT_EQ(held->data->at(20)->customer->name, QStringLiteral("Guest 121"));
    EXPECT_EQ(held->meta->currentPage, 2);
    // The total covers all 25 orders: 10 × (1 + … + 25) = 10 × 325 = 3250.
    EXPECT_DOUBLE_EQ(held->ordersTotal.value_or(0), 3250.0);

    // The query keeps its page: asked again without one, page 2 comes a second time.
    reports().getReportByCustomers();
    ASSERT_TRUE(settled());
    // The query kept page 2, so the same 5 rows are added again: 25 + 5 = 30.
    EXPECT_EQ(rowCount(reports().reportByCustomersResponse()), 30u);

    // A page-1 answer with no rows leaves no rows.
    reports().getReportByCustomersParams().search = QStringLiteral("nobody");
    // Page 1 replaces whatever is held, even when it brings no rows at all.
    reports().getReportByCustomers(1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(rowCount(reports().reportByCustomersResponse()), 0u);
}

TEST_F(ReportTest, OnlyTheNewestRequestsAnswerIsPlacedWhateverOrderTheyArriveIn)
{
    addOrder("2026-03-02", 40.0, 40.0);
    addOrder("2026-03-05", 60.0, 10.0);
    signIn();

    // The first request answers last.
    backend.setFailure({.kind = test::Failure::Kind::Delay,
        .delay = std::chrono::milliseconds(400),
        .pathContains = "by-dates",
        .times = 1});
    QSignalSpy placed(&reports(), &ReportStore::reportByDatesResponseChanged);
    reports().getReportByDatesParams().startDate = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    reports().getReportByDates(1);
    // The second request starts after the first order, so its answer holds just the later day.
    reports().getReportByDatesParams().startDate = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
    reports().getReportByDates(1);
    EXPECT_TRUE(reports().loading());
    // Exactly one answer is placed once the newer request has answered, and loading ends then,
    // even though the older request is still out.
    ASSERT_TRUE(test::waitUntil([&] { return placed.count() == 1; }));
    EXPECT_FALSE(reports().loading());
    // The back end sends the late answer; it is not placed.
    settle();
    EXPECT_EQ(queriesTo("/api/report/by-dates").size(), 2u);

    const auto& shown = reports().reportByDatesResponse();
    ASSERT_EQ(rowCount(shown), 1u);
    EXPECT_EQ(shown->data->at(0)->date, QStringLiteral("2026-03-05"));
    // The unpaid amount is that of the later order alone: 60 − 10 = 50.
    EXPECT_DOUBLE_EQ(shown->ordersTotalUnpaid.value_or(0), 50.0);

    // A request asked after the late answer was sent: once its (empty) answer is placed, the
    // late one has arrived too.
    reports().getReportByDatesParams().startDate = QDateTime(QDate(2026, 3, 6), QTime(0, 0));
    reports().getReportByDates(1);
    ASSERT_TRUE(test::waitUntil([&] { return rowCount(reports().reportByDatesResponse()) == 0; }));
    test::processPending();
    // A count of 2 means only the newer answers were ever placed, and the late one never was.
    EXPECT_EQ(placed.count(), 2) << "the late answer was placed";
}

TEST_F(ReportTest, FailuresReachTheErrorStoreExceptStockReportsWhichNotify)
{
    addOrder("2026-03-02", 40.0, 40.0);
    signIn();
    reports().getReportByUsers();
    ASSERT_TRUE(settled());
    ASSERT_EQ(rowCount(reports().reportByUsersResponse()), 1u);

    QSignalSpy errors(&reports().errorStore(), &ErrorStore::failed);
    QSignalSpy notices(&reports(), &ReportStore::stockReportFailed);
    // Every request whose path contains "by-users" now fails with this validation message.
    backend.setFailure({.kind = test::Failure::Kind::Validation,
        .message = "Report is not available.",
        .pathContains = "by-users"});
    // Asking for page 2 fails, and the failure must leave the rows already held in place.
    reports().getReportByUsers(2);
    ASSERT_TRUE(settled());
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(
        errors.first().first().value<Failure>().text, QStringLiteral("Report is not available."));
    EXPECT_TRUE(notices.isEmpty());
    // The rows held stay.
    EXPECT_EQ(rowCount(reports().reportByUsersResponse()), 1u);

    errors.clear();
    backend.setFailure({.kind = test::Failure::Kind::Validation,
        .message = "Stock is being counted.",
        .pathContains = "stock-"});
    reports().getReportStockProducts();
    // A pending stock report alone keeps the store loading.
    EXPECT_TRUE(reports().loading());
    ASSERT_TRUE(settled());
    // The stock notice can arrive after the back end has settled, so the test waits for it.
    ASSERT_TRUE(test::waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.first().first().toString(), QStringLiteral("Stock is being counted."));
    // Handling the pending events first lets any late error signal show up before the error spy is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ReportTest, TheProductStockQueryStartsOnTheDayTheProgramStarted)
{
    signIn();
    reports().getReportStockProducts();
    reports().getReportStockIngredients();
    ASSERT_TRUE(settled());
    // The day on the program's clock, which stands still in tests: the wall clock now would
    // name the next day in a run across midnight.
    const std::string today = graph.clock()
                                  .currentDateTime()
                                  .date()
                                  .toString(QStringLiteral("yyyy-MM-dd"))
                                  .toStdString();
    // The product stock query is sent with the clock's day as both its start and its end date,
    // while the ingredient stock query below sends both dates empty.
    EXPECT_EQ(queriesTo("/api/report/stock-products").front(),
        "search&start_date=" + today + "&end_date=" + today + "&page&per_page");
    EXPECT_EQ(queriesTo("/api/report/stock-ingredients").front(),
        "search&start_date&end_date&page&per_page");
}
