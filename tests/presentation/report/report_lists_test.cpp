/*
 * Tests the report list screens (by customer, unpaid by customer, by date, by employee, stock by
 * product and by ingredient) through the real window, plus one plain test of groupStockLines. Most
 * tests seed the fake back end through the ReportTest helpers, sign in, fix the clock at 14:00 on
 * 2026-03-18 and push a route. They then wait for the ReportStore to stop loading and check three
 * things: the row texts, the raw queries the back end received, and the GetOrdersParams the
 * OrdersStore holds after a row is clicked. The filter dialog is a separate top-level window,
 * found anew on each call. Leaving a report is a pop followed by flushing deferred deletes, so the
 * next push builds a fresh screen.
 */
#include "presentation/report/report_fixture.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/widgets/record_list.h"
#include "presentation/report/report_list_screens.h"
#include "presentation/report/widgets/report_filter_dialog.h"
#include "presentation/setting/store/language_store.h"
#include "support/window_input.h"

using reportTest::clickRow;
using reportTest::rowsOf;

namespace {

// Scans the top-level widgets for a visible ReportFilterDialog and returns the first one, or
// nullptr. The tests poll for nullptr to learn that the dialog has closed; the visibility check
// skips a dialog that is hidden but not yet deleted.
ReportFilterDialog* filterDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ReportFilterDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Looks up a child of the open filter dialog by object name, a QPushButton unless T says
// otherwise. It dereferences filterDialog() directly, so call it only while a filter dialog is
// showing.
template <class T = QPushButton> T* inDialog(const char* name)
{
    return filterDialog()->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// Adds screen-level steps to the signed-in ReportTest: opening a report, opening its filter,
// clicking a row through to the order list, and printing an optional date.
class ReportListsTest : public ReportTest {
protected:
    // The clock is set before the push, so every preset the dialog later resolves is counted from
    // 2026-03-18. For example, "this week" becomes 2026-03-16 to 2026-03-22, "yesterday" becomes
    // 2026-03-17, and "last month" becomes 2026-02-01 to 2026-02-28.
    void open(const QString& route, const char* storeType = "mart")
    {
        signIn(storeType);
        showApp();
        window->resize(1000, 900);
        graph.clock().setCurrentDateTime(QDateTime(QDate(2026, 3, 18), QTime(14, 0)));
        navigator()->push(route);
        ASSERT_TRUE(reaches(route));
        ASSERT_TRUE(settled());
    }
    RecordTableView* list() { return find<RecordTableView>("reportRows"); }
    // Waits for the dialog itself, since the button only starts opening it.
    void openFilter()
    {
        click("filterButton");
        ASSERT_TRUE(test::waitUntil([] { return filterDialog() != nullptr; }));
    }
    // Leaves the report for the order list and tells what the order list was handed.
    GetOrdersParams drillInto(int row)
    {
        clickRow(list(), row);
        EXPECT_TRUE(reaches(Routes::orderList));
        return locator.get<OrdersStore>().getOrdersParams();
    }
    // Turns an optional date into its ISO day or "none", so checks compare plain text and a
    // missing date reads clearly in a failure.
    static QString day(const std::optional<QDateTime>& date)
    {
        return date ? date->date().toString(Qt::ISODate) : QStringLiteral("none");
    }
};

// Seeds 25 customers with one order of 10 each. The first page holds 20 rows and load-more fetches
// the last 5.
TEST_F(ReportListsTest, CustomersPageInOnceEachAndARowOpensThatCustomersOrdersUnderTheFilter)
{
    for (int i = 1; i <= 25; ++i) {
        const qint64 customer = backend.add(storeId, "customers",
            Json {{"name", "Guest " + std::to_string(100 + i)}, {"phone", "012"}});
        // Odd i pays in full and even i pays 4 of 10. So Guest 102 (i = 2) shows "Unpaid: 6",
        // while Guest 101 has no unpaid line.
        addOrder("2026-03-16", 10.0, i % 2 ? 10.0 : 4.0, customer);
    }
    open(Routes::reportByCustomer);
    ASSERT_EQ(rowsOf(list()).size(), 20);
    EXPECT_EQ(rowsOf(list()).at(1), QStringLiteral("Guest 102 10\n012\nUnpaid: 6"));
    EXPECT_EQ(rowsOf(list()).at(0), QStringLiteral("Guest 101 10\n012"));
    EXPECT_EQ(find<QLabel>("totalValue_0")->text(), QStringLiteral("25"));

    // Load-more asks for page 2 once, even when pressed again before it arrives.
    auto* more = find<QPushButton>("loadMoreButton");
    ASSERT_TRUE(more->isVisible());
    click("loadMoreButton");
    // The second press comes before page 2 answers. The checks below need exactly two requests
    // (page 1 and page 2) and no row appended twice; removeDuplicates returning 0 means no
    // duplicate rows.
    click("loadMoreButton");
    ASSERT_TRUE(settled());
    EXPECT_EQ(rowsOf(list()).size(), 25);
    EXPECT_EQ(rowsOf(list()).removeDuplicates(), 0);
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(queriesTo("/api/report/by-customers").size(), 2u);

    // Dates and the unpaid choice set in the dialog, not searched: the row still uses them.
    openFilter();
    QTest::mouseClick(inDialog("preset_this_week"), Qt::LeftButton);
    QTest::mouseClick(inDialog("paymentUnpaid"), Qt::LeftButton);
    QTest::keyClicks(inDialog<QLineEdit>("filterSearch"), QStringLiteral("Guest"));
    EXPECT_EQ(inDialog("fromButton")->text(), QStringLiteral("2026-03-16"));
    EXPECT_EQ(inDialog("toButton")->text(), QStringLiteral("2026-03-22"));
    // Still two requests: on this report, picking a preset or typing a search only edits the
    // filter and sends nothing until a search is run.
    EXPECT_EQ(queriesTo("/api/report/by-customers").size(), 2u);
    // Escape closes the dialog without a search, yet the chosen week, the unpaid choice and the
    // text stay in the report's filter and are handed on by the click below.
    QTest::keyClick(filterDialog(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([] { return filterDialog() == nullptr; }));

    // The expected customer id is taken from the store's response at the same row, because the
    // back end decides the row order.
    const auto& row = reports().reportByCustomersResponse()->data->at(3);
    const GetOrdersParams sent = drillInto(3);
    EXPECT_EQ(sent.customerId, row->customerId);
    EXPECT_EQ(sent.unpaid, true);
    EXPECT_EQ(sent.search, QStringLiteral("Guest"));
    EXPECT_EQ(day(sent.startDate), QStringLiteral("2026-03-16"));
    EXPECT_EQ(day(sent.endDate), QStringLiteral("2026-03-22"));
    // The order list starts on page 1 with 20 per page, even though the report itself had loaded
    // page 2.
    EXPECT_EQ(sent.page, 1);
    EXPECT_EQ(sent.itemsPerPage, 20);
    // A customer row names only the customer, never an employee.
    EXPECT_FALSE(sent.userId);
    // The report leaves the status open; the order list asks for completed sales.
    EXPECT_EQ(sent.status, QStringLiteral("A"));

    // Back on a new visit the report starts without a filter, on the first page.
    navigator()->pop();
    // The first pop leaves the order list and the second leaves the report. Flushing deferred
    // deletes destroys the report screen before it is pushed again. Every key in the expected
    // query has no value, which shows that the filter and page were reset.
    navigator()->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    navigator()->push(Routes::reportByCustomer);
    ASSERT_TRUE(settled());
    EXPECT_EQ(queriesTo("/api/report/by-customers").back(),
        "search&start_date&end_date&page&per_page&unpaid");
}

// Vanna owes 15 on the 17th and 8 on the 10th, 23 in all. With phone and email null, her second
// line is just the separator ", ".
TEST_F(ReportListsTest, UnpaidRowsOpenThatCustomersUnpaidOrdersAndThePresetsSearchAtOnce)
{
    const qint64 vanna = backend.add(
        storeId, "customers", Json {{"name", "Vanna"}, {"phone", nullptr}, {"email", nullptr}});
    addOrder("2026-03-17", 20.0, 5.0, vanna);
    addOrder("2026-03-10", 8.0, 0.0, vanna);
    open(Routes::reportByCustomersUnpaid);
    EXPECT_EQ(rowsOf(list()), QStringList {QStringLiteral("Vanna 23\n, ")});
    EXPECT_EQ(find<QLabel>("summaryLabel")->text(), QStringLiteral("Orders: 2 - Unpaid total: 23"));

    openFilter();
    // The reset button stays hidden while no filter is set.
    EXPECT_FALSE(inDialog("filterResetButton")->isVisible());
    // Unlike the customers report, this report sends a request as soon as a preset is clicked,
    // here for 2026-03-17 alone. After it, only the 17th's 20 - 5 = 15 remains.
    QTest::mouseClick(inDialog("preset_yesterday"), Qt::LeftButton);
    ASSERT_TRUE(
        test::waitUntil([&] { return queriesTo("/api/report/by-customers-unpaid").size() == 2; }));
    EXPECT_EQ(queriesTo("/api/report/by-customers-unpaid").back(),
        "search&start_date=2026-03-17&end_date=2026-03-17&page=1&per_page");
    ASSERT_TRUE(settled());
    QTest::keyClick(filterDialog(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([] { return filterDialog() == nullptr; }));
    EXPECT_EQ(rowsOf(list()), QStringList {QStringLiteral("Vanna 15\n, ")});

    // The row carries the customer, the unpaid choice and the yesterday range into the order list.
    const GetOrdersParams sent = drillInto(0);
    EXPECT_EQ(sent.customerId, vanna);
    EXPECT_EQ(sent.unpaid, true);
    EXPECT_EQ(day(sent.startDate), QStringLiteral("2026-03-17"));

    // Leaving empties the report for the next visit.
    navigator()->pop();
    navigator()->pop();
    // Once the report has been left and destroyed, the store holds no unpaid response. The next
    // visit therefore cannot show stale rows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(reports().reportByCustomersUnpaidResponse());
}

// One row per day: the 17th is fully paid, while the 12th received 3 of 8, which leaves 5 unpaid.
TEST_F(ReportListsTest, ADayOpensItsOwnOrdersWithTheSearchButNotTheRange)
{
    addOrder("2026-03-17", 20.0, 20.0);
    addOrder("2026-03-12", 8.0, 3.0);
    open(Routes::reportByDates);
    EXPECT_EQ(rowsOf(list()),
        (QStringList {QStringLiteral("2026-03-17 20\nProfit: 20"),
            QStringLiteral("2026-03-12 8\nProfit: 8, Unpaid: 5")}));
    openFilter();
    QTest::mouseClick(inDialog("preset_this_month"), Qt::LeftButton);
    QTest::keyClicks(inDialog<QLineEdit>("filterSearch"), QStringLiteral("0001"));
    QTest::keyClick(filterDialog(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([] { return filterDialog() == nullptr; }));

    // Row 1 is the 12th. Its own day replaces the "this month" range as both start and end, while
    // the typed search "0001" is passed on unchanged.
    const GetOrdersParams sent = drillInto(1);
    EXPECT_EQ(day(sent.startDate), QStringLiteral("2026-03-12"));
    EXPECT_EQ(day(sent.endDate), QStringLiteral("2026-03-12"));
    EXPECT_EQ(sent.search, QStringLiteral("0001"));
    EXPECT_FALSE(sent.customerId);
    EXPECT_FALSE(sent.unpaid);
}

TEST_F(ReportListsTest, AnEmployeeRowAfterAResetPassesNoDatesAndAnEmptySearch)
{
    addOrder("2026-03-17", 20.0, 20.0, std::nullopt, clerkId);
    // Only the clerk has sales, so the list holds that one employee.
    open(Routes::reportByUsers);
    EXPECT_EQ(rowsOf(list()), QStringList {QStringLiteral("Sokha Clerk 20\n\nProfit: 20")});
    openFilter();
    QTest::mouseClick(inDialog("preset_last_month"), Qt::LeftButton);
    // Last month (2026-02-01 to 2026-02-28) holds none of the seeded sales, so the list empties
    // and the no-record label shows.
    QTest::mouseClick(inDialog("filterSearchButton"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return queriesTo("/api/report/by-users").size() == 2; }));
    EXPECT_EQ(queriesTo("/api/report/by-users").back(),
        "search&start_date=2026-02-01&end_date=2026-02-28&page=1&per_page");
    ASSERT_TRUE(settled());
    EXPECT_EQ(rowsOf(list()), QStringList {});
    EXPECT_TRUE(find<QLabel>("noRecordLabel")->isVisible());

    // Reset sends a request at once with empty dates but page=1, and clears the date button text.
    QTest::mouseClick(inDialog("filterResetButton"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return queriesTo("/api/report/by-users").size() == 3; }));
    EXPECT_EQ(
        queriesTo("/api/report/by-users").back(), "search&start_date&end_date&page=1&per_page");
    EXPECT_TRUE(inDialog("fromButton")->text().isEmpty());
    QTest::keyClick(filterDialog(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([] { return filterDialog() == nullptr; }));
    ASSERT_TRUE(settled());

    // After the reset the employee row hands on its user id and nothing else: no dates and an
    // empty search.
    const GetOrdersParams sent = drillInto(0);
    EXPECT_EQ(sent.userId, clerkId);
    EXPECT_FALSE(sent.startDate);
    EXPECT_FALSE(sent.endDate);
    EXPECT_EQ(sent.search, QString());
}

// Three movements of one product on the seeded day gather into a single row. It has one line per
// operation, each line colored by its operation's tone: add is green, sale is blue, transfer is
// normal.
TEST_F(ReportListsTest, StockMovementsGroupByItemWithColoursCostsAndTodaysDatesOnReturn)
{
    const qint64 tea = backend.add(storeId, "products", Json {{"name", "Tea"}});
    const auto movement = [&](const char* operation, double quantity, double cost) {
        backend.add(storeId, "stocks",
            Json {{"product_id", tea}, {"product", Json {{"id", tea}, {"name", "Tea"}}},
                {"operation", operation}, {"quantity", quantity}, {"total_cost", cost},
                {"created_at", "2026-03-18 09:00:00"}});
    };
    movement("add", 1234.5, 600.0);
    movement("transfer", 2.0, 1.0);
    movement("sale", 3.0, 1.5);
    signIn();
    showApp();
    graph.clock().setCurrentDateTime(QDateTime(QDate(2026, 3, 18), QTime(14, 0)));
    // The query the program started with holds the start-up day: set it to the seeded day.
    reports().getReportStockProductsParams().startDate = QDateTime(QDate(2026, 3, 18), QTime());
    reports().getReportStockProductsParams().endDate = QDateTime(QDate(2026, 3, 18), QTime());
    navigator()->push(Routes::reportStockProducts);
    ASSERT_TRUE(reaches(Routes::reportStockProducts));
    // The rows are polled for rather than waiting on settled(). The three movements must collapse
    // into exactly one group.
    ASSERT_TRUE(test::waitUntil([&] { return rowsOf(list()).size() == 1; }));
    EXPECT_EQ(rowsOf(list()).front(),
        QStringLiteral("Tea  \nAdded: 1,234.5, Cost: 600\nSold: 3, Cost: 1.5\n"
                       "operation_transfer: 2, Cost: 1"));
    const auto view = list()->model()->index(0, 0).data(ReportRowRole).value<ReportRowView>();
    ASSERT_EQ(view.lines.size(), 3u);
    EXPECT_EQ(view.lines[0][0].tone, ReportTone::green);
    EXPECT_EQ(view.lines[1][0].tone, ReportTone::blue);
    EXPECT_EQ(view.lines[2][0].tone, ReportTone::normal);

    // A failing request is told in a banner; the groups stay.
    backend.setFailure({.kind = test::Failure::Kind::Validation,
        .message = "Stock is being counted.",
        .pathContains = "stock-products"});
    click("refreshButton");
    EXPECT_TRUE(showsBanner(QStringLiteral("Stock is being counted.")));
    EXPECT_EQ(rowsOf(list()).size(), 1);
    backend.clearFailure();

    // Closed and opened again: today's movements.
    navigator()->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    navigator()->push(Routes::reportStockProducts);
    ASSERT_TRUE(settled());
    // The reopened report asks for 2026-03-18 as both start and end date, with page and per_page
    // sent empty.
    EXPECT_EQ(queriesTo("/api/report/stock-products").back(),
        "search&start_date=2026-03-18&end_date=2026-03-18&page&per_page");
}

// Builds stock lines that all share ingredientName "Milk" and checks how groupStockLines keys and
// orders them.
TEST(StockGroups, LinesOfOneItemGatherUnderOneTitleWhereverTheyStand)
{
    const auto line = [](const char* product, const char* variant, const char* operation) {
        auto stock = std::make_shared<ReportStock>();
        if (product)
            stock->productName = QString::fromLatin1(product);
        if (variant)
            stock->variantName = QString::fromLatin1(variant);
        stock->operation = QString::fromLatin1(operation);
        stock->ingredientName = QStringLiteral("Milk");
        return stock;
    };
    const std::vector<std::shared_ptr<ReportStock>> lines {line("Latte", "Large", "sale"),
        line("Tea", nullptr, "add"), line("Latte", "Large", "add"), line(nullptr, "", "lost")};
    // Groups keep the order in which their key first appears. The later "Latte (Large)" add joins
    // the first group after its sale, so groups[0] lists sale, then add.
    const auto groups = groupStockLines(lines, false);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->key, QStringLiteral("Latte (Large)"));
    ASSERT_EQ(groups[0]->lines.size(), 2u);
    EXPECT_EQ(groups[0]->lines[1]->operation, QStringLiteral("add"));
    // A line with no variant still gets the trailing space of its key. A line with no product name
    // is keyed "null ()" from the empty variant.
    EXPECT_EQ(groups[1]->key, QStringLiteral("Tea "));
    EXPECT_EQ(groups[2]->key, QStringLiteral("null ()"));
    // With true, all four lines fall into one group; the only field they all share is the
    // ingredient name.
    EXPECT_EQ(groupStockLines(lines, true).size(), 1u);
}

// Each change in the filter writes only the value the user changed: the stock queries keep the
// dates they hold (today's, from the program's start) when only a text or one date changes.
TEST_F(ReportListsTest, AStockFilterChangeWritesOnlyTheFieldTheUserChanged)
{
    signIn();
    showApp();
    window->resize(1000, 900);
    graph.clock().setCurrentDateTime(QDateTime(QDate(2026, 3, 18), QTime(14, 0)));
    const QDateTime day(QDate(2026, 3, 18), QTime());
    const struct {
        QString route;
        std::string path;
    } reportsToCheck[] = {{Routes::reportStockProducts, "/api/report/stock-products"},
        {Routes::reportStockIngredients, "/api/report/stock-ingredients"}};
    for (const auto& report : reportsToCheck) {
        SCOPED_TRACE(report.path);
        // Picks the store's own query object for this report and sets today's dates in it before
        // the push, so the first request already asks for 2026-03-18.
        ReportQuery& query = report.route == Routes::reportStockProducts
            ? reports().getReportStockProductsParams()
            : reports().getReportStockIngredientsParams();
        query.startDate = day;
        query.endDate = day;
        navigator()->push(report.route);
        ASSERT_TRUE(reaches(report.route));
        ASSERT_TRUE(settled());

        openFilter();
        QTest::keyClicks(inDialog<QLineEdit>("filterSearch"), QStringLiteral("milk"));
        QTest::mouseClick(inDialog("filterSearchButton"), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return queriesTo(report.path).size() == 2; }));
        // A text-only change adds search=milk and leaves both held dates as they were.
        EXPECT_EQ(queriesTo(report.path).back(),
            "search=milk&start_date=2026-03-18&end_date=2026-03-18&page=1&per_page");
        ASSERT_TRUE(settled());

        // Only "from": the end date stays.
        QTest::mouseClick(inDialog("fromButton"), Qt::LeftButton);
        QCalendarWidget* calendar = nullptr;
        // The date picker is its own top-level window, so each poll scans the top-level widgets
        // for it and takes its calendar.
        ASSERT_TRUE(test::waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QStringLiteral("datePickerDialog")
                    && widget->isVisible())
                    calendar = widget->findChild<QCalendarWidget*>(QStringLiteral("datePicker"));
            return calendar != nullptr;
        }));
        // The picked day applies only after confirmAccept is pressed; the wait confirms the from
        // button shows it.
        calendar->setSelectedDate(QDate(2026, 3, 2));
        QTest::mouseClick(
            calendar->window()->findChild<QPushButton*>(QStringLiteral("confirmAccept")),
            Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil(
            [] { return inDialog("fromButton")->text() == QStringLiteral("2026-03-02"); }));
        QTest::mouseClick(inDialog("filterSearchButton"), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return queriesTo(report.path).size() == 3; }));
        // Only the start moves, to 2026-03-02; the end keeps 2026-03-18 from the held query.
        EXPECT_EQ(queriesTo(report.path).back(),
            "search=milk&start_date=2026-03-02&end_date=2026-03-18&page=1&per_page");
        ASSERT_TRUE(settled());
        QTest::keyClick(filterDialog(), Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([] { return filterDialog() == nullptr; }));
        // Popping and deleting the screen lets the next report in the loop start from a fresh
        // screen.
        navigator()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The dialog is 400 wide with "reset_filter" at the left and "search" at the right; its
