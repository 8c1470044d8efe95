#include "presentation/session_fixture.h"

#include "core/async/detach.h"

#include <set>
#include <tuple>

#include <QAbstractScrollArea>
#include <QAction>
#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrlQuery>

#include "app/app_entry.h"
#include "core/i18n/app_localizations.h"
#include "core/local_db/local_database_client.h"
#include "core/theme/color_roles.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/loading_overlay.h"
#include "core/widgets/printable_view.h"
#include "core/widgets/record_list.h"
#include "core/widgets/routes.h"
#include "data/local/order_data_source.h"
#include "platform/document_services.h"
#include "presentation/order/printables_fixture.h"
#include "presentation/order/sale_stores.h"
#include "presentation/order/store/order_rows.h"
#include "presentation/order/widgets/payment_dialog.h"
#include "presentation/order/widgets/receipt_dialog.h"
#include "presentation/order/widgets/saved_orders_dialog.h"
#include "presentation/store/store/store_store.h"
#include "presentation/widgets/product_grid.h"
#include "support/recorded_documents.h"
#include "support/resetting_proxy.h"
#include "support/shown.h"
#include "support/store_rows.h"
#include "support/unsent_orders.h"
#include "support/window_input.h"

namespace {

Json currency(const char* name, const char* symbol, double rate, const char* position)
{
    return Json {{"name", name}, {"symbol", symbol}, {"rate", rate}, {"position", position}};
}

QUrlQuery queryOf(const test::RecordedRequest& request)
{
    return QUrlQuery(QString::fromStdString(request.rawQuery));
}

QString value(const QUrlQuery& query, const char* key)
{
    return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

} // namespace

// A mart with a dollar and a riel, a tax and two payment methods; its owner or clerk signs in
// and opens the order list from the home grid.
class OrderScreensTest : public SessionTest, protected SaleStores {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        backend.setStoreField(storeId, "primary_currency", currency("Dollar", "$", 1, "before"));
        backend.setStoreField(storeId, "secondary_currency", currency("Riel", "R", 4100, "after"));
        backend.setStoreField(storeId, "tax_name", "VAT");
        backend.setStoreField(storeId, "tax_rate", 10.0);
        backend.setStoreField(
            storeId, "payment_methods", Json::array({Json {{"id", 1}, {"title", "ABA Bank"}}}));
        customer = backend.add(storeId, "customers", Json {{"name", "Chan Sophea"}});
    }

    qint64 addOrder(Json order)
    {
        order["status"] = order.value("status", "A");
        order["user"] = Json {{"id", ownerId}, {"name", "Dara Owner"}};
        return backend.add(storeId, "orders", std::move(order));
    }

    // Through `proxy` when one is given, so the test can lose the back end's answers.
    void signIn(bool asOwner = true, const test::ResettingProxy* proxy = nullptr)
    {
        if (proxy)
            graph.build({proxy->baseUrl(), QStringLiteral("en")});
        else
            build();
        signInAndEnter(
            storeId, asOwner ? ownerEmail : clerkPhone, asOwner ? ownerPassword : clerkPassword);
    }

    // Opens the list from the home grid and waits for its first page.
    void openFromHome()
    {
        backend.clearRequests();
        QWidget* tile = find<QWidget>("homeTile_order_list");
        ASSERT_TRUE(tile && tile->isEnabled());
        test::clickThrough(tile);
        ASSERT_TRUE(reaches(Routes::orderList));
        waitForLoads(1);
    }

    void waitForLoads(std::size_t count)
    {
        ASSERT_TRUE(test::waitUntil([&] {
            return orderRequests().size() >= count && !productStore().loadingSaleProducts()
                && orders().ordersResponse().has_value();
        }));
        test::processPending();
    }

    std::vector<test::RecordedRequest> orderRequests() const
    {
        return requestsTo("GET", "/api/orders");
    }
    RecordTableView* table() const { return find<RecordTableView>("orderTable"); }
    int rows() const { return table() ? table()->model()->rowCount() : -1; }
    QString cell(int row, const char* key) const
    {
        auto* model = qobject_cast<RecordModelBase*>(table()->model());
        return model->index(row, model->columnOf(QString::fromLatin1(key))).data().toString();
    }
    AppBar* appBarOf() const { return screen()->findChild<AppBar*>(); }
    QString appBarTitle() const { return appBarOf() ? appBarOf()->title() : QString(); }
    // Opens the row's order the way a user does, with a click on the row.
    void openRow(int row)
    {
        auto* model = table()->model();
        const QRect place = table()->visualRect(model->index(row, 2));
        test::clickThrough(table()->viewport(), place.center());
        ASSERT_TRUE(reaches(Routes::orderDetail));
        test::processPending();
    }
    QString labelText(const char* name) const
    {
        auto* label = screen()->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    bool hasRow(const char* name) const
    {
        return screen()->findChild<QWidget*>(QString::fromLatin1(name)) != nullptr;
    }
    QStringList menuActions() const
    {
        QStringList names;
        auto* menu = screen()->findChild<QMenu*>(QStringLiteral("orderDetailMenu"));
        for (QAction* action : menu->actions())
            names << action->objectName();
        return names;
    }
    QAction* menuAction(const char* name) const
    {
        return screen()->findChild<QAction*>(QString::fromLatin1(name));
    }
    template <class T> T* dialogNamed(const char* name) const
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(top);
                found && found->objectName() == QLatin1String(name) && found->isVisible())
                return found;
            if (auto* found = top->findChild<T*>(QString::fromLatin1(name));
                found && found->isVisible())
                return found;
        }
        return nullptr;
    }

    // The later-payment form of the order shown, opened with its button; null when none opens.
    ConfirmDialog* openPaymentForm()
    {
        click("addPaymentButton");
        ConfirmDialog* form = nullptr;
        test::waitUntil(
            [&] { return (form = dialogNamed<ConfirmDialog>("addPaymentDialog")) != nullptr; });
        return form;
    }

    // A tap as a person gives it: through the window system, at the middle of the widget, once
    // nothing covers that place (a banner that is fading, a screen still coming in).
    static void tap(QWidget* widget, QPoint at = {})
    {
        QWidget* top = widget->window();
        const QPoint place = at.isNull() ? widget->rect().center() : at;
        const QPoint inWindow = widget->mapTo(top, place);
        ASSERT_TRUE(test::waitUntil([&] {
            QWidget* hit = top->childAt(inWindow);
            return widget->isVisible() && (hit == widget || widget->isAncestorOf(hit));
        })) << widget->objectName().toStdString();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, inWindow);
    }
    static void typeInto(QWidget* window, const QString& text)
    {
        test::typeAsAPerson(window->windowHandle(), text);
    }
    template <class T> static T* shownWindow()
    {
        T* found = nullptr;
        test::waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<T*>(top); dialog && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        });
        return found;
    }

    // The program ends here (closed, or crashed) and starts again over the same database and
    // preferences; it opens on the home screen of the store it was in.
    void startAgain()
    {
        window.reset();
        graph.rebuild(backend.baseUrl(), true, true);
        showApp();
        ASSERT_TRUE(reaches(QStringLiteral("/home")));
    }
    static qint64 keptInDoubt()
    {
        return test::await(
            locator.get<LocalDatabaseClient>().collection("writes_in_doubt").count());
    }
    // Types the amount into the later-payment form shown and submits it.
    void submitPayment(ConfirmDialog* form, const QString& amount)
    {
        auto* primary = form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
        primary->selectAll();
        QTest::keyClicks(primary, amount);
        test::clickThrough(form->confirmButton());
    }
    // The look-ups of the order by its number that the back end received.
    std::size_t looksFor(const std::string& number) const
    {
        std::size_t count = 0;
        for (const auto& request : orderRequests())
            count += request.rawQuery.find(number) != std::string::npos ? 1 : 0;
        return count;
    }

    qint64 customer = 0;
};

// The sale as the till rings it: one iced tea of $2.60 with 10% VAT, $5 given. The receipt gives
// the change, the order list shows the sale paid, and its number follows the store's series.
TEST_F(OrderScreensTest, ASalePaidWithChangeIsListedPaidWithTheChangeOnItsReceipt)
{
    backend.setStoreField(storeId, "tax_type", "added");
    addOrder(Json {{"total", 4.0}, {"subtotal", 4.0}, {"received_amount", 4.0},
        {"order_number", "M01040"}, {"created_at", "2026-03-01 09:00:00"}});
    backend.add(storeId, "products",
        Json {{"name", "Iced Tea"}, {"uuid", "iced-tea"}, {"price", 2.6}, {"status", 1},
            {"type", 1}, {"updated_at", "2026-01-01 10:00:00"}});
    signIn();
    tap(find<QWidget>("homeTile_sale"));
    ASSERT_TRUE(reaches(Routes::pos));
    auto* grid = find<ProductGrid>("productGrid");
    ASSERT_TRUE(test::waitUntil(
        [&] { return grid->gridModel()->rowCount() == 1 && !grid->tileRect(0).isEmpty(); }));
    tap(grid->viewport(), grid->tileRect(0).center());
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().size() == 1u; }));
    EXPECT_DOUBLE_EQ(sale().newOrder()->total.value_or(0), 2.86);

    tap(find<QWidget>("payOrder"));
    auto* payment = shownWindow<PaymentDialog>();
    ASSERT_TRUE(payment);
    auto* primary = payment->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    ASSERT_TRUE(primary);
    tap(primary);
    QTest::keyClick(payment->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    typeInto(payment, QStringLiteral("5"));
    ASSERT_EQ(primary->text(), QStringLiteral("5"));
    tap(payment->confirmButton());

    auto* receipt = shownWindow<ReceiptDialog>();
    ASSERT_TRUE(receipt);
    auto* paper = receipt->findChild<PrintableView*>();
    ASSERT_TRUE(paper);
    const std::vector<PrintBlock>& blocks = paper->blockLayout().blocks();
    EXPECT_EQ(test::textsOf(blocks, "change"),
        (std::vector<QStringList> {{translate("money_change"), QStringLiteral("$2.14")}}));
    const std::shared_ptr<Order> sold = sale().insertOrderResponse();
    ASSERT_TRUE(sold);
    EXPECT_EQ(sold->orderNumber, QStringLiteral("M01041")) << "the store's series goes on";
    EXPECT_EQ(sold->status, OrderStatus::completed);
    EXPECT_DOUBLE_EQ(sold->receivedAmount.value_or(0), 5.0);
    // The sale screen deletes the receipt once it has closed.
    QPointer<ReceiptDialog> closing(receipt);
    QTest::keyClick(receipt->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !closing || !closing->isVisible(); }));

    ASSERT_TRUE(navigator()->pop());
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    backend.clearRequests();
    tap(find<QWidget>("homeTile_order_list"));
    ASSERT_TRUE(reaches(Routes::orderList));
    waitForLoads(1);
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(cell(0, "order_number"), QStringLiteral("M01041"));
    EXPECT_EQ(cell(0, "total"), QStringLiteral("$2.86"));
    EXPECT_EQ(cell(0, "received_amount"), QStringLiteral("$5"));
    auto* model = table()->model();
    const QModelIndex cash = model->index(
        0, qobject_cast<RecordModelBase*>(model)->columnOf(QStringLiteral("received_amount")));
    EXPECT_EQ(cash.data(Qt::ForegroundRole).value<QColor>(), roleColor(ColorRole::infoText))
        << "paid, not red";
    EXPECT_EQ(find<QLabel>("ordersTotals")->text(),
        translate("orders_total") + QStringLiteral(": $6.86 - ") + translate("unpaid")
            + QStringLiteral(": $0"));
}

