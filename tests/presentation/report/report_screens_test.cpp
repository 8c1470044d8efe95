/*
 * Drives the report screens through the running app against the fixture's test back end. Most
 * tests sign in, show the window, push a report route, and then read the rows, labels and dialogs
 * the screen shows alongside the query strings the back end recorded. Filter and picker dialogs
 * are looked up among the visible top-level widgets by object name, and always through a wait,
 * because they appear only after the click has been handled. The chart tests build a
 * BarChartSample on its own, feed it rows, and check its bar sets, tooltips, drawn pixels and
 * value axis. Tests that loop over cases reset the window and tear down the app graph at the end
 * of each pass, so that the next pass signs in from scratch.
 */
#include "presentation/context/current_context.h"
#include "presentation/report/report_fixture.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QValueAxis>

#include "core/widgets/app_bar.h"
#include "core/widgets/record_list.h"
#include "core/widgets/record_search_page.h"
#include "domain/entities/ingredient.h"
#include "presentation/report/report_screen.h"
#include "presentation/report/widgets/bar_chart_sample.h"
#include "presentation/report/widgets/report_filter_dialog.h"
#include "presentation/report/widgets/report_rows.h"
#include "presentation/setting/store/language_store.h"

using reportTest::clickRow;
using reportTest::rowsOf;

namespace {

// Returns the first visible top-level widget that has this object name and is a T, or null.
// Callers poll it through test::waitUntil, both to catch a dialog once it is shown and to see that
// it has gone.
template <class T> T* topLevel(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Hidden widgets are skipped, so a dialog that has been closed but still exists reads as
        // absent. The checks that a picker or filter has been dismissed rely on this.
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            if (auto* found = qobject_cast<T*>(widget))
                return found;
    }
    return nullptr;
}

} // namespace

// Adds a sign-in-and-show step and a title reader to the shared report fixture.
class ReportScreensTest : public ReportTest {
protected:
    // Signs in with the given store type before the window is shown. The fixed size keeps the
    // layout of the screens, and so the pixel positions read by the picture tests, the same from
    // run to run.
    void open(const char* storeType = "mart")
    {
        signIn(storeType);
        showApp();
        window->resize(1600, 1000);
    }
    // Reads the title from the first AppBar found under the current screen, so this assumes the
    // screen has exactly one.
    QString title() const { return screen()->findChild<AppBar*>()->title(); }
};

TEST_F(ReportScreensTest, TheMenuOffersTheIngredientReportOnlyWhereIngredientsAreUsed)
{
    struct Case {
        // A null store type stands for a session with no store chosen.
        const char* storeType; // none: no store chosen
        int entries;
    };
    for (const Case c :
        {Case {"mart", 5}, Case {"restaurant", 6}, Case {"coffee", 6}, Case {nullptr, 5}}) {
        // Sign-in needs a store type, so the no-store case signs in as a mart and then clears the
        // store from the context before the menu is opened.
        open(c.storeType ? c.storeType : "mart");
        if (!c.storeType)
            locator.get<CurrentContext>().setStore(nullptr);
        navigator()->push(Routes::report);
        ASSERT_TRUE(reaches(Routes::report));
        auto* menu = find<RecordTableView>("reportMenu");
        const QStringList rows = rowsOf(menu);
        ASSERT_EQ(rows.size(), c.entries) << (c.storeType ? c.storeType : "none");
        EXPECT_EQ(rows.first(), QStringLiteral("Sale report"));
        // With six entries the extra row is the ingredient stock report, which comes last. With
        // five entries the product stock report is the last row.
        EXPECT_EQ(rows.last(),
            c.entries == 6 ? QStringLiteral("Ingredient stock report")
                           : QStringLiteral("Product stock report"));
        // Dropping the window and the app graph lets the next case sign in again from a clean
        // state.
        window.reset();
        AppGraph::tearDown();
    }
}