// calendar opens on today; a click outside it closes it and reaches nothing behind it.
TEST_F(ReportListsTest, TheFilterDialogIsFourHundredWideAndClosesOnAClickOutside)
{
    open(Routes::reportByCustomer);
    openFilter();
    auto* card = filterDialog()->findChild<QFrame*>(QStringLiteral("dialogCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->width(), 400);
    QPushButton* reset = inDialog("filterResetButton");
    QPushButton* search = inDialog("filterSearchButton");
    // Compares the two buttons' left edges in the card's coordinates, so reset must sit left of
    // search.
    EXPECT_LT(reset->mapTo(card, QPoint(0, 0)).x(), search->mapTo(card, QPoint(0, 0)).x());

    QTest::mouseClick(inDialog("toButton"), Qt::LeftButton);
    QCalendarWidget* calendar = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("datePickerDialog") && widget->isVisible())
                calendar = widget->findChild<QCalendarWidget*>(QStringLiteral("datePicker"));
        return calendar != nullptr;
    }));
    // The calendar opens on today, and the maximum date below keeps any later day from being
    // picked.
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 18));
    // The day drawn as chosen is today too, in the week layout of the interface's language.
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    const QModelIndexList chosen = days->selectionModel()->selectedIndexes();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().data().toString(), QStringLiteral("18"));
    EXPECT_EQ(calendar->maximumDate(), QDate(2026, 3, 18));
    // Escape goes to the calendar's own window, so only the picker closes.
    QTest::keyClick(calendar->window(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !calendar->window()->isVisible(); }));
    EXPECT_TRUE(filterDialog() != nullptr) << "closing the calendar keeps the filter open";

    // A click on the report behind the dialog closes it and presses nothing there.
    const size_t asked = queriesTo("/api/report/by-customers").size();
    test::clickThrough(find<QWidget>("refreshButton"));
    ASSERT_TRUE(test::waitUntil([] { return filterDialog() == nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(queriesTo("/api/report/by-customers").size(), asked);
}

// While the unpaid report loads its list ends with a progress indicator; after a return it
// shows the indicator, not a blank page, until the answer arrives.
TEST_F(ReportListsTest, TheUnpaidReportShowsItsProgressWhileLoadingAndAfterAReturn)
{
    const qint64 vanna = backend.add(
        storeId, "customers", Json {{"name", "Vanna"}, {"phone", nullptr}, {"email", nullptr}});
    addOrder("2026-03-17", 20.0, 5.0, vanna);
    // The gate holds every request to the unpaid report path. waitingAt(gate) == 1 means the first
    // request is parked, so the screen can be checked mid-load.
    int gate = backend.closeGate("GET", "/api/report/by-customers-unpaid");
    signIn();
    showApp();
    window->resize(1000, 900);
    navigator()->push(Routes::reportByCustomersUnpaid);
    ASSERT_TRUE(reaches(Routes::reportByCustomersUnpaid));
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    // While loading, the indicator shows, and both the empty-state label and load-more stay
    // hidden.
    EXPECT_TRUE(find<QWidget>("loadingIndicator")->isVisible());
    EXPECT_FALSE(find<QWidget>("noRecordLabel")->isVisible());
    EXPECT_FALSE(find<QWidget>("loadMoreButton")->isVisible());
    backend.openGate(gate);
    ASSERT_TRUE(settled());
    EXPECT_EQ(rowsOf(list()).size(), 1);
    EXPECT_FALSE(find<QWidget>("loadingIndicator")->isVisible());

    navigator()->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    gate = backend.closeGate("GET", "/api/report/by-customers-unpaid");
    navigator()->push(Routes::reportByCustomersUnpaid);
    ASSERT_TRUE(reaches(Routes::reportByCustomersUnpaid));
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    // On the return the list is empty, because leaving cleared the store. The indicator shows
    // instead of the empty-state label until the gate opens.
    EXPECT_TRUE(find<QWidget>("loadingIndicator")->isVisible());
    EXPECT_FALSE(find<QWidget>("noRecordLabel")->isVisible());
    EXPECT_TRUE(rowsOf(list()).isEmpty());
    backend.openGate(gate);
    ASSERT_TRUE(settled());
    EXPECT_EQ(rowsOf(list()).size(), 1);
}

// The employee and stock reports ask again when the language changes: the back end words
// some texts (operations, names) in the request's language.
TEST_F(ReportListsTest, TheEmployeeAndStockReportsAskAgainInANewLanguage)
{
    // Each report must send a new request on each language change, and the X-Localization header
    // must carry the new language.
    signIn();
    showApp();
    for (const auto& [route, path] :
        {std::pair {Routes::reportByUsers, std::string("/api/report/by-users")},
            std::pair {Routes::reportStockProducts, std::string("/api/report/stock-products")}}) {
        SCOPED_TRACE(path);
        navigator()->push(route);
        ASSERT_TRUE(reaches(route));
        ASSERT_TRUE(settled());
        const size_t asked = queriesTo(path).size();
        locator.get<LanguageStore>().changeLanguage(QStringLiteral("zh"));
        ASSERT_TRUE(test::waitUntil([&] { return queriesTo(path).size() == asked + 1; }));
        EXPECT_EQ(requestsTo("GET", path).back().header("X-Localization"), "zh");
        ASSERT_TRUE(settled());
        // Switching back to "en" sends another request. It also means the second report in the
        // loop starts in English.
        locator.get<LanguageStore>().changeLanguage(QStringLiteral("en"));
        ASSERT_TRUE(test::waitUntil([&] { return queriesTo(path).size() == asked + 2; }));
        ASSERT_TRUE(settled());
        navigator()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