TEST_F(OrderScreensTest, TitleTotalsAndPagesAppendedToTheTable)
{
    for (int i = 0; i < 25; ++i) {
        Json order {{"total", 10.0}, {"subtotal", 10.0}, {"received_amount", i % 5 ? 10.0 : 4.0},
            {"order_number", "N" + std::to_string(1000 + i)}};
        if (i == 24)
            order["customer_id"] = customer, order["customer"] = Json {{"name", "Chan Sophea"}};
        addOrder(order);
    }
    signIn();
    openFromHome();

    EXPECT_EQ(rows(), 20);
    EXPECT_EQ(appBarTitle(), translate("order_list") + QStringLiteral(" (20/25)"));
    EXPECT_EQ(find<QLabel>("ordersTotals")->text(),
        translate("orders_total") + QStringLiteral(": $250 - ") + translate("unpaid")
            + QStringLiteral(": $30"));
    EXPECT_EQ(cell(0, "name"), QStringLiteral("Chan Sophea")) << "newest first";
    EXPECT_EQ(cell(1, "name"), QStringLiteral("-"));
    EXPECT_EQ(cell(0, "received_amount"), QStringLiteral("$10"));
    EXPECT_EQ(cell(4, "received_amount"), QStringLiteral("$4"));
    EXPECT_EQ(cell(0, "tax_amount"), QStringLiteral("$0"));
    EXPECT_FALSE(table()->isColumnHidden(
        qobject_cast<RecordModelBase*>(table()->model())->columnOf(QStringLiteral("tax_amount"))))
        << "the store has a tax name and rate";
    EXPECT_FALSE(find<QToolButton>("syncButton")->isVisible()) << "everything is on the back end";

    // The next page goes in below the rows shown; they are not rebuilt.
    const auto first = orders().ordersResponse()->data->front();
    QSignalSpy reset(table()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(table()->model(), &QAbstractItemModel::rowsInserted);
    QPushButton* more = find<QPushButton>("loadMoreButton");
    ASSERT_TRUE(more->isVisible());
    test::clickThrough(more);
    ASSERT_TRUE(test::waitUntil([&] { return rows() == 25; }));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(orders().ordersResponse()->data->front(), first);
    EXPECT_EQ(value(queryOf(orderRequests().back()), "page"), QStringLiteral("2"));
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(appBarTitle(), translate("order_list") + QStringLiteral(" (25/25)"));
}

TEST_F(OrderScreensTest, ThousandsShowGroupedInTheTitle)
{
    for (int i = 0; i < 5678; ++i)
        backend.add(storeId, "orders", Json {{"status", "A"}, {"total", 1.0}});
    signIn();
    // A report opens the list with its own query, here pages of 1,234.
    GetOrdersParams params;
    params.itemsPerPage = 1234;
    orders().setGetOrdersParams(params);
    backend.clearRequests();
    navigator()->push(Routes::orderList);
    waitForLoads(1);
    EXPECT_EQ(rows(), 1234);
    EXPECT_EQ(appBarTitle(), translate("order_list") + QStringLiteral(" (1,234/5,678)"));
}

TEST_F(OrderScreensTest, AReportsQueryGoesFirstResetKeepsItAndClosingForgetsIt)
{
    addOrder(
        Json {{"total", 8.0}, {"customer_id", customer}, {"created_at", "2026-02-10 09:00:00"}});
    signIn();
    GetOrdersParams report;
    report.page = 1;
    report.itemsPerPage = 20;
    report.customerId = customer;
    report.unpaid = true;
    report.startDate = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
    report.endDate = QDateTime(QDate(2026, 2, 28), QTime(0, 0));
    orders().setGetOrdersParams(report);
    backend.clearRequests();
    navigator()->push(Routes::orderList);
    waitForLoads(1);

    QUrlQuery first = queryOf(orderRequests().front());
    EXPECT_EQ(value(first, "page"), QStringLiteral("1"));
    EXPECT_EQ(value(first, "status"), QStringLiteral("A"));
    EXPECT_EQ(value(first, "customer_id"), QString::number(customer));
    EXPECT_EQ(value(first, "unpaid"), QStringLiteral("true"));
    EXPECT_EQ(value(first, "start_date"), QStringLiteral("2026-02-01"));
    EXPECT_EQ(value(first, "end_date"), QStringLiteral("2026-02-28"));

    // The filter starts empty whatever the report asked; its reset clears only search and dates.
    click("filterButton");
    ConfirmDialog* filter = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (filter = dialogNamed<ConfirmDialog>("orderFilterDialog")) != nullptr; }));
    auto* search = filter->findChild<QLineEdit*>(QStringLiteral("filterSearchField"));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(
        filter->findChild<QPushButton*>(QStringLiteral("filterFromButton"))->text().isEmpty());
    QTest::keyClicks(search, QStringLiteral("A&B 7"));
    EXPECT_EQ(orders().getOrdersParams().search, QStringLiteral("A&B 7"));
    backend.clearRequests();
    test::clickThrough(filter->findChild<QPushButton*>(QStringLiteral("resetFilterButton")));
    waitForLoads(1);
    QUrlQuery afterReset = queryOf(orderRequests().front());
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(value(afterReset, "customer_id"), QString::number(customer));
    EXPECT_EQ(value(afterReset, "unpaid"), QStringLiteral("true"));
    EXPECT_TRUE(value(afterReset, "start_date").isEmpty());
    EXPECT_TRUE(value(afterReset, "end_date").isEmpty());
    EXPECT_TRUE(value(afterReset, "search").isEmpty());

    // A search text travels encoded; the dialog's "search" loads page 1 and closes.
    QTest::keyClicks(search, QStringLiteral("A&B 7"));
    backend.clearRequests();
    test::clickThrough(filter->confirmButton());
    waitForLoads(1);
    EXPECT_NE(orderRequests().front().rawQuery.find("search=A%26B+7"), std::string::npos)
        << orderRequests().front().rawQuery;
    ASSERT_TRUE(test::waitUntil([&] { return !dialogNamed<ConfirmDialog>("orderFilterDialog"); }));

    // A click on the list behind the dialog closes it and presses nothing there.
    click("filterButton");
    ASSERT_TRUE(test::waitUntil([&] { return dialogNamed<ConfirmDialog>("orderFilterDialog"); }));
    backend.clearRequests();
    test::clickThrough(find<QWidget>("noRecordLabel"));
    ASSERT_TRUE(test::waitUntil([&] { return !dialogNamed<ConfirmDialog>("orderFilterDialog"); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(orderRequests().empty());
    EXPECT_EQ(navigator()->currentRoute(), Routes::orderList) << "the list behind was not pressed";

    // Closed and opened again from the home grid: page 1 of 20, status "A", nothing else.
    test::clickThrough(appBarOf()->backButton());
    ASSERT_TRUE(reaches(QStringLiteral("/home")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    openFromHome();
    const QUrlQuery fresh = queryOf(orderRequests().front());
    EXPECT_EQ(value(fresh, "page"), QStringLiteral("1"));
    EXPECT_EQ(value(fresh, "items_per_page"), QStringLiteral("20"));
    EXPECT_EQ(value(fresh, "status"), QStringLiteral("A"));
    for (const char* key : {"customer_id", "unpaid", "start_date", "end_date", "search"})
        EXPECT_TRUE(value(fresh, key).isEmpty()) << key;
}

// A day chosen on the filter's calendar by hand (a press on today, the key to the day before,
// Enter) shows on its button and is the "start_date" the search sends; a calendar closed with
// Escape changes nothing.
TEST_F(OrderScreensTest, ADayChosenOnTheFilterCalendarIsTheStartDateTheSearchSends)
{
    signIn();
    openFromHome();
    click("filterButton");
    ConfirmDialog* filter = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (filter = dialogNamed<ConfirmDialog>("orderFilterDialog")) != nullptr; }));
    const auto calendarShown = [&] {
        auto* picker = dialogNamed<ConfirmDialog>("datePickerDialog");
        return picker ? picker->findChild<QCalendarWidget*>(QStringLiteral("datePicker")) : nullptr;
    };

    auto* to = filter->findChild<QPushButton*>(QStringLiteral("filterToButton"));
    test::clickThrough(to);
    ASSERT_TRUE(test::waitUntil([&] { return calendarShown() != nullptr; }));
    test::keyThrough(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return calendarShown() == nullptr; }));
    EXPECT_TRUE(to->text().isEmpty());
    EXPECT_FALSE(orders().getOrdersParams().endDate.has_value());

    auto* from = filter->findChild<QPushButton*>(QStringLiteral("filterFromButton"));
    test::clickThrough(from);
    QCalendarWidget* calendar = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (calendar = calendarShown()) != nullptr; }));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(calendar->selectedDate(), today);
    EXPECT_EQ(calendar->minimumDate(), QDate(2023, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), today);
    // The calendar opens whole over the small filter dialog: every week shows, nothing scrolls.
    auto* body = calendar->window()->findChild<QAbstractScrollArea*>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->verticalScrollBar()->isVisible());
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    const QModelIndexList selected = days->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    test::clickThrough(days->viewport(), days->visualRect(selected.front()).center());
    test::keyThrough(Qt::Key_Left);
    test::keyThrough(Qt::Key_Return);
    const QString dayBefore = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(test::waitUntil([&] { return from->text() == dayBefore; }))
        << from->text().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return calendarShown() == nullptr; }));

    backend.clearRequests();
    test::clickThrough(filter->confirmButton());
    waitForLoads(1);
    const QUrlQuery sent = queryOf(orderRequests().front());
    EXPECT_EQ(value(sent, "start_date"), dayBefore);
    EXPECT_TRUE(value(sent, "end_date").isEmpty());
}

TEST_F(OrderScreensTest, AScanSearchesAndABusyStoreLoadsNothingAtOpening)
{
    addOrder(Json {{"total", 3.0}, {"order_number", "M01001"}});
    signIn();
    // The sale screen's products are still on their way: the list asks for nothing.
    const int gate = backend.closeGate("GET", "/api/products");
    detach(productStore().getSaleProducts());
    ASSERT_TRUE(test::waitUntil([&] { return productStore().loadingSaleProducts(); }));
    backend.clearRequests();
    navigator()->push(Routes::orderList);
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    test::processPending();
    EXPECT_TRUE(orderRequests().empty());
    backend.openGate(gate);
    ASSERT_TRUE(test::waitUntil([&] { return !productStore().loadingSaleProducts(); }));

    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    for (const QChar c : QStringLiteral("M01001"))
        QTest::keyClick(screen(), c.toLatin1());
    QTest::keyClick(screen(), Qt::Key_Return);
    waitForLoads(1);
    EXPECT_EQ(value(queryOf(orderRequests().back()), "search"), QStringLiteral("M01001"));
    EXPECT_EQ(orders().getOrdersParams().search, QStringLiteral("M01001"));
    EXPECT_EQ(rows(), 1);
}