TEST_F(ReportScreensTest, TheHomeTileAndTheMenuLeadToTheSaleReportForToday)
{
    const qint64 soksan = backend.add(storeId, "customers",
        Json {{"name", "<b>Soksan</b>"}, {"email", "soksan@example.com"}, {"phone", "012"}});
    // The order total is 30, of which 20 was received from a named customer, so the customer row
    // shows unpaid 30 − 20 = 10. A payment with no method shows as "Cash 20".
    addOrder("2026-03-05", 30.0, 20.0, soksan, ownerId, Json {{"amount", 20.0}});
    // A walk-in order placed by the clerk and paid in full through a named payment method.
    addOrder("2026-03-05", 12.5, 12.5, std::nullopt, clerkId,
        Json {{"amount", 12.5}, {"payment_method_id", 1},
            {"payment_method", Json {{"id", 1}, {"title", "ABA Bank"}}}});
    // This order falls on the day before the clock's day, so it must stay out of today's figures.
    // The expected profit of 42.5 is only 30 + 12.5.
    addOrder("2026-03-04", 99.0, 99.0);
    open();
    // The clock is set to the afternoon of the order day, so the today preset gives that same day
    // for both the start date and the end date.
    graph.clock().setCurrentDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 0)));

    navigator()->push(Routes::report);
    ASSERT_TRUE(reaches(Routes::report));
    clickRow(find<RecordTableView>("reportMenu"), 0);
    ASSERT_TRUE(reaches(Routes::reportSale));
    EXPECT_EQ(title(), QStringLiteral("Sale report"));
    ASSERT_TRUE(test::waitUntil([&] { return !queriesTo("/api/report/sale").empty(); }));
    // Dates are sent as plain days. The empty customer_id and user_id parameters mean that no
    // customer or employee filter is applied.
    EXPECT_EQ(queriesTo("/api/report/sale").front(),
        "search&start_date=2026-03-05&end_date=2026-03-05&customer_id&user_id");
    ASSERT_TRUE(
        test::waitUntil([&] { return rowsOf(find<RecordTableView>("paymentRows")).size() == 2; }));

    const QStringList payments = rowsOf(find<RecordTableView>("paymentRows"));
    EXPECT_TRUE(payments.contains(QStringLiteral("Cash 20")));
    EXPECT_TRUE(payments.contains(QStringLiteral("ABA Bank 12.5")));
    // Names are shown as they are, markup included.
    EXPECT_EQ(rowsOf(find<RecordTableView>("customerRows")),
        QStringList {QStringLiteral("<b>Soksan</b> 30\nsoksan@example.com, 012\nUnpaid: 10")});
    const QStringList employees = rowsOf(find<RecordTableView>("employeeRows"));
    // Two employee rows are expected, one for the owner and one for the clerk, because each of
    // them placed an order.
    ASSERT_EQ(employees.size(), 2);
    EXPECT_TRUE(employees.contains(QStringLiteral("Sokha Clerk 12.5\n012345678\nProfit: 12.5")));
    EXPECT_EQ(find<QLabel>("profitValue")->text(), QStringLiteral("42.5"));

    // The refresh asks for the report without any filter.
    click("refreshButton");
    // The refresh button is the second request. Its dates are empty as well, unlike the first
    // request from the menu.
    ASSERT_TRUE(test::waitUntil([&] { return queriesTo("/api/report/sale").size() == 2; }));
    EXPECT_EQ(
        queriesTo("/api/report/sale").back(), "search&start_date&end_date&customer_id&user_id");
}