TEST_F(OrderScreensTest, UnsentOrdersAreTintedAndTheSyncButtonSendsThemOnce)
{
    signIn();
    const std::vector<QString> unsent
        = test::storeUnsentOrders(locator.get<OrderDataSource>(), 1, storeId);
    addOrder(Json {{"total", 6.0}, {"order_number", "M01002"}});
    // The upload at opening is refused, so the order is still only here.
    backend.refuseUploads({unsent[0].toStdString()});
    openFromHome();
    ASSERT_EQ(rows(), 2);
    auto* model = table()->model();
    // Unsent orders come first; a refused one says why, in the back end's words.
    const QString refused
        = translate("sync_refused") + QStringLiteral(": The payment amount field is required.");
    EXPECT_EQ(cell(0, "order_number"), refused);
    EXPECT_EQ(cell(1, "order_number"), QStringLiteral("M01002"));
    EXPECT_TRUE(model->index(0, 1).data(Qt::BackgroundRole).isValid()) << "no number: tinted";
    EXPECT_FALSE(model->index(1, 1).data(Qt::BackgroundRole).isValid());
    QToolButton* sync = find<QToolButton>("syncButton");
    EXPECT_TRUE(sync->isVisible());
    // It opens like any other order.
    openRow(0);
    EXPECT_EQ(orders().order()->uuid, unsent[0]);
    ASSERT_TRUE(navigator()->pop());
    ASSERT_TRUE(reaches(Routes::orderList));

    // The narrow list says why.
    window->resize(800, 700);
    ASSERT_TRUE(test::waitUntil([&] { return table()->narrow(); }));
    EXPECT_TRUE(cell(0, "state").endsWith(refused)) << cell(0, "state").toStdString();
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFFFFCDD2));

    backend.refuseUploads({});
    const auto before = test::postedOrderUuids(backend)[unsent[0].toStdString()];
    test::clickThrough(sync);
    test::clickThrough(sync);
    ASSERT_TRUE(test::waitUntil([&] { return !sync->isVisible() && rows() == 2; }));
    EXPECT_EQ(test::postedOrderUuids(backend)[unsent[0].toStdString()], before + 1);
    int stored = 0;
    for (const Json& order : backend.records(storeId, "orders"))
        stored += order.value("uuid", std::string()) == unsent[0].toStdString() ? 1 : 0;
    EXPECT_EQ(stored, 1);
}

TEST_F(OrderScreensTest, APaymentInTwoCurrenciesShowsOnTheRowWithoutAReload)
{
    addOrder(Json {
        {"total", 8.0}, {"subtotal", 8.0}, {"received_amount", 0.0}, {"order_number", "M01002"}});
    const qint64 id = addOrder(Json {{"total", 25.0}, {"subtotal", 25.0}, {"received_amount", 10.0},
        {"order_number", "M01003"},
        {"payments",
            Json::array({Json {{"id", 501}, {"amount", 10.0}, {"created_at", "2026-03-01 10:00:00"},
                {"user", Json {{"name", "Sokha Clerk"}}}, {"payment_method", nullptr}}})}});
    signIn();
    openFromHome();
    const auto unpaidStrip = [](const char* all, const char* unpaid) {
        return translate("orders_total") + QStringLiteral(": ") + QString::fromLatin1(all)
            + QStringLiteral(" - ") + translate("unpaid") + QStringLiteral(": ")
            + QString::fromLatin1(unpaid);
    };
    EXPECT_EQ(find<QLabel>("ordersTotals")->text(), unpaidStrip("$33", "$23"));
    const std::shared_ptr<Order> row = orders().ordersResponse()->data->front();
    openRow(0);
    EXPECT_EQ(orders().order(), row) << "the detail holds the list's own row";
    EXPECT_EQ(labelText("orderTotal"), QStringLiteral("$25"));
    EXPECT_TRUE(labelText("paymentDetails")
                    .endsWith(translate("payment_method") + QStringLiteral(": Cash")))
        << labelText("paymentDetails").toStdString();
    EXPECT_FALSE(hasRow("subtotalRow")) << "subtotal equals total";
    EXPECT_FALSE(hasRow("discountRow"));
    EXPECT_FALSE(hasRow("changeRow"));

    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    auto* primary = form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    auto* secondary = form->findChild<QLineEdit*>(QStringLiteral("secondaryAmount"));
    auto* change = form->findChild<QLabel*>(QStringLiteral("primaryChange"));
    EXPECT_EQ(primary->text(), QStringLiteral("15"));
    EXPECT_EQ(secondary->text(), QStringLiteral("61500"));
    EXPECT_TRUE(change->text().isEmpty());
    primary->selectAll();
    QTest::keyClicks(primary, QStringLiteral("20"));
    EXPECT_EQ(secondary->text(), QStringLiteral("82000"));
    EXPECT_EQ(change->text(), translate("money_change") + QStringLiteral(": $5"));
    secondary->selectAll();
    QTest::keyClicks(secondary, QStringLiteral("41000"));
    EXPECT_EQ(primary->text(), QStringLiteral("10"));
    EXPECT_TRUE(change->text().isEmpty());
    primary->selectAll();
    QTest::keyClicks(primary, QStringLiteral("20"));

    // One submit, however quickly the button is pressed: the form and the detail close at once.
    const std::size_t loads = orderRequests().size();
    test::clickThrough(form->confirmButton());
    ASSERT_TRUE(reaches(Routes::orderList));
    const std::string path = "/api/orders/" + std::to_string(id) + "/payments";
    ASSERT_TRUE(
        test::waitUntil([&] { return cell(0, "received_amount") == QStringLiteral("$30"); }));
    const auto posts = requestsTo("POST", path);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_DOUBLE_EQ(posts[0].json["amount"].get<double>(), 20.0);
    EXPECT_EQ(posts[0].json["order_id"], id);
    EXPECT_TRUE(posts[0].json["payment_method_id"].is_null()) << "CASH has no id";
    EXPECT_EQ(orderRequests().size(), loads) << "no reload";
    EXPECT_EQ(row->payments->size(), 2u);
    EXPECT_EQ(orders().order(), row);
    // The $15 owed is paid (over by $5, which is change, not credit): the other order's $8 is
    // all that stays unpaid.
    EXPECT_EQ(find<QLabel>("ordersTotals")->text(), unpaidStrip("$33", "$8"));
}

TEST_F(OrderScreensTest, ConditionalRowsAndTheMenuOfANonOwner)
{
    addOrder(Json {{"subtotal", 50.0}, {"discount_type", "percentage"}, {"discount_percentage", 10},
        {"discount", 5.0}, {"tax_name", "VAT"}, {"tax_rate", 10.0}, {"tax_amount", 4.5},
        {"total", 49.5}, {"received_amount", 60.0}, {"order_number", "M01004"},
        {"note", "Deliver after 5 pm"}});
    signIn(false);
    backend.clearRequests();
    navigator()->push(Routes::orderList);
    waitForLoads(1);
    openRow(0);
    EXPECT_EQ(labelText("subtotalRowValue"), QStringLiteral("$50"));
    EXPECT_TRUE(screen()
                    ->findChild<QWidget*>(QStringLiteral("discountRow"))
                    ->findChildren<QLabel*>()
                    .first()
                    ->text()
                    .endsWith(QStringLiteral("(10%)")));
    EXPECT_EQ(labelText("discountRowValue"), QStringLiteral("$5"));
    EXPECT_EQ(labelText("taxRowValue"), QStringLiteral("$4.5"));
    EXPECT_EQ(labelText("changeRowValue"), QStringLiteral("$10.5"));
    EXPECT_EQ(labelText("customerName"), translate("walk_in"));
    EXPECT_EQ(labelText("orderNote"), translate("note") + QStringLiteral(": Deliver after 5 pm"));
    EXPECT_FALSE(hasRow("addPaymentButton")) << "fully paid";
    EXPECT_EQ(menuActions(), QStringList {QStringLiteral("showReceiptAction")});
}

// The tax line stands wherever the order carries a tax amount, at a rate of 0 too, so the
// lines add up to the total as on the receipt.
TEST_F(OrderScreensTest, TheTaxLineShowsWheneverThereIsATaxAmount)
{
    struct Case {
        const char* number;
        Json rate;
        double amount;
        const char* label; // nullptr: no tax line
    };
    const std::vector<Case> cases {
        {"M01050", 10.0, 0.45, "VAT(10%)"},
        {"M01051", 0.0, 0.45, "VAT(0%)"},
        {"M01052", nullptr, 0.45, "VAT(0%)"},
        {"M01053", 0.0, 0.0, nullptr},
    };
    for (const Case& c : cases)
        addOrder(Json {{"subtotal", 4.5}, {"tax_name", "VAT"}, {"tax_rate", c.rate},
            {"tax_amount", c.amount}, {"total", 4.5 + c.amount}, {"received_amount", 5.0},
            {"order_number", c.number}});
    signIn();
    openFromHome();
    for (int row = 0; row < rows(); ++row) {
        openRow(row);
        const QString number = labelText("invoiceNumberRowValue");
        const auto c = std::find_if(cases.begin(), cases.end(),
            [&](const Case& one) { return number == QLatin1String(one.number); });
        ASSERT_NE(c, cases.end()) << number.toStdString();
        SCOPED_TRACE(c->number);
        ASSERT_EQ(hasRow("taxRow"), c->label != nullptr);
        if (c->label) {
            auto* label
                = screen()->findChild<QWidget*>(QStringLiteral("taxRow"))->findChild<QLabel*>();
            EXPECT_EQ(label->text(), QString::fromLatin1(c->label));
            EXPECT_EQ(labelText("taxRowValue"), QStringLiteral("$0.45"));
        }
        ASSERT_TRUE(navigator()->pop());
        ASSERT_TRUE(reaches(Routes::orderList));
    }
}

// Print on the order's receipt shows the busy indicator while the receipt goes to the printer.
TEST_F(OrderScreensTest, PrintingTheReceiptShowsTheBusyIndicator)
{
    addOrder(Json {{"total", 12.0}, {"received_amount", 12.0}, {"order_number", "M01055"},
        {"items", Json::array({Json {{"name", "Bread"}, {"price", 6.0}, {"quantity", 2.0}}})}});
    signIn();
    LoadingOverlay* overlay = installLoadingOverlay(*window);
    openFromHome();
    openRow(0);
    menuAction("showReceiptAction")->trigger();
    QPushButton* print = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        ConfirmDialog* dialog = dialogNamed<ConfirmDialog>("receiptDialog");
        print = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("printReceiptButton"))
                       : nullptr;
        return print != nullptr;
    }));
    ASSERT_FALSE(overlay->isVisible());
    test::clickThrough(print);
    EXPECT_TRUE(test::waitUntil([&] { return overlay->isVisible(); }));
    EXPECT_TRUE(test::waitUntil([&] { return overlay->pending() == 0; }))
        << "it goes after a few seconds";
    dialogNamed<ConfirmDialog>("receiptDialog")->reject();

    // The sale's receipt the same.
    int printed = 0;
    QPointer<ReceiptDialog> receipt = new ReceiptDialog(
        nullptr, *orders().order(), nullptr, QStringLiteral("en"), [&printed] { ++printed; },
        window.get());
    detach(receipt->ask());
    ASSERT_TRUE(test::waitUntil([&] { return receipt->isVisible(); }));
    test::clickThrough(receipt->confirmButton());
    EXPECT_TRUE(test::waitUntil([&] { return overlay->isVisible(); }));
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(receipt->isVisible()) << "print keeps the receipt open";
    receipt->reject();
}

TEST_F(OrderScreensTest, AnOwnerReopensACopyOfTheOrderOnTheSaleScreen)
{
    addOrder(Json {{"total", 12.0}, {"received_amount", 12.0}, {"order_number", "M01005"},
        {"uuid", "b7c1e2d0-0000-4000-8000-000000000005"},
        {"items", Json::array({Json {{"name", "Bread"}, {"price", 6.0}, {"quantity", 2.0}}})}});
    signIn();
    openFromHome();
    const std::shared_ptr<Order> row = orders().ordersResponse()->data->front();
    openRow(0);
    EXPECT_EQ(menuActions(),
        (QStringList {QStringLiteral("showReceiptAction"), QStringLiteral("editAction")}));
    menuAction("editAction")->trigger();
    ASSERT_TRUE(reaches(Routes::pos));
    // A copy: the listed order changes only when the sale is stored.
    EXPECT_NE(sale().newOrder(), row);
    EXPECT_EQ(sale().newOrder()->uuid, row->uuid);
    EXPECT_EQ(sale().items().size(), 1u);
    ASSERT_TRUE(navigator()->pop());
    EXPECT_EQ(navigator()->currentRoute(), Routes::orderDetail);
}

// The order detail shares the receipt as the sale screen does: 400 px wide, into the documents
// folder (made when missing), and says so when the picture cannot be written.
TEST_F(OrderScreensTest, TheReceiptIsSharedAsOnTheSaleScreen)
{
    addOrder(Json {{"total", 12.0}, {"received_amount", 12.0}, {"order_number", "M01006"},
        {"items", Json::array({Json {{"name", "Bread"}, {"price", 6.0}, {"quantity", 2.0}}})}});
    QTemporaryDir root;
    QStringList opened;
    // Gone before `opened`, whatever ends the test.
    const struct Uninstall {
        ~Uninstall() { DocumentServices::install(nullptr); }
    } uninstall;
    const QString documents = root.filePath(QStringLiteral("not-made-yet"));
    DocumentServices::install(std::make_unique<test::RecordedDocuments>(documents, opened));
    signIn();
    openFromHome();
    openRow(0);
    auto shareTheReceipt = [&] {
        menuAction("showReceiptAction")->trigger();
        QPushButton* share = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            ConfirmDialog* dialog = dialogNamed<ConfirmDialog>("receiptDialog");
            share = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("shareReceiptButton"))
                           : nullptr;
            return share != nullptr;
        }));
        if (share)
            test::clickThrough(share);
        if (ConfirmDialog* dialog = dialogNamed<ConfirmDialog>("receiptDialog"))
            dialog->reject();
    };

    shareTheReceipt();
    ASSERT_TRUE(test::waitUntil([&] { return opened.size() == 1; }));
    const QFileInfo shared(opened.front());
    EXPECT_EQ(shared.absolutePath(), QDir(documents).absolutePath());
    EXPECT_TRUE(shared.fileName().startsWith(QStringLiteral("order-")));
    EXPECT_EQ(QImage(shared.filePath()).width(), 400);

    // A file where the folder should be: nothing can be written there.
    const QString blocked = root.filePath(QStringLiteral("blocked"));
    QFile(blocked).open(QIODevice::WriteOnly);
    DocumentServices::install(std::make_unique<test::RecordedDocuments>(blocked, opened));
    shareTheReceipt();
    EXPECT_TRUE(showsBanner(translate("receipt_not_shared"))) << bannerText().toStdString();
    EXPECT_EQ(opened.size(), 1);
}

// At 1024 x 768 a receipt of a few lines is shown whole, with no scroll bar beside it.
TEST_F(OrderScreensTest, TheReceiptShowsWholeWhereTheWindowHasRoom)
{
    Json items = Json::array();
    for (const char* name : {"Bread", "Milk", "Rice", "Tea", "Soap", "Eggs", "Salt", "Oil", "Fish"})
        items.push_back(Json {{"name", name}, {"price", 2.0}, {"quantity", 1.0}});
    addOrder(Json {{"total", 12.0}, {"received_amount", 12.0}, {"order_number", "M01008"},
        {"items", std::move(items)}});
    signIn();
    openFromHome();
    openRow(0);
    window->resize(1024, 768);
    test::processPending();
    menuAction("showReceiptAction")->trigger();
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = dialogNamed<ConfirmDialog>("receiptDialog");
        return dialog && dialog->isVisible();
    }));
    test::processPending();
    EXPECT_TRUE(test::whollyShown(dialog->findChild<QWidget*>(QStringLiteral("receiptView"))));
    for (const QScrollArea* area : dialog->findChildren<QScrollArea*>())
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << area->objectName().toStdString();
    EXPECT_TRUE(window->geometry().contains(dialog->geometry()));
    dialog->reject();
}

// At 1280 x 720 a receipt taller than the window scrolls, and its Share and Print stay in view
// beside Close, where a tap reaches them without scrolling.
TEST_F(OrderScreensTest, ALongReceiptKeepsShareAndPrintInView)
{
    Json items = Json::array();
    for (int line = 0; line < 30; ++line)
        items.push_back(
            Json {{"name", "Item " + std::to_string(line)}, {"price", 1.0}, {"quantity", 1.0}});
    addOrder(Json {{"total", 30.0}, {"received_amount", 30.0}, {"order_number", "M01009"},
        {"items", std::move(items)}});
    signIn();
    openFromHome();
    openRow(0);
    window->resize(1280, 720);
    test::processPending();
    menuAction("showReceiptAction")->trigger();
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = dialogNamed<ConfirmDialog>("receiptDialog");
        return dialog && dialog->isVisible();
    }));
    test::processPending();
    EXPECT_FALSE(test::whollyShown(dialog->findChild<QWidget*>(QStringLiteral("receiptView"))))
        << "the receipt is taller than the window";
    for (const char* name : {"shareReceiptButton", "printReceiptButton"}) {
        auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(test::whollyShown(button)) << name;
    }
    dialog->reject();
}

// The receipt of the order detail closes on a press beside it.
TEST_F(OrderScreensTest, TheReceiptClosesOnAPressBesideIt)
{
    addOrder(Json {{"total", 12.0}, {"received_amount", 12.0}, {"order_number", "M01007"},
        {"items", Json::array({Json {{"name", "Bread"}, {"price", 6.0}, {"quantity", 2.0}}})}});
    signIn();
    openFromHome();
    openRow(0);
    menuAction("showReceiptAction")->trigger();
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = dialogNamed<ConfirmDialog>("receiptDialog");
        return dialog && dialog->isVisible();
    }));
    QPointer<ConfirmDialog> receipt(dialog);
    test::clickThrough(window->centralWidget(), QPoint(5, window->height() - 5));
    EXPECT_TRUE(test::waitUntil([&] { return !receipt || !receipt->isVisible(); }));
}

// The back end records a later payment but its answer is lost: the list and the detail show the
// back end's copy of the order before another payment can be taken, so the payment is recorded
// once, and it carries a uuid of its own.
TEST_F(OrderScreensTest, APaymentWhoseAnswerIsLostIsRecordedOnce)
{
    const qint64 id = addOrder(Json {{"total", 25.0}, {"subtotal", 25.0}, {"received_amount", 10.0},
        {"order_number", "M01006"},
        {"payments", Json::array({Json {{"id", 601}, {"amount", 10.0}}})}});
    test::ResettingProxy proxy(backend.port());
    signIn(true, &proxy);
    openFromHome();
    openRow(0);
    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    const std::string path = "/api/orders/" + std::to_string(id) + "/payments";
    proxy.loseAnswers(1, "POST", path);
    test::clickThrough(form->confirmButton());
    ASSERT_TRUE(reaches(Routes::orderList));

    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("POST", path).empty(); }));
    const Json sent = requestsTo("POST", path).front().json;
    ASSERT_TRUE(sent["uuid"].is_string()) << sent.dump();
    EXPECT_FALSE(sent["uuid"].get<std::string>().empty());
    // The connection broke before the answer came: said so, not that it never came.
    ASSERT_TRUE(test::waitUntil([&] { return showsBanner(translate("payment_connection_broke")); }))
        << bannerText().toStdString();
    Order paid;
    paid.id = id;
    ASSERT_TRUE(test::waitUntil([&] {
        return !orders().checkingPayment(paid) && rows() == 1
            && cell(0, "received_amount") == QStringLiteral("$25");
    })) << cell(0, "received_amount").toStdString();

    // The cashier opens the order again to take the payment a second time: it is settled.
    openRow(0);
    EXPECT_EQ(labelText("receivedRowValue"), QStringLiteral("$25"));
    if (auto* again = screen()->findChild<QPushButton*>(QStringLiteral("addPaymentButton"))) {
        test::clickThrough(again);
        if (test::waitUntil([&] { return dialogNamed<ConfirmDialog>("addPaymentDialog"); }))
            test::clickThrough(dialogNamed<ConfirmDialog>("addPaymentDialog")->confirmButton());
        test::waitUntil([&] { return requestsTo("POST", path).size() > 1; });
    }
    EXPECT_EQ(requestsTo("POST", path).size(), 1u);
    const Json stored = backend.records(storeId, "orders").front();
    EXPECT_EQ(stored["payments"].size(), 2u);
    EXPECT_DOUBLE_EQ(stored["received_amount"].get<double>(), 25.0);
}

// A later payment whose answer is lost is found on the back end's copy of the order: the row
// that copy replaces and the list's "unpaid" total under it move together.
TEST_F(OrderScreensTest, TheUnpaidTotalFollowsAPaymentFoundAfterItsAnswerWasLost)
{
    addOrder(Json {
        {"total", 8.0}, {"subtotal", 8.0}, {"received_amount", 0.0}, {"order_number", "M01009"}});
    const qint64 id = addOrder(Json {{"total", 25.0}, {"subtotal", 25.0}, {"received_amount", 10.0},
        {"order_number", "M01010"},
        {"payments", Json::array({Json {{"id", 602}, {"amount", 10.0}}})}});
    test::ResettingProxy proxy(backend.port());
    signIn(true, &proxy);
    openFromHome();
    const auto strip = [](const char* all, const char* unpaid) {
        return translate("orders_total") + QStringLiteral(": ") + QString::fromLatin1(all)
            + QStringLiteral(" - ") + translate("unpaid") + QStringLiteral(": ")
            + QString::fromLatin1(unpaid);
    };
    ASSERT_EQ(find<QLabel>("ordersTotals")->text(), strip("$33", "$23"));
    const int row = cell(0, "received_amount") == QStringLiteral("$10") ? 0 : 1;
    openRow(row);
    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    const std::string path = "/api/orders/" + std::to_string(id) + "/payments";
    proxy.loseAnswers(1, "POST", path);
    test::clickThrough(form->confirmButton());
    ASSERT_TRUE(reaches(Routes::orderList));

    Order paid;
    paid.id = id;
    ASSERT_TRUE(test::waitUntil([&] {
        return !orders().checkingPayment(paid)
            && cell(row, "received_amount") == QStringLiteral("$25");
    })) << cell(row, "received_amount").toStdString();
    EXPECT_EQ(find<QLabel>("ordersTotals")->text(), strip("$33", "$8"));
}