TEST_F(ReportScreensTest, TheSaleFilterSearchesForTheChosenEmployeeAndResetsToTheDates)
{
    addOrder("2026-03-05", 30.0, 30.0);
    open();
    graph.clock().setCurrentDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
    navigator()->push(Routes::reportSale);
    ASSERT_TRUE(reaches(Routes::reportSale));
    // The employee picker lists the store's users, so the test waits for that list to load before
    // it opens the filter.
    ASSERT_TRUE(settled());
    ASSERT_TRUE(
        test::waitUntil([] { return locator.get<UserStore>().storeUsersResponse().has_value(); }));

    click("filterButton");
    ReportFilterDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return dialog = topLevel<ReportFilterDialog>("reportFilterDialog"); }));
    // The from button starts on the day of the preset that was used to open the screen.
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("fromButton"))->text(),
        QStringLiteral("2026-03-05"));
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(QStringLiteral("employeeButton")), Qt::LeftButton);
    ConfirmDialog* picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return picker = topLevel<ConfirmDialog>("pickerDialog"); }));
    auto* page = picker->findChild<RecordSearchPage*>();
    EXPECT_TRUE(test::waitUntil([&] { return page->queryField()->hasFocus(); }))
        << "the search takes the keys at once";
    // The picker starts by listing both users of the store, before anything has been typed.
    EXPECT_EQ(page->results()->model()->rowCount(), 2);
    // The list narrows at once, in any letter case, by name, e-mail or phone.
    QTest::keyClicks(page->queryField(), QStringLiteral("sOKHA"));
    ASSERT_EQ(page->results()->model()->rowCount(), 1);
    clickRow(page->results(), 0);
    ASSERT_TRUE(test::waitUntil([&] {
        return dialog->findChild<QPushButton*>(QStringLiteral("employeeButton"))->text()
            == QStringLiteral("Sokha Clerk");
    }));
    // Choosing a row closes the picker and writes the name into the employee button.
    EXPECT_FALSE(topLevel<ConfirmDialog>("pickerDialog"));

    QTest::mouseClick(
        dialog->findChild<QPushButton*>(QStringLiteral("filterSearchButton")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return queriesTo("/api/report/sale").size() == 2; }));
    // The search keeps the dates and adds the chosen user's id as user_id.
    EXPECT_EQ(queriesTo("/api/report/sale").back(),
        "search&start_date=2026-03-05&end_date=2026-03-05&customer_id&user_id="
            + std::to_string(clerkId));
    // Searching leaves the filter dialog open, so the filter can be changed and searched again.
    EXPECT_TRUE(dialog->isVisible());

    QTest::mouseClick(
        dialog->findChild<QPushButton*>(QStringLiteral("filterResetButton")), Qt::LeftButton);
    // Reset sends a third request that keeps the dates and drops the employee. It also clears the
    // button text, which is checked below.
    ASSERT_TRUE(test::waitUntil([&] { return queriesTo("/api/report/sale").size() == 3; }));
    EXPECT_EQ(queriesTo("/api/report/sale").back(),
        "search&start_date=2026-03-05&end_date=2026-03-05&customer_id&user_id");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(
        dialog->findChild<QPushButton*>(QStringLiteral("employeeButton"))->text().isEmpty());
    // Escape dismisses the dialog, after which it no longer counts as visible.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(
        test::waitUntil([&] { return !topLevel<ReportFilterDialog>("reportFilterDialog"); }));
}