// While a later payment's answer is awaited the order takes no other: opened again, its detail
// says the payment is being checked and its "add_payment" does nothing; the answer shows the
// payment and the button works again.
TEST_F(OrderScreensTest, NoSecondPaymentIsTakenWhileTheFirstIsAwaited)
{
    const qint64 id = addOrder(Json {{"total", 25.0}, {"subtotal", 25.0}, {"received_amount", 10.0},
        {"order_number", "M01008"}});
    signIn();
    openFromHome();
    openRow(0);
    const int held = backend.closeGate("POST", "/payments");
    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    auto* primary = form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    primary->selectAll();
    QTest::keyClicks(primary, QStringLiteral("5"));
    test::clickThrough(form->confirmButton());
    ASSERT_TRUE(reaches(Routes::orderList));
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(held) == 1; }));

    openRow(0);
    EXPECT_EQ(labelText("receivedRowValue"), QStringLiteral("$10"));
    EXPECT_EQ(labelText("checkingPaymentLabel"), translate("checking_payment"));
    auto* pay = screen()->findChild<QPushButton*>(QStringLiteral("addPaymentButton"));
    ASSERT_TRUE(pay);
    EXPECT_FALSE(pay->isEnabled());
    test::clickThrough(pay);
    test::processPending();
    EXPECT_EQ(dialogNamed<ConfirmDialog>("addPaymentDialog"), nullptr);

    backend.openGate(held);
    ASSERT_TRUE(
        test::waitUntil([&] { return labelText("receivedRowValue") == QStringLiteral("$15"); }));
    EXPECT_FALSE(hasRow("checkingPaymentLabel"));
    pay = screen()->findChild<QPushButton*>(QStringLiteral("addPaymentButton"));
    ASSERT_TRUE(pay);
    EXPECT_TRUE(pay->isEnabled());
    const std::string path = "/api/orders/" + std::to_string(id) + "/payments";
    EXPECT_EQ(requestsTo("POST", path).size(), 1u);
}

// What is owed and given back compare amounts at the cent, rounded half up as shown: 11.385
// shows as 11.39, so 11.38 paid on it leaves a cent owed and 11.39 settles it.
TEST_F(OrderScreensTest, PaymentAndChangeFollowTheAmountsAtTheCent)
{
    struct Case {
        const char* number;
        double total;
        double received;
        bool offersPayment;
        const char* change; // nullptr: no change row
    };
    const std::vector<Case> cases {
        {"M01011", 11.385, 11.39, false, nullptr},
        {"M01014", 11.385, 11.38, true, nullptr},
        {"M01012", 11.39, 11.38, true, nullptr},
        {"M01013", 11.38, 11.40, false, "$0.02"},
    };
    for (const Case& c : cases)
        addOrder(Json {{"total", c.total}, {"subtotal", c.total}, {"received_amount", c.received},
            {"order_number", c.number}});
    signIn();
    openFromHome();
    ASSERT_EQ(rows(), int(cases.size()));
    for (int row = 0; row < rows(); ++row) {
        openRow(row);
        const QString number = labelText("invoiceNumberRowValue");
        const auto c = std::find_if(cases.begin(), cases.end(),
            [&](const Case& one) { return number == QLatin1String(one.number); });
        ASSERT_NE(c, cases.end()) << number.toStdString();
        SCOPED_TRACE(c->number);
        EXPECT_EQ(hasRow("addPaymentButton"), c->offersPayment);
        EXPECT_EQ(hasRow("changeRow"), c->change != nullptr);
        if (c->change) {
            EXPECT_EQ(labelText("changeRowValue"), QString::fromLatin1(c->change));
        }
        ASSERT_TRUE(navigator()->pop());
        ASSERT_TRUE(reaches(Routes::orderList));
    }
}

// A payment taken with nothing chosen in the method list is the "CASH" the list shows marked,
// and goes out without a method, as the sale's does.
TEST_F(OrderScreensTest, APaymentWithNothingChosenGoesOutAsCashWithoutAMethod)
{
    const qint64 id
        = addOrder(Json {{"total", 25.0}, {"received_amount", 0.0}, {"order_number", "M01010"}});
    signIn();
    openFromHome();
    openRow(0);
    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    test::clickThrough(form->confirmButton());
    const std::string path = "/api/orders/" + std::to_string(id) + "/payments";
    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("POST", path).empty(); }));
    const Json sent = requestsTo("POST", path).front().json;
    EXPECT_TRUE(sent["payment_method_id"].is_null());
    EXPECT_TRUE(sent["payment_method"].is_null()) << sent.dump();
}

// "CASH" chosen in the form goes out as the method it is; an empty or zero amount is refused
// with a word under the form and sends nothing.
TEST_F(OrderScreensTest, CashIsSentAsAMethodAndAnAmountOfNothingIsRefusedAloud)
{
    const qint64 id
        = addOrder(Json {{"total", 25.0}, {"received_amount", 0.0}, {"order_number", "M01007"}});
    signIn();
    openFromHome();
    openRow(0);
    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    auto* primary = form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    auto* error = form->findChild<QLabel*>(QStringLiteral("paymentError"));
    const std::string path = "/api/orders/" + std::to_string(id) + "/payments";
    for (const auto& [typed, reason] : {std::pair {"", "payment_amount_required"},
             std::pair {"0", "payment_amount_required"}, std::pair {"1.2.3", "not_a_number"}}) {
        SCOPED_TRACE(typed);
        primary->selectAll();
        QTest::keyClick(primary, Qt::Key_Backspace);
        QTest::keyClicks(primary, QString::fromLatin1(typed));
        test::clickThrough(form->confirmButton());
        test::processPending();
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), translate(reason));
    }
    EXPECT_TRUE(requestsTo("POST", path).empty());
    // No more digits than the largest amount has.
    primary->selectAll();
    QTest::keyClicks(primary, QStringLiteral("1000000000000"));
    EXPECT_EQ(primary->text(), QStringLiteral("100000000000"));
    primary->selectAll();
    QTest::keyClicks(primary, QStringLiteral("5"));
    EXPECT_FALSE(error->isVisible()) << "typing clears the word";
    // The bank first, then back to "CASH".
    auto* cash = form->findChild<QRadioButton*>(QStringLiteral("method_0"));
    auto* bank = form->findChild<QRadioButton*>(QStringLiteral("method_1"));
    ASSERT_TRUE(cash && bank);
    EXPECT_TRUE(cash->isChecked()) << "nothing chosen shows as CASH";
    test::clickThrough(bank, QPoint(8, bank->height() / 2));
    ASSERT_TRUE(bank->isChecked());
    test::clickThrough(cash, QPoint(8, cash->height() / 2));
    ASSERT_TRUE(cash->isChecked());
    test::clickThrough(form->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("POST", path).empty(); }));
    const Json sent = requestsTo("POST", path).front().json;
    EXPECT_DOUBLE_EQ(sent["amount"].get<double>(), 5.0);
    EXPECT_TRUE(sent["payment_method_id"].is_null());
    EXPECT_EQ(sent["payment_method"], (Json {{"id", nullptr}, {"title", "CASH"}})) << sent.dump();
}

// On a short window the later-payment form scrolls: its refusal is scrolled into view, so
// Submit never looks dead.
TEST_F(OrderScreensTest, TheRefusalOfAnAmountIsScrolledIntoView)
{
    addOrder(Json {{"total", 25.0}, {"received_amount", 0.0}, {"order_number", "M01008"}});
    signIn();
    window->resize(1280, 420);
    openFromHome();
    openRow(0);
    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    auto* primary = form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    auto* error = form->findChild<QLabel*>(QStringLiteral("paymentError"));
    auto* body = form->findChild<QScrollArea*>(QStringLiteral("dialogBody"));
    ASSERT_TRUE(body->verticalScrollBar()->maximum() > 0) << "the body scrolls";
    primary->clear();
    tap(form->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return error->isVisible(); }));
    const QRect seen = body->viewport()->rect();
    EXPECT_TRUE(test::waitUntil([&] {
        const QRect shown(error->mapTo(body->viewport(), QPoint(0, 0)), error->size());
        return seen.contains(shown);
    })) << "the refusal lies out of sight";
}

// The narrow list takes the next page from "load_more" alone, once however often it is
// pressed; "no_record_found" waits for the first page; the last wide column is "actions".
TEST_F(OrderScreensTest, PagesComeOnceAndNothingIsSaidBeforeTheFirstPage)
{
    for (int i = 0; i < 45; ++i)
        addOrder(Json {{"total", 10.0}, {"order_number", "P" + std::to_string(1000 + i)}});
    signIn();
    const int gate = backend.closeGate("GET", "/api/orders");
    test::clickThrough(find<QWidget>("homeTile_order_list"));
    ASSERT_TRUE(reaches(Routes::orderList));
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    test::processPending();
    EXPECT_FALSE(find<QLabel>("noRecordLabel")->isVisible()) << "the first page is on its way";
    backend.openGate(gate);
    waitForLoads(1);
    EXPECT_EQ(rows(), 20);
    auto* header = table()->model();
    EXPECT_EQ(header->headerData(header->columnCount() - 3, Qt::Horizontal).toString(),
        translate("actions"));

    window->resize(800, 700);
    ASSERT_TRUE(test::waitUntil([&] { return table()->narrow(); }));
    table()->scrollToBottom();
    test::processPending();
    const int held = backend.closeGate("GET", "/api/orders");
    QPushButton* more = find<QPushButton>("loadMoreButton");
    test::clickThrough(more);
    test::clickThrough(more);
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(held) >= 1; }));
    table()->scrollToBottom();
    test::processPending();
    backend.openGate(held);
    ASSERT_TRUE(test::waitUntil([&] { return rows() == 40 && !orders().loadingOrders(); }));
    test::processPending();
    EXPECT_EQ(rows(), 40) << "page 2 went in once";
    std::set<QString> numbers;
    for (int row = 0; row < rows(); ++row)
        numbers.insert(cell(row, "order_number"));
    EXPECT_EQ(numbers.size(), 40u);
}

// Offline, with only the sales kept here listed, the totals strip adds them up.
TEST_F(OrderScreensTest, OfflineTotalsAddUpTheListedSales)
{
    signIn();
    for (const auto& [uuid, total, paid] :
        {std::tuple {"kept-1", 12.0, 5.0}, std::tuple {"kept-2", 8.0, 8.0}}) {
        Order order;
        order.uuid = QString::fromLatin1(uuid);
        order.storeId = storeId;
        order.status = OrderStatus::completed;
        order.total = total;
        order.receivedAmount = paid;
        order.createdAt = QStringLiteral("2026-03-01 10:00:00");
        order.payments.emplace();
        test::await(locator.get<OrderDataSource>().insert(order));
    }
    test::Failure down;
    down.kind = test::Failure::Kind::ServerError;
    down.pathContains = "/api/orders";
    backend.setFailure(down);
    test::clickThrough(find<QWidget>("homeTile_order_list"));
    ASSERT_TRUE(reaches(Routes::orderList));
    ASSERT_TRUE(test::waitUntil([&] { return rows() == 2 && !orders().loadingOrders(); }));
    test::processPending();
    EXPECT_EQ(find<QLabel>("ordersTotals")->text(),
        translate("orders_total") + QStringLiteral(": $20 - ") + translate("unpaid")
            + QStringLiteral(": $7"));
    backend.clearFailure();
}

// A later payment on a sale kept here is kept here too: the list's row and the order's detail
// show it once, and it counts once in what was received.
TEST_F(OrderScreensTest, ALaterPaymentOnASaleKeptHereShowsOnce)
{
    signIn();
    Order kept;
    kept.uuid = QStringLiteral("kept-pay");
    kept.storeId = storeId;
    kept.status = OrderStatus::completed;
    kept.total = 12.0;
    kept.receivedAmount = 5.0;
    kept.createdAt = QStringLiteral("2026-03-01 10:00:00");
    auto first = std::make_shared<Payment>();
    first->uuid = QStringLiteral("kept-pay-1");
    first->amount = 5.0;
    kept.payments = std::vector {first};
    test::await(locator.get<OrderDataSource>().insert(kept));
    test::Failure down;
    down.kind = test::Failure::Kind::ServerError;
    down.pathContains = "/api/orders";
    backend.setFailure(down);
    test::clickThrough(find<QWidget>("homeTile_order_list"));
    ASSERT_TRUE(reaches(Routes::orderList));
    ASSERT_TRUE(test::waitUntil([&] { return rows() == 1 && !orders().loadingOrders(); }));
    test::processPending();

    openRow(0);
    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(
        form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"))->text(), QStringLiteral("7"));
    test::clickThrough(form->confirmButton());
    ASSERT_TRUE(reaches(Routes::orderList));
    ASSERT_TRUE(test::waitUntil([&] {
        return cell(0, "received_amount") == QStringLiteral("$12");
    })) << cell(0, "received_amount").toStdString();

    openRow(0);
    EXPECT_EQ(labelText("receivedRowValue"), QStringLiteral("$12"));
    EXPECT_TRUE(hasRow("paymentRow_1"));
    EXPECT_FALSE(hasRow("paymentRow_2")) << "the payment is shown once";
    EXPECT_FALSE(hasRow("addPaymentButton")) << "settled";
    const auto stored = test::await(locator.get<OrderDataSource>().getByUUID(kept.uuid.value()));
    ASSERT_TRUE(stored && stored->payments);
    EXPECT_EQ(stored->payments->size(), 2u);
    EXPECT_DOUBLE_EQ(stored->receivedAmount.value_or(0), 12.0);
    backend.clearFailure();
}

// The program ends while a later payment's answer is awaited (the back end has not applied it
// yet): started again, the order says its payment is being checked and takes no other until the
// back end's copy shows it, so the payment is taken once.
TEST_F(OrderScreensTest, ALaterPaymentAwaitedWhenTheProgramEndsIsCheckedAfterTheStart)
{
    const qint64 id = addOrder(Json {
        {"total", 10.0}, {"subtotal", 10.0}, {"received_amount", 0.0}, {"order_number", "M01030"}});
    signIn();
    openFromHome();
    openRow(0);
    const int applied = backend.holdRequests("POST", "/payments");
    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    submitPayment(form, QStringLiteral("4"));
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(applied) == 1; }));
    EXPECT_EQ(keptInDoubt(), 1) << "on disk before it went out";

    // The first look after the start is held, so the test sets how long the next one waits.
    const int looked = backend.closeGate("GET", "M01030");
    startAgain();
    orders().setPaymentCheckDelays({std::chrono::milliseconds(20)});
    openFromHome();
    openRow(0);
    EXPECT_EQ(labelText("receivedRowValue"), QStringLiteral("$0"));
    EXPECT_EQ(labelText("checkingPaymentLabel"), translate("checking_payment"));
    auto* pay = screen()->findChild<QPushButton*>(QStringLiteral("addPaymentButton"));
    ASSERT_TRUE(pay);
    EXPECT_FALSE(pay->isEnabled());

    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(looked) == 1; }));
    backend.openGate(applied);
    backend.openGate(looked);
    // Each look-up goes to the store entered, none before it is known.
    ASSERT_TRUE(test::waitUntil([&] { return looksFor("M01030") >= 1; }));
    for (const auto& look : orderRequests()) {
        if (look.rawQuery.find("M01030") != std::string::npos) {
            EXPECT_EQ(look.header("X-Store-ID"), std::to_string(storeId)) << look.rawQuery;
        }
    }
    ASSERT_TRUE(
        test::waitUntil([&] { return labelText("receivedRowValue") == QStringLiteral("$4"); }));
    EXPECT_FALSE(hasRow("checkingPaymentLabel"));
    pay = screen()->findChild<QPushButton*>(QStringLiteral("addPaymentButton"));
    ASSERT_TRUE(pay);
    EXPECT_TRUE(pay->isEnabled());
    const Json stored = backend.records(storeId, "orders").front();
    EXPECT_EQ(stored["payments"].size(), 1u);
    EXPECT_DOUBLE_EQ(stored["received_amount"].get<double>(), 4.0);
    EXPECT_TRUE(test::waitUntil([&] { return keptInDoubt() == 0; }));
    EXPECT_EQ(requestsTo("POST", "/api/orders/" + std::to_string(id) + "/payments").size(), 1u);
}

// Edit, then Pay, while a later payment on the order is on its way: the sale screen takes no
// payment until that one is settled, then prefills what the back end's copy still owes.
TEST_F(OrderScreensTest, EditThenPayWaitsForThePaymentOnItsWay)
{
    addOrder(Json {{"total", 5.75}, {"subtotal", 5.75}, {"received_amount", 1.0},
        {"order_number", "M01031"}, {"uuid", "b7c1e2d0-0000-4000-8000-000000000031"},
        {"payments", Json::array({Json {{"id", 631}, {"amount", 1.0}}})},
        {"items", Json::array({Json {{"name", "Tea"}, {"price", 5.75}, {"quantity", 1.0}}})}});
    signIn();
    openFromHome();
    openRow(0);
    const int held = backend.closeGate("POST", "/payments");
    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    submitPayment(form, QStringLiteral("0.25"));
    ASSERT_TRUE(reaches(Routes::orderList));
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(held) == 1; }));

    openRow(0);
    menuAction("editAction")->trigger();
    ASSERT_TRUE(reaches(Routes::pos));
    tap(find<QWidget>("payOrder"));
    EXPECT_TRUE(showsBanner(translate("payment_in_flight"))) << bannerText().toStdString();
    test::processPending();
    EXPECT_EQ(dialogNamed<PaymentDialog>("paymentDialog"), nullptr);

    backend.openGate(held);
    ASSERT_TRUE(test::waitUntil([&] { return !orders().checkingPayment(*sale().newOrder()); }));
    tap(find<QWidget>("payOrder"));
    PaymentDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (dialog = dialogNamed<PaymentDialog>("paymentDialog")) != nullptr; }));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("primaryAmount"))->text(),
        QStringLiteral("4.5"));
    test::clickThrough(dialog->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("POST", "/api/orders").empty(); }));
    ASSERT_TRUE(test::waitUntil([&] { return backend.idle(); }));
    const Json stored = backend.records(storeId, "orders").front();
    EXPECT_EQ(stored["payments"].size(), 3u);
    EXPECT_DOUBLE_EQ(stored["received_amount"].get<double>(), 5.75);
}

// A later payment whose answer is lost and that the back end never applied: once the looks have
// not found it, Add payment first looks the order up again and sends the lost payment again as
// it was (its uuid, its amount); the form then prefills what the order still owes, and the
// payment it takes is one of its own.
TEST_F(OrderScreensTest, APaymentNeverFoundIsLookedForAgainAndSentWithItsUuid)
{
    const qint64 id = addOrder(Json {
        {"total", 5.75}, {"subtotal", 5.75}, {"received_amount", 0.0}, {"order_number", "M01032"}});
    test::ResettingProxy proxy(backend.port());
    signIn(true, &proxy);
    orders().setPaymentCheckDelays({std::chrono::milliseconds(20)});
    // Its looks may end "not stored" at once: no attempt of it is still on its way.
    orders().setSettleTime(std::chrono::milliseconds(0));
    openFromHome();
    openRow(0);
    const std::string path = "/api/orders/" + std::to_string(id) + "/payments";
    test::Failure refused;
    refused.kind = test::Failure::Kind::ServerError;
    refused.pathContains = "/payments";
    refused.times = 1;
    backend.setFailure(refused);
    proxy.loseAnswers(1, "POST", path);
    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    submitPayment(form, QStringLiteral("1"));
    ASSERT_TRUE(reaches(Routes::orderList));
    Order paid;
    paid.id = id;
    paid.orderNumber = QStringLiteral("M01032");
    ASSERT_TRUE(test::waitUntil([&] { return orders().paymentNotFound(paid); }));
    const std::string first = requestsTo("POST", path).front().json["uuid"].get<std::string>();

    openRow(0);
    const std::size_t looks = looksFor("M01032");
    form = openPaymentForm();
    ASSERT_TRUE(form);
    EXPECT_GE(looksFor("M01032"), looks + 1) << "the order is looked up before the form opens";
    ASSERT_EQ(requestsTo("POST", path).size(), 2u);
    EXPECT_EQ(requestsTo("POST", path).back().json["uuid"], first);
    EXPECT_DOUBLE_EQ(requestsTo("POST", path).back().json["amount"].get<double>(), 1.0);
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"))->text(),
        QStringLiteral("4.75"));
    test::clickThrough(form->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return requestsTo("POST", path).size() == 3; }));
    EXPECT_NE(requestsTo("POST", path).back().json["uuid"], first);
    settle();
    const Json stored = backend.records(storeId, "orders").front();
    EXPECT_EQ(stored["payments"].size(), 2u);
    EXPECT_DOUBLE_EQ(stored["received_amount"].get<double>(), 5.75);
}

// A later payment answered 401: the cashier is told the payment was not recorded, and signs in
// again.
TEST_F(OrderScreensTest, ALaterPaymentAnsweredUnauthenticatedSaysItWasNotRecorded)
{
    addOrder(Json {
        {"total", 10.0}, {"subtotal", 10.0}, {"received_amount", 0.0}, {"order_number", "M01033"}});
    signIn();
    openFromHome();
    openRow(0);
    ConfirmDialog* form = openPaymentForm();
    ASSERT_TRUE(form);
    backend.revokeTokens();
    submitPayment(form, QStringLiteral("4"));
    ASSERT_TRUE(reaches(Routes::login));
    EXPECT_TRUE(showsBanner(translate("payment_not_recorded_session_ended")))
        << bannerText().toStdString();
    EXPECT_TRUE(backend.records(storeId, "orders").front()["payments"].is_null()
        || backend.records(storeId, "orders").front()["payments"].empty());
    EXPECT_EQ(keptInDoubt(), 0) << "its outcome is known";
}