TEST_F(ReportScreensTest, TheChartDrawsOneBluePlusRedGroupPerDayWithItsAmounts)
{
    build();
    BarChartSample chart;
    chart.resize(900, 400);
    // Builds one chart row. A null date leaves the row's date unset, and std::nullopt leaves the
    // amount missing.
    const auto day
        = [](const char* date, std::optional<double> total, std::optional<double> unpaid) {
              auto row = std::make_shared<ReportByDate>();
              if (date)
                  row->date = QString::fromLatin1(date);
              row->ordersTotal = total;
              row->ordersTotalUnpaid = unpaid;
              return row;
          };
    Currency dollar;
    dollar.symbol = QStringLiteral("$");
    // Three rows: a full day, a day without a total, and a row without a date or an unpaid amount.
    chart.setRows({day("2026-03-01", 120.0, 20.0), day("2026-03-02", std::nullopt, 25.0),
                      day(nullptr, 1234.5, std::nullopt)},
        std::make_shared<Currency>(dollar));

    QBarSeries* series = chart.series();
    // Exactly two bar sets: the totals come first and the unpaid amounts second.
    ASSERT_EQ(series->count(), 2);
    QBarSet* totals = series->barSets().at(0);
    QBarSet* unpaid = series->barSets().at(1);
    EXPECT_EQ(totals->color(), BarChartSample::totalColor);
    EXPECT_EQ(unpaid->color(), BarChartSample::unpaidColor);
    ASSERT_EQ(totals->count(), 3);
    // A missing total is drawn as a bar of height 0, so every set still has one value per day.
    EXPECT_EQ(totals->at(1), 0.0);
    EXPECT_EQ(unpaid->at(1), 25.0);
    // toolTipText takes the set first and the day's index second. The tooltip is the date, a
    // space, then the currency symbol with the amount. In the third case 1234.5 is grouped as
    // "1,234.5", and the missing date leaves the leading space.
    EXPECT_EQ(chart.toolTipText(0, 0), QStringLiteral("2026-03-01 $120"));
    EXPECT_EQ(chart.toolTipText(1, 1), QStringLiteral("2026-03-02 $25"));
    EXPECT_EQ(chart.toolTipText(0, 2), QStringLiteral(" $1,234.5"));

    // Drawn (once the bars have grown): both colours appear in the picture.
    chart.show();
    // Scans every second pixel in both directions, a quarter of the image, which is enough to find
    // a bar of either colour. It returns as soon as one pixel matches exactly.
    const auto shows = [&chart](const QColor& colour) {
        const QImage picture = chart.grab().toImage();
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                if (picture.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(test::waitUntil([&] { return shows(BarChartSample::totalColor); }));
    EXPECT_TRUE(test::waitUntil([&] { return shows(BarChartSample::unpaidColor); }));

    // Empty rows with no currency clear both bar sets, and the tooltip text for any position then
    // reads empty.
    chart.setRows({}, nullptr);
    EXPECT_EQ(totals->count(), 0);
    EXPECT_TRUE(chart.toolTipText(0, 0).isEmpty());
}

TEST_F(ReportScreensTest, RowsShowTheirFallbacksForMissingParts)
{
    build(); // the English table
    ReportByCustomer walkIn;
    walkIn.ordersTotal = 8.0;
    walkIn.ordersTotalUnpaid = 0.0;
    // A row with no customer is named "Walk-in customer". An unpaid amount of 0 adds no unpaid
    // line.
    EXPECT_EQ(
        reportRows::customer(walkIn, nullptr).plainText(), QStringLiteral("Walk-in customer 8"));
    ReportByUser nobody;
    nobody.ordersTotalUnpaid = -3.0;
    // The missing name becomes the fallback passed in, here "-". The missing total and profit read
    // 0, the missing contact line stays empty, and the negative unpaid amount produces no unpaid
    // text.
    EXPECT_EQ(reportRows::user(nobody, nullptr, QStringLiteral("-"), false).plainText(),
        QStringLiteral("- 0\n\nProfit: 0"));
    ReportByDate day;
    day.ordersTotalUnpaid = 4.0;
    // A date row with no date falls back to "-". Its first line has three parts: the first is blue
    // and the last is red.
    const ReportRowView row = reportRows::date(day, nullptr);
    EXPECT_EQ(row.plainText(), QStringLiteral("- 0\nProfit: 0, Unpaid: 4"));
    ASSERT_EQ(row.lines.at(0).size(), 3u);
    EXPECT_EQ(row.lines[0][0].tone, ReportTone::blue);
    EXPECT_EQ(row.lines[0][2].tone, ReportTone::red);
}

TEST_F(ReportScreensTest, ProductRowsAndTheCustomerPickerShowTheBackEndsPictures)
{
    QTemporaryDir folder;
    // The back end serves a red picture from the temporary folder and returns its URL. The same
    // URL is used as the product's image and the customer's avatar.
    const std::string url = backend.serveRedPicture(folder.path());
    const qint64 tea = backend.add(
        storeId, "products", Json {{"name", "Tea"}, {"price", 2.0}, {"image_url", url}});
    backend.add(storeId, "customers", Json {{"name", "Pictured Guest"}, {"avatar_url", url}});
    // An order for two of the product on the clock's day, so that the sale report lists the
    // product with its picture.
    backend.add(storeId, "orders",
        Json {{"status", "A"}, {"created_at", "2026-03-05 10:00:00"}, {"total", 4.0},
            {"received_amount", 4.0}, {"user_id", ownerId},
            {"items",
                Json::array({Json {{"product_id", tea}, {"name", "Tea"}, {"quantity", 2}}})}});
    open();
    graph.clock().setCurrentDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
    // The picture's middle, 10 px in from the row's corner and 50 px wide.
    const auto pictureIsRed = [](RecordTableView* list) {
        // Checking for a first row before grabbing avoids reading a blank viewport as a failed
        // picture.
        return list->model()->rowCount() > 0
            && list->viewport()->grab().toImage().pixelColor(35, 35) == QColor(Qt::red);
    };

    navigator()->push(Routes::reportSale);
    ASSERT_TRUE(reaches(Routes::reportSale));
    auto* products = find<RecordTableView>("productRows");
    EXPECT_TRUE(test::waitUntil([&] { return pictureIsRed(products); }));

    click("filterButton");
    ReportFilterDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return dialog = topLevel<ReportFilterDialog>("reportFilterDialog"); }));
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(QStringLiteral("customerButton")), Qt::LeftButton);
    ConfirmDialog* picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return picker = topLevel<ConfirmDialog>("pickerDialog"); }));
    auto* page = picker->findChild<RecordSearchPage*>();
    EXPECT_TRUE(test::waitUntil([&] { return page->queryField()->hasFocus(); }));
    QTest::keyClicks(page->queryField(), QStringLiteral("Pictured"));
    // The customer search shows the avatar next to the matching customer.
    EXPECT_TRUE(test::waitUntil([&] { return pictureIsRed(page->results()); }));
    // Rejecting both dialogs closes them before the fixture tears down.
    picker->reject();
    dialog->reject();
}