// The other way round: an order taken back and paid on the sale screen, its sale on its way,
// takes no payment on its detail meanwhile.
TEST_F(OrderScreensTest, ThePaymentOfAnOrderTakenBackHoldsItsDetail)
{
    addOrder(Json {{"total", 5.75}, {"subtotal", 5.75}, {"received_amount", 1.0},
        {"order_number", "M01034"}, {"uuid", "b7c1e2d0-0000-4000-8000-000000000034"},
        {"payments", Json::array({Json {{"id", 634}, {"amount", 1.0}}})},
        {"items", Json::array({Json {{"name", "Tea"}, {"price", 5.75}, {"quantity", 1.0}}})}});
    signIn();
    openFromHome();
    openRow(0);
    menuAction("editAction")->trigger();
    ASSERT_TRUE(reaches(Routes::pos));
    const int held = backend.closeGate("POST", "/api/orders");
    tap(find<QWidget>("payOrder"));
    PaymentDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (dialog = dialogNamed<PaymentDialog>("paymentDialog")) != nullptr; }));
    test::clickThrough(dialog->confirmButton());
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(held) == 1; }));

    ASSERT_TRUE(navigator()->pop());
    ASSERT_TRUE(reaches(Routes::orderDetail));
    EXPECT_EQ(labelText("checkingPaymentLabel"), translate("checking_payment"));
    auto* pay = screen()->findChild<QPushButton*>(QStringLiteral("addPaymentButton"));
    ASSERT_TRUE(pay);
    EXPECT_FALSE(pay->isEnabled());
    backend.openGate(held);
    ASSERT_TRUE(test::waitUntil([&] { return !hasRow("checkingPaymentLabel"); }));
    EXPECT_TRUE(requestsTo("POST",
        "/api/orders/"
            + std::to_string(backend.records(storeId, "orders").front()["id"].get<qint64>())
            + "/payments")
                    .empty());
}

// Every way to pay an order, over the states a payment taken on it before can be in. The
// first payment ($1) is taken as a later payment; then the cashier comes to pay the rest by one
// door: the order detail's Add payment, Edit then Pay on the sale screen, or the order taken
// back from the saved orders and paid. Whatever became of the first payment, the back end ends
// up holding it once, under its uuid, beside the payment of the rest.
class PaymentPathTest : public OrderScreensTest {
protected:
    enum class Door { detail, editThenPay, savedOrder };
    enum class Doubt {
        inFlight, // its answer has not come yet
        found, // its answer was lost; the check found it on the back end
        neverFound, // its answer was lost and the back end never took it
        landedLate, // as neverFound, but the back end took it after the check ran out
    };

    struct Paid {
        qint64 id = 0;
        std::string number;
        std::string path; // its payments' address
        std::string firstUuid;
        int gate = -1; // holds the first payment's answer while it is in flight
    };

    Paid addUnpaid(Door door, const std::string& number)
    {
        Paid order;
        order.number = number;
        order.id = addOrder(Json {{"total", 5.75}, {"subtotal", 5.75}, {"received_amount", 0.0},
            {"order_number", number}, {"uuid", "path-" + number},
            {"status", door == Door::savedOrder ? "B" : "A"}, {"title", number},
            {"items", Json::array({Json {{"name", "Tea"}, {"price", 5.75}, {"quantity", 1.0}}})}});
        order.path = "/api/orders/" + std::to_string(order.id) + "/payments";
        return order;
    }

    // The order as this terminal holds it: the order list's row, or the saved orders'.
    std::shared_ptr<Order> held(const Paid& order)
    {
        std::shared_ptr<Order> found;
        test::waitUntil([&] {
            for (const auto& response : {orders().ordersResponse(), sale().savedOrdersResponse()}) {
                for (const auto& row : orderRows::of(response)) {
                    if (row && row->id == order.id)
                        found = row;
                }
            }
            return found != nullptr;
        });
        return found;
    }

    // Takes the first payment of $1 on the order and brings it to the state.
    void takeFirst(Paid& order, Doubt doubt, test::ResettingProxy& proxy)
    {
        test::await(orders().getOrders(1));
        test::await(sale().getSavedOrders());
        const std::shared_ptr<Order> row = held(order);
        ASSERT_TRUE(row);
        if (doubt == Doubt::inFlight)
            order.gate = backend.closeGate("POST", order.path);
        if (doubt != Doubt::inFlight)
            proxy.loseAnswers(1, "POST", order.path);
        if (doubt == Doubt::neverFound || doubt == Doubt::landedLate) {
            test::Failure refused;
            refused.kind = test::Failure::Kind::ServerError;
            refused.pathContains = order.path;
            refused.times = 1;
            backend.setFailure(refused);
        }
        auto payment = std::make_shared<Payment>();
        payment->amount = 1.0;
        payment->orderId = order.id;
        payment->order = std::make_shared<Order>(row->deepCopy());
        orders().addPayment(payment);
        ASSERT_TRUE(payment->uuid);
        order.firstUuid = payment->uuid->toStdString();
        Order key;
        key.id = order.id;
        if (doubt == Doubt::inFlight) {
            ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(order.gate) == 1; }));
        } else if (doubt == Doubt::found) {
            ASSERT_TRUE(test::waitUntil([&] { return !orders().checkingPayment(key); }));
            ASSERT_FALSE(orders().paymentNotFound(key));
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return orders().paymentNotFound(key); }));
            backend.clearFailure();
            // Kept on disk as not found, for a start after this one.
            ASSERT_TRUE(test::waitUntil([&] {
                const WritesInDoubt kept
                    = test::await(locator.get<GetWritesInDoubtUseCase>().call());
                return std::any_of(kept.begin(), kept.end(), [&](const auto& write) {
                    return write && write->uuid == QString::fromStdString(order.firstUuid)
                        && write->notFound == true;
                });
            }));
        }
        if (doubt == Doubt::landedLate) {
            // The back end applies it after the last look.
            Json payments = Json::array(
                {Json {{"id", 9000 + order.id}, {"uuid", order.firstUuid}, {"amount", 1.0}}});
            backend.edit(storeId, "orders", order.id,
                Json {{"payments", payments}, {"received_amount", 1.0}});
        }
    }

    void backHome()
    {
        for (auto* receipt = dialogNamed<ConfirmDialog>("receiptDialog"); receipt;
             receipt = dialogNamed<ConfirmDialog>("receiptDialog")) {
            receipt->reject();
            test::processPending();
        }
        while (navigator()->currentRoute() != QStringLiteral("/home") && navigator()->pop())
            test::processPending();
        ASSERT_TRUE(reaches(QStringLiteral("/home")));
    }

    // Goes through the door to pay the order, up to the press that opens the payment form;
    // false when the door offers no such press (the detail's Add payment is disabled).
    bool payThrough(Door door, const Paid& order)
    {
        backHome();
        if (door == Door::savedOrder) {
            test::clickThrough(find<QWidget>("homeTile_sale"));
            if (!reaches(Routes::pos))
                return false;
            tap(find<QWidget>("savedOrders"));
            const std::shared_ptr<const Order> before = sale().newOrder();
            auto* saved = shownWindow<SavedOrdersDialog>();
            auto* list = saved
                ? saved->findChild<RecordTableView*>(QStringLiteral("savedOrderRows"))
                : nullptr;
            if (!list)
                return false;
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                // The press takes the order back and closes the list with its dialog.
                if (index.data().toString().startsWith(QString::fromStdString(order.number))) {
                    test::clickThrough(list->viewport(), list->visualRect(index).center());
                    break;
                }
            }
            if (!test::waitUntil([&] {
                    return sale().newOrder() != before && sale().newOrder()->id == order.id;
                }))
                return false;
        } else {
            const std::size_t loads = orderRequests().size();
            test::clickThrough(find<QWidget>("homeTile_order_list"));
            if (!reaches(Routes::orderList))
                return false;
            if (!test::waitUntil([&] {
                    return orderRequests().size() > loads && !orders().loadingOrders()
                        && orders().ordersResponse().has_value();
                }))
                return false;
            test::processPending();
            int row = 0;
            while (row < rows() && cell(row, "order_number").toStdString() != order.number)
                ++row;
            openRow(row);
            if (door == Door::detail) {
                auto* pay = screen()->findChild<QPushButton*>(QStringLiteral("addPaymentButton"));
                if (!pay || !pay->isEnabled())
                    return false;
                tap(pay);
                return true;
            }
            menuAction("editAction")->trigger();
            if (!reaches(Routes::pos))
                return false;
        }
        tap(find<QWidget>("payOrder"));
        return true;
    }
    static const char* formName(Door door)
    {
        return door == Door::detail ? "addPaymentDialog" : "paymentDialog";
    }
    PaymentDialog* formOf(Door door)
    {
        PaymentDialog* form = nullptr;
        test::waitUntil([&] { return (form = dialogNamed<PaymentDialog>(formName(door))); });
        return form;
    }

    // The form's amount submitted as it was prefilled; the back end's copy once it has it.
    Json submit(PaymentDialog* form, const Paid& order)
    {
        const std::size_t writes = backend.requests().size();
        tap(form->confirmButton());
        test::waitUntil([&] { return backend.requests().size() > writes && backend.idle(); });
        settle();
        for (const Json& stored : backend.records(storeId, "orders"))
            if (stored["id"] == order.id)
                return stored;
        return Json();
    }

    void walk(Door door);
};

void PaymentPathTest::walk(Door door)
{
    test::ResettingProxy proxy(backend.port());
    const std::vector<std::pair<Doubt, const char*>> states {{Doubt::inFlight, "in flight"},
        {Doubt::found, "found"}, {Doubt::neverFound, "never found"},
        {Doubt::landedLate, "never found, then landed"}};
    std::vector<Paid> paid;
    for (std::size_t i = 0; i <= states.size(); ++i)
        paid.push_back(addUnpaid(door, "Q" + std::to_string(100 + i)));
    signIn(true, &proxy);
    orders().setPaymentCheckDelays({std::chrono::milliseconds(20)});
    // Its looks may end "not stored" at once: no attempt of it is still on its way.
    orders().setSettleTime(std::chrono::milliseconds(0));
    const auto expectPaidOnce = [&](const Paid& order, const Json& stored) {
        ASSERT_TRUE(stored.is_object());
        ASSERT_TRUE(stored["payments"].is_array()) << stored.dump();
        int first = 0;
        double received = 0;
        for (const Json& payment : stored["payments"]) {
            first += payment.value("uuid", std::string()) == order.firstUuid ? 1 : 0;
            received += payment.value("amount", 0.0);
        }
        EXPECT_EQ(first, 1) << "the first payment, once: " << stored["payments"].dump();
        EXPECT_EQ(stored["payments"].size(), 2u) << stored["payments"].dump();
        EXPECT_DOUBLE_EQ(received, 5.75) << "what the cashier took, no more";
    };
    const auto amountOf = [](PaymentDialog* form) {
        return form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"))->text();
    };

    for (std::size_t i = 0; i < states.size(); ++i) {
        const auto [doubt, name] = states[i];
        SCOPED_TRACE(name);
        Paid& order = paid[i];
        ASSERT_NO_FATAL_FAILURE(takeFirst(order, doubt, proxy));
        if (doubt == Doubt::inFlight) {
            if (payThrough(door, order)) {
                test::processPending();
                EXPECT_EQ(dialogNamed<PaymentDialog>(formName(door)), nullptr)
                    << "no second payment while one is out";
            }
            backend.openGate(order.gate);
            Order key;
            key.id = order.id;
            ASSERT_TRUE(test::waitUntil([&] { return !orders().checkingPayment(key); }));
        }
        ASSERT_TRUE(payThrough(door, order));
        PaymentDialog* form = formOf(door);
        ASSERT_TRUE(form);
        EXPECT_EQ(amountOf(form), QStringLiteral("4.75")) << "the back end's copy owes $4.75";
        EXPECT_EQ(requestsTo("POST", order.path).size(), doubt == Doubt::neverFound ? 2u : 1u)
            << "only a payment never taken is sent again";
        expectPaidOnce(order, submit(form, order));
    }

    // A payment never found, the program started again: the same path after the start.
    Paid& order = paid.back();
    ASSERT_NO_FATAL_FAILURE(takeFirst(order, Doubt::neverFound, proxy));
    backHome();
    startAgain();
    orders().setPaymentCheckDelays({std::chrono::milliseconds(20)});
    // Its looks may end "not stored" at once: no attempt of it is still on its way.
    orders().setSettleTime(std::chrono::milliseconds(0));
    ASSERT_TRUE(payThrough(door, order));
    PaymentDialog* form = formOf(door);
    ASSERT_TRUE(form) << "after a restart";
    EXPECT_EQ(amountOf(form), QStringLiteral("4.75"));
    EXPECT_EQ(requestsTo("POST", order.path).size(), 2u);
    EXPECT_EQ(requestsTo("POST", order.path).back().json["uuid"], order.firstUuid);
    EXPECT_DOUBLE_EQ(requestsTo("POST", order.path).back().json["amount"].get<double>(), 1.0)
        << "sent again as it was";
    expectPaidOnce(order, submit(form, order));
}

TEST_F(PaymentPathTest, TheOrderDetailsAddPaymentSettlesAPaymentInDoubtFirst)
{
    walk(Door::detail);
}

TEST_F(PaymentPathTest, EditThenPaySettlesAPaymentInDoubtFirst)
{
    walk(Door::editThenPay);
}

TEST_F(PaymentPathTest, ASavedOrderTakenBackSettlesAPaymentInDoubtFirst)
{
    walk(Door::savedOrder);
}

// The later payment's form as the cashier meets it: it opens with the amount holding the
// keyboard, the amount owed selected. "2" typed then Return records 2, also where the window
// manager handed the keyboard to the page under the pointer.
TEST_F(OrderScreensTest, TheLaterPaymentTakesTheAmountTypedThenReturn)
{
    const qint64 id = addOrder(Json {
        {"total", 3.03}, {"subtotal", 3.03}, {"received_amount", 0.0}, {"order_number", "M01040"}});
    signIn();
    openFromHome();
    openRow(0);
    tap(find<QPushButton>("addPaymentButton"));
    auto* form = shownWindow<PaymentDialog>();
    ASSERT_TRUE(form);
    auto* amount = form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    ASSERT_TRUE(test::waitUntil([&] { return amount->hasFocus(); })) << "the amount has the keys";
    EXPECT_EQ(amount->text(), QStringLiteral("3.03"));
    EXPECT_EQ(amount->selectedText(), amount->text());
    // Focus following the pointer: the page under it has the keyboard.
    QApplication::setActiveWindow(window.get());
    test::typeAsAPerson(window->windowHandle(), QStringLiteral("2"), true);
    const std::string path = "/api/orders/" + std::to_string(id) + "/payments";
    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("POST", path).empty(); }));
    EXPECT_DOUBLE_EQ(requestsTo("POST", path).front().json["amount"].get<double>(), 2.0);
    ASSERT_TRUE(reaches(Routes::orderList));
    settle();
    EXPECT_DOUBLE_EQ(
        backend.records(storeId, "orders").front()["received_amount"].get<double>(), 2.0);
}

// A press on the form beside its fields (the amount owed, the space between the methods, a
// method) leaves the keyboard with the amount; the riel and the change follow what is typed.
// The note and the method chosen are there again at the next opening.
TEST_F(OrderScreensTest, APressBesideTheFieldsLeavesTheKeysWithTheAmount)
{
    addOrder(Json {
        {"total", 25.0}, {"subtotal", 25.0}, {"received_amount", 0.0}, {"order_number", "M01041"}});
    signIn();
    openFromHome();
    openRow(0);
    tap(find<QPushButton>("addPaymentButton"));
    auto* form = shownWindow<PaymentDialog>();
    ASSERT_TRUE(form);
    auto* amount = form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    auto* riel = form->findChild<QLineEdit*>(QStringLiteral("secondaryAmount"));
    auto* change = form->findChild<QLabel*>(QStringLiteral("primaryChange"));
    auto* owed = form->findChild<QWidget*>(QStringLiteral("paymentTotals"));
    auto* methods = form->findChild<QWidget*>(QStringLiteral("paymentMethods"));
    auto* bank = form->findChild<QRadioButton*>(QStringLiteral("method_1"));
    ASSERT_TRUE(amount && riel && change && owed && methods && bank);
    ASSERT_TRUE(test::waitUntil([&] { return amount->hasFocus(); }));
    EXPECT_EQ(
        form->findChild<QLabel*>(QStringLiteral("primary_owed"))->text(), QStringLiteral("$25"));

    QPointer<PaymentDialog> open(form);
    test::clickThrough(owed, QPoint(4, owed->height() / 2));
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("3"));
    ASSERT_TRUE(open && open->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return amount->text() == QStringLiteral("3"); }))
        << amount->text().toStdString();
    const QPoint between = bank->mapTo(methods, QPoint(bank->width() / 2, -1));
    test::clickThrough(methods, between);
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("0"));
    test::clickThrough(bank, QPoint(8, bank->height() / 2));
    ASSERT_TRUE(bank->isChecked());
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("."));
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("5"));
    EXPECT_TRUE(test::waitUntil([&] { return amount->text() == QStringLiteral("30.5"); }))
        << amount->text().toStdString();
    EXPECT_EQ(riel->text(), QStringLiteral("125050"));
    EXPECT_EQ(change->text(), translate("money_change") + QStringLiteral(": $5.5"));

    auto* note = form->findChild<QPlainTextEdit*>(QStringLiteral("paymentNote"));
    test::clickThrough(note);
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("tip"));
    ASSERT_TRUE(test::waitUntil([&] { return note->toPlainText() == QStringLiteral("tip"); }));
    test::keyThrough(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !open || !open->isVisible(); }));
    tap(find<QPushButton>("addPaymentButton"));
    form = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (form = dialogNamed<PaymentDialog>("addPaymentDialog")); }));
    EXPECT_EQ(form->findChild<QPlainTextEdit*>(QStringLiteral("paymentNote"))->toPlainText(),
        QStringLiteral("tip"));
    EXPECT_TRUE(form->findChild<QRadioButton*>(QStringLiteral("method_1"))->isChecked());
    EXPECT_EQ(
        form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"))->text(), QStringLiteral("25"))
        << "the amount is set afresh";
}

// A scan while the payment form is open leaves no trace: the amount, the riel and the change
// lines are as they were, and nothing is paid.
TEST_F(OrderScreensTest, AScanLeavesThePaymentFormAsItWas)
{
    const qint64 id = addOrder(Json {
        {"total", 25.0}, {"subtotal", 25.0}, {"received_amount", 0.0}, {"order_number", "M01042"}});
    signIn();
    openFromHome();
    openRow(0);
    tap(find<QPushButton>("addPaymentButton"));
    auto* form = shownWindow<PaymentDialog>();
    ASSERT_TRUE(form);
    auto* amount = form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"));
    auto* riel = form->findChild<QLineEdit*>(QStringLiteral("secondaryAmount"));
    const QList<QLabel*> changes
        = form->findChildren<QLabel*>(QRegularExpression(QStringLiteral("Change$")));
    test::clickThrough(amount);
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("30"));
    ASSERT_TRUE(test::waitUntil([&] { return amount->text() == QStringLiteral("30"); }));
    const auto shown = [&] {
        QStringList texts {amount->text(), riel->text()};
        for (QLabel* line : changes)
            texts << line->text();
        return texts;
    };
    const QStringList before = shown();
    ASSERT_EQ(before.size(), 4);
    ASSERT_FALSE(before[2].isEmpty()) << "a change line to keep";

    for (const auto& [end, name] : {std::pair {test::ScanEnd::returnKey, "Return"},
             std::pair {test::ScanEnd::keypadEnter, "keypad Enter"},
             std::pair {test::ScanEnd::linefeed, "Linefeed"}}) {
        SCOPED_TRACE(name);
        test::scanThrough(QStringLiteral("12345670"), end);
        test::processPending();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(shown(), before);
    }
    settle();
    EXPECT_TRUE(requestsTo("POST", "/api/orders/" + std::to_string(id) + "/payments").empty());
}

// A payment never found, and the order cannot be looked up when the cashier comes to pay it
// (the back end fails): nothing is paid and the cashier is told why; once the back end answers,
// the same press settles the lost payment first.
TEST_F(PaymentPathTest, APaymentNeverFoundIsNotPaidOverWhileTheOrderCannotBeLookedUp)
{
    test::ResettingProxy proxy(backend.port());
    Paid order = addUnpaid(Door::editThenPay, "Q200");
    signIn(true, &proxy);
    orders().setPaymentCheckDelays({std::chrono::milliseconds(20)});
    // Its looks may end "not stored" at once: no attempt of it is still on its way.
    orders().setSettleTime(std::chrono::milliseconds(0));
    ASSERT_NO_FATAL_FAILURE(takeFirst(order, Doubt::neverFound, proxy));
    ASSERT_NO_FATAL_FAILURE(backHome());
    openFromHome();
    openRow(0);
    menuAction("editAction")->trigger();
    ASSERT_TRUE(reaches(Routes::pos));

    const std::size_t sent = requestsTo("POST", order.path).size();
    test::Failure down;
    down.kind = test::Failure::Kind::ServerError;
    down.pathContains = "/api/orders";
    backend.setFailure(down);
    tap(find<QWidget>("payOrder"));
    EXPECT_TRUE(showsBanner(translate("payment_not_checked"))) << bannerText().toStdString();
    settle();
    EXPECT_EQ(dialogNamed<PaymentDialog>("paymentDialog"), nullptr);
    EXPECT_EQ(requestsTo("POST", order.path).size(), sent) << "nothing paid";

    backend.clearFailure();
    tap(find<QWidget>("payOrder"));
    PaymentDialog* form = formOf(Door::editThenPay);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("primaryAmount"))->text(),
        QStringLiteral("4.75"));
    ASSERT_EQ(requestsTo("POST", order.path).size(), sent + 1);
    EXPECT_EQ(requestsTo("POST", order.path).back().json["uuid"], order.firstUuid)
        << "the lost payment sent again first";
}