TEST_F(ReportScreensTest, TheSaleCardsAreTitledInThePluralAndAProductWithoutItsRecordHasNoPrice)
{
    const qint64 tea = backend.add(storeId, "products", Json {{"name", "Tea"}, {"price", 1.5}});
    // The second item points to product id 999, which has no record, so its row has a name and a
    // quantity but no price.
    backend.add(storeId, "orders",
        Json {{"status", "A"}, {"created_at", "2026-03-05 10:00:00"}, {"total", 4.5},
            {"received_amount", 4.5}, {"user_id", ownerId},
            {"items",
                Json::array({Json {{"product_id", tea}, {"name", "Tea"}, {"quantity", 2.0}},
                    Json {{"product_id", 999}, {"name", "Ghost"}, {"quantity", 1.0}}})}});
    open();
    graph.clock().setCurrentDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
    navigator()->push(Routes::reportSale);
    ASSERT_TRUE(reaches(Routes::reportSale));
    ASSERT_TRUE(
        test::waitUntil([&] { return rowsOf(find<RecordTableView>("productRows")).size() == 2; }));
    EXPECT_EQ(find<QLabel>("customersTitle")->text(), QStringLiteral("Customers"));
    EXPECT_EQ(find<QLabel>("productsTitle")->text(), QStringLiteral("Products"));
    // Only the product that has a record shows a price line.
    EXPECT_EQ(rowsOf(find<RecordTableView>("productRows")),
        (QStringList {QStringLiteral("Tea 2\nPrice 1.5"), QStringLiteral("Ghost 1")}));

    // A new language asks the back end again, which words its texts in that language.
    ASSERT_TRUE(settled());
    // Counting the requests before the change makes the check below hold however many requests
    // were sent while loading.
    const size_t asked = queriesTo("/api/report/sale").size();
    locator.get<LanguageStore>().changeLanguage(QStringLiteral("km"));
    ASSERT_TRUE(test::waitUntil([&] { return queriesTo("/api/report/sale").size() == asked + 1; }));
    // The new language code goes in the X-Localization header, and the query itself is unchanged.
    EXPECT_EQ(requestsTo("GET", "/api/report/sale").back().header("X-Localization"), "km");
    EXPECT_EQ(queriesTo("/api/report/sale").back(),
        "search&start_date=2026-03-05&end_date=2026-03-05&customer_id&user_id");
    // Switches back to English so that nothing after this test sees Khmer texts.
    locator.get<LanguageStore>().changeLanguage(QStringLiteral("en"));
}

// A touched bar shows its day and amount over the chart; the scale reads in distinct whole
// amounts, and an empty chart labels no scale at all.
TEST_F(ReportScreensTest, ATouchedBarShowsItsAmountAndTheScaleReadsInDistinctSteps)
{
    build();
    BarChartSample chart;
    chart.resize(900, 400);
    const auto day = [](const char* date, double total, double unpaid) {
        auto row = std::make_shared<ReportByDate>();
        row->date = QString::fromLatin1(date);
        row->ordersTotal = total;
        row->ordersTotalUnpaid = unpaid;
        return row;
    };
    Currency dollar;
    dollar.symbol = QStringLiteral("$");
    chart.setRows({day("2026-03-01", 120.0, 60.0), day("2026-03-02", 80.0, 0.0)},
        std::make_shared<Currency>(dollar));
    chart.show();
    // Positions can only be mapped once the chart's window has been shown at its size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));

    auto* view = chart.findChild<QChartView*>(QStringLiteral("saleChartView"));
    ASSERT_NE(view, nullptr);
    QBarSeries* series = chart.series();
    // With two sets, the bars of a day are centred a quarter of barWidth either side of the
    // category. For example, a width of 0.5 puts the total at index − 0.125 and the unpaid bar at
    // index + 0.125. The point is mapped from chart to scene and then to view coordinates.
    const auto touch = [&](int set, int index, double height) {
        const qreal offset = series->barWidth() / 4;
        const QPointF inChart = chart.chart()->mapToPosition(
            QPointF(index + (set == 0 ? -offset : offset), height), series);
        const QPoint at = view->mapFromScene(chart.chart()->mapToScene(inChart));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    // The bars grow in: touch low on a bar until it is there.
    const auto touched = [&](int set, int index) {
        // Each try clicks again at height 10, so the touch lands once the growing bar has reached
        // that height.
        test::waitUntil([&] {
            touch(set, index, 10);
            return !chart.shownToolTip().isEmpty();
        });
        return chart.shownToolTip();
    };
    EXPECT_EQ(touched(0, 0), QStringLiteral("2026-03-01 $120"));
    // Set 1 is the unpaid bar of the first day, which is 60.
    EXPECT_EQ(touched(1, 0), QStringLiteral("2026-03-01 $60"));
    EXPECT_EQ(touched(0, 1), QStringLiteral("2026-03-02 $80"));

    auto* axis = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_TRUE(axis->labelsVisible());
    EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
    QStringList labels;
    // Walks the ticks from min to max by the tick interval, with a small tolerance so float error
    // does not drop max itself. Labels are printed as whole numbers, so a fractional step shows up
    // as a repeat. For example, a step of 0.4 gives "0", "0", "1".
    for (double value = axis->min(); value <= axis->max() + 1e-9; value += axis->tickInterval())
        labels << QString::asprintf("%.0f", value);
    EXPECT_GE(labels.size(), 3);
    EXPECT_EQ(labels.removeDuplicates(), 0) << labels.join(u' ').toStdString();
    EXPECT_GE(axis->max(), 120.0);

    // Once the chart is emptied, the scale labels are hidden and any shown tooltip is cleared.
    chart.setRows({}, nullptr);
    EXPECT_FALSE(axis->labelsVisible());
    EXPECT_TRUE(chart.shownToolTip().isEmpty());
}

// The program's one rule for an unauthenticated answer holds on every report: it signs out.
TEST_F(ReportScreensTest, AnUnauthenticatedAnswerOnAnyReportSignsOut)
{
    // Each route is paired with the part of its request path that the injected failure matches on.
    const std::pair<QString, const char*> reports[] = {
        {Routes::reportSale, "/report/sale"},
        {Routes::reportByCustomer, "/report/by-customers"},
        {Routes::reportByCustomersUnpaid, "/report/by-customers-unpaid"},
        {Routes::reportByDates, "/report/by-dates"},
        {Routes::reportByUsers, "/report/by-users"},
        {Routes::reportStockProducts, "/report/stock-products"},
        {Routes::reportStockIngredients, "/report/stock-ingredients"},
    };
    for (const auto& [route, path] : reports) {
        SCOPED_TRACE(path);
        // A restaurant is used so that the ingredient stock report is offered too.
        open("restaurant");
        backend.setFailure({.kind = test::Failure::Kind::Unauthenticated, .pathContains = path});
        navigator()->push(route);
        // Landing on the login route shows that the answer signed the user out.
        EXPECT_TRUE(reaches(Routes::login));
        // The failure is cleared before the next pass, so that its sign-in is not refused as well.
        backend.clearFailure();
        window.reset();
        AppGraph::tearDown();
    }
}
