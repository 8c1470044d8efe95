/*
 * Covers the customer and supplier list screens, their search pages, and the supplier form reached
 * from the list. A derived fixture signs in, re-enters the store with chosen permissions, shows
 * the app and sets the window width. In these tests, widths under 1100 switch the table to its
 * narrow layout and 1100 or more keep it wide. Tests check the paged counts in the title, marking
 * of unsent rows, scroll and selection across pages, and edit rights on both layouts. They also
 * check searching and its cleanup, the supplier create, update and delete steps, the edit button's
 * colour, subtitle commas, when the search fires, and the list refresh after a failed save.
 */
#include "presentation/customer/customer_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "core/theme/color_roles.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_list.h"
#include "core/widgets/record_search_page.h"
#include "domain/entities/supplier.h"
#include "presentation/customer/customer_list_screen.h"
#include "presentation/supplier/store/supplier_store.h"
#include "presentation/supplier/supplier_screens.h"
#include "support/stores.h"

namespace {

// Finds the column for a model key through columnOf and clicks the centre of that cell's
// rectangle. The click is sent to the viewport because the viewport is what receives mouse input
// in an item view. The model is cast to RecordModelBase without a check.
void clickCell(RecordTableView* view, int row, const QString& key)
{
    auto* model = static_cast<RecordModelBase*>(view->model());
    const QRect cell = view->visualRect(model->index(row, model->columnOf(key)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class CustomerScreensTest : public CustomerTest {
protected:
    // Resizes only after showApp, so the table's layout reacts to the width. The height is fixed
    // at 800.
    void openWith(const QStringList& permissions, int width)
    {
        signIn();
        test::enterStore("mart", permissions, {.id = storeId});
        showApp();
        window->resize(width, 800);
    }
    QString title() const { return screen()->findChild<AppBar*>()->title(); }
};

TEST_F(CustomerScreensTest, ListPagesMarksUnsentRowsWhenNarrowAndCountsInTheTitle)
{
    for (int i = 1; i <= 25; ++i)
        backend.add(storeId, "customers", Json {{"name", "Guest " + std::to_string(i)}});
    openWith(test::allPermissions(), 1600);
    navigator()->push(Routes::customerList);
    // In the title, 20 of the 25 records are loaded; "load more" fetches the remaining 5 and then
    // hides its button.
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Customer list (20/25)"); }))
        << title().toStdString();
    auto* table = find<RecordTableView>("customerTable");
    EXPECT_FALSE(table->narrow());
    click("loadMoreButton");
    ASSERT_TRUE(
        test::waitUntil([&] { return title() == QStringLiteral("Customer list (25/25)"); }));
    EXPECT_FALSE(find<QWidget>("loadMoreButton")->isVisible());

    // An unsent change: light red with "unsync" in the narrow list only.
    auto row = customers().customersResponse()->data->at(0);
    // Changes the shared row in place. The model reads syncType when asked for data, so no reload
    // is needed.
    row->syncType = QStringLiteral("update");
    auto* model = static_cast<RecordModelBase*>(table->model());
    const QModelIndex name = model->index(0, model->columnOf(QStringLiteral("name")));
    // The wide table gives the unsent row no background colour.
    EXPECT_FALSE(model->data(name, Qt::BackgroundRole).isValid());
    // Narrow below 1100: at 1000 the unsent row is marked.
    window->resize(1000, 800);
    ASSERT_TRUE(test::waitUntil([&] { return table->narrow(); }));
    EXPECT_EQ(model->data(name, Qt::BackgroundRole).value<QColor>(), QColor(255, 205, 210));
    EXPECT_EQ(model->data(model->index(0, model->columnOf(QStringLiteral("unsync")))).toString(),
        QStringLiteral("Not synced"));
}

TEST_F(CustomerScreensTest, TheNextPageKeepsTheScrollPositionAndTheSelection)
{
    // With 45 records, the pages end at 20, 40 and 45. Each width is run from a fresh sign-in.
    for (int i = 1; i <= 45; ++i)
        backend.add(storeId, "customers", Json {{"name", "Guest " + std::to_string(i)}});
    // The wide table asks with "load_more", the narrow list at its end, page after page.
    for (const int width : {1600, 1000}) {
        openWith(test::names({"view_customer"}), width);
        navigator()->push(Routes::customerList);
        // The rows kept from the first opening show before the server's page replaces them.
        ASSERT_TRUE(test::waitUntil([&] {
            return title() == QStringLiteral("Customer list (20/45)") && !customers().loading();
        }));
        auto* table = find<RecordTableView>("customerTable");
        // The table's narrow flag has to follow the width before row 2 is selected.
        ASSERT_TRUE(test::waitUntil([&] { return table->narrow() == (width < 1100); }));
        clickCell(table, 2, QStringLiteral("name"));
        ASSERT_EQ(table->currentIndex().row(), 2);
        QScrollBar* bar = table->verticalScrollBar();
        for (const char* next : {"Customer list (40/45)", "Customer list (45/45)"}) {
            ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 0; })) << width;
            bar->setValue(bar->maximum());
            const int scrolled = bar->value();
            // Only the wide table needs the button. The narrow list loads the next page when it is
            // scrolled to its end.
            if (width >= 1100)
                click("loadMoreButton");
            ASSERT_TRUE(test::waitUntil([&] { return title() == QString::fromLatin1(next); }))
                << width << next;
            // One page for one reach of the end: the rows just added are not the end.
            ASSERT_TRUE(test::settle(backend));
            EXPECT_EQ(title(), QString::fromLatin1(next)) << width;
            // The scroll value and the selected row 2 survive the rows being appended.
            EXPECT_EQ(bar->value(), scrolled) << width;
            EXPECT_EQ(table->currentIndex().row(), 2) << width;
            EXPECT_TRUE(table->selectionModel()->isRowSelected(2)) << width;
        }
        // Drops the window so the next width starts with a new one.
        window.reset();
    }
}

TEST_F(CustomerScreensTest, EditOpensOnBothLayoutsOnlyWithTheUpdatePermission)
{
    backend.add(storeId, "customers", Json {{"name", "Mony"}});
    struct Case {
        QStringList permissions;
        int width;
        const char* key;
        bool opens;
    };
    // View-only rights open nothing, whether by the wide table's action column or a tap on a
    // narrow row's name. With update rights, both ways open the form, including a tap at width
    // 1000.
    const Case cases[] = {
        {test::names({"view_customer"}), 1600, "actions", false},
        {test::names({"view_customer"}), 700, "name", false},
        {test::names({"view_customer", "update_customer"}), 1600, "actions", true},
        {test::names({"view_customer", "update_customer"}), 700, "name", true},
        {test::names({"view_customer", "update_customer"}), 1000, "name", true},
    };
    for (const Case& c : cases) {
        openWith(c.permissions, c.width);
        navigator()->push(Routes::customerList);
        ASSERT_TRUE(test::waitUntil([&] {
            return !customers().loading() && customers().customersResponse()
                && customers().customersResponse()->data
                && customers().customersResponse()->data->size() == 1;
        }));
        auto* table = find<RecordTableView>("customerTable");
        ASSERT_TRUE(test::waitUntil([&] { return table->narrow() == (c.width < 1100); }));
        // Only the wide table has the action delegate. Its enabled state must match whether the
        // click actually opens the form.
        if (!table->narrow()) {
            auto* model = qobject_cast<RecordModelBase*>(table->model());
            auto* edit = qobject_cast<RowActionDelegate*>(
                table->itemDelegateForColumn(model->columnOf(QStringLiteral("actions"))));
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->isEnabledAt(0), c.opens) << "the edit button looks as it acts";
        }
        clickCell(table, 0, QString::fromLatin1(c.key));
        // Lets the click's navigation run before the route is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(navigator()->currentRoute() == Routes::customerCu, c.opens) << c.width << c.key;
        window.reset();
    }
}

TEST_F(CustomerScreensTest, SearchPageRunsTheListsSearchAndTheListKeepsItUntilClosed)
{
    backend.add(storeId, "customers", Json {{"name", "Sok & Sons"}});
    backend.add(storeId, "customers", Json {{"name", "Vanna"}});
    openWith(test::allPermissions(), 1600);
    navigator()->push(Routes::customerList);
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Customer list (2/2)"); }));
    click("searchButton");
    auto* page = find<RecordSearchPage>("recordSearchPage");
    // The query holds a space and an ampersand. In the sent query they appear as "+" and "%26",
    // followed by "&" for the next parameter.
    QTest::keyClicks(page->queryField(), QStringLiteral("Sok &"));
    ASSERT_TRUE(test::waitUntil([&] { return page->results()->model()->rowCount() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] {
        for (const auto& sent : requestsTo("GET", "/api/customers"))
            if (sent.rawQuery.find("search=Sok+%26&") != std::string::npos)
                return true;
        return false;
    }));
    // Clearing the query brings both rows back before the second search is typed.
    QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("searchClear")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return page->results()->model()->rowCount() == 2; }));
    QTest::keyClicks(page->queryField(), QStringLiteral("Vanna"));
    ASSERT_TRUE(test::waitUntil([&] { return page->results()->model()->rowCount() == 1; }));

    // A row opens the form over the search page; the search is kept by the list behind it.
    clickCell(page->results(), 0, QStringLiteral("name"));
    ASSERT_TRUE(reaches(Routes::customerCu));
    type("phoneField", QStringLiteral("012 777 777"));
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::customerList));
    ASSERT_TRUE(settled());
    EXPECT_EQ(customers().getCustomersParams().search, QStringLiteral("Vanna"));
    EXPECT_TRUE(screen()->findChild<RecordSearchPage*>()->isVisible());
    EXPECT_EQ(customers().customersResponse()->data->at(0)->phone, QStringLiteral("012 777 777"));

    navigator()->pop();
    // Delivers the deferred deletes so the popped list screen is destroyed. After that the store
    // drops both its search text and its loaded response.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(test::waitUntil([] {
        return !customers().getCustomersParams().search && !customers().customersResponse();
    }));
}

TEST_F(CustomerScreensTest, SuppliersAreCreatedUpdatedAndDeletedThroughTheirForms)
{
    backend.add(storeId, "suppliers", Json {{"name", "Angkor Wholesale"}, {"phone", "023 111"}});
    openWith(test::allPermissions(), 1600);
    auto& suppliers = locator.get<SupplierStore>();
    navigator()->push(Routes::supplierList);
    // The supplier title shows a single count instead of the customers' loaded/total pair.
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Supplier list (1)"); }));

    click("addSupplierButton");
    ASSERT_TRUE(reaches(Routes::supplierCu));
    // An empty name is refused with an error and no route change.
    click("saveButton");
    EXPECT_EQ(find<TextFieldWidget>("nameField")->errorText(),
        QStringLiteral("Supplier name is required"));
    type("nameField", QStringLiteral("Mekong Beverages"));
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::supplierList));
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Supplier list (2)"); }));
    EXPECT_EQ(backend.records(storeId, "suppliers").size(), 2u);

    clickCell(find<RecordTableView>("supplierTable"), 0, QStringLiteral("actions"));
    ASSERT_TRUE(reaches(Routes::supplierCu));
    // Which supplier sits in row 0 is not fixed, so the name is kept only for the failure message.
    // Any record with the new phone passes.
    const QString edited = suppliers.supplier()->name.value_or(QString());
    type("phoneField", QStringLiteral("099 000"));
    click("saveButton");
    ASSERT_TRUE(reaches(Routes::supplierList));
    bool updated = false;
    for (const Json& s : backend.records(storeId, "suppliers"))
        updated = updated || s.value("phone", "") == "099 000";
    EXPECT_TRUE(updated) << edited.toStdString();

    clickCell(find<RecordTableView>("supplierTable"), 0, QStringLiteral("actions"));
    ASSERT_TRUE(reaches(Routes::supplierCu));
    click("deleteButton");
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = window->findChild<ConfirmDialog*>();
        return dialog && dialog->isVisible();
    }));
    // Confirming the delete returns to the list, where one supplier remains.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(reaches(Routes::supplierList));
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Supplier list (1)"); }));
    EXPECT_EQ(backend.records(storeId, "suppliers").size(), 1u);
}

// The search pages' subtitle leaves the comma out when the email or the phone is missing; the
// narrow list keeps it, as it always has.
TEST_F(CustomerScreensTest, TheSuppliersEditButtonLooksDisabledWithoutTheUpdatePermission)
{
    // For each permission set, the drawn enabled state of the edit button and whether a click
    // opens the form must both equal the update right.
    backend.add(storeId, "suppliers", Json {{"name", "Angkor Wholesale"}, {"phone", "023 111"}});
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        openWith(allowed ? test::names({"view_supplier", "update_supplier"})
                         : test::names({"view_supplier"}),
            1600);
        navigator()->push(Routes::supplierList);
        ASSERT_TRUE(
            test::waitUntil([&] { return title() == QStringLiteral("Supplier list (1)"); }));
        auto* table = find<RecordTableView>("supplierTable");
        auto* model = qobject_cast<RecordModelBase*>(table->model());
        auto* edit = qobject_cast<RowActionDelegate*>(
            table->itemDelegateForColumn(model->columnOf(QStringLiteral("actions"))));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->isEnabledAt(0), allowed);
        clickCell(table, 0, QStringLiteral("actions"));
        QCoreApplication::processEvents();
        EXPECT_EQ(navigator()->currentRoute() == Routes::supplierCu, allowed);
        window.reset();
    }
}

// The edit button of every list is drawn in the one colour of editing, as on screen.
TEST_F(CustomerScreensTest, CustomerAndSupplierEditButtonsAreDrawnInTheEditColour)
{
    backend.add(storeId, "customers", Json {{"name", "Mony"}});
    backend.add(storeId, "suppliers", Json {{"name", "Angkor Wholesale"}, {"phone", "023 111"}});
    const std::pair<QString, const char*> lists[] = {
        {Routes::customerList, "customerTable"},
        {Routes::supplierList, "supplierTable"},
    };
    for (const auto& [route, name] : lists) {
        SCOPED_TRACE(name);
        openWith(
            test::names({"view_customer", "update_customer", "view_supplier", "update_supplier"}),
            1600);
        navigator()->push(route);
        RecordTableView* table = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            table = screen()->findChild<RecordTableView*>(QString::fromLatin1(name));
            return table && table->model()->rowCount() == 1 && table->isVisible();
        }));
        auto* model = qobject_cast<RecordModelBase*>(table->model());
        const QRect cell
            = table->visualRect(model->index(0, model->columnOf(QStringLiteral("actions"))));
        ASSERT_FALSE(cell.isEmpty());
        const QImage shown = table->viewport()->grab(cell).toImage();
        const QColor edit = roleColor(ColorRole::editAction);
        // Counts pixels within 23 of the edit colour on each channel, and pixels with a lightness
        // below 40. For example, a pixel that is off by 30 on one channel is not counted as edit
        // colour.
        int inEditColour = 0;
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                if (std::abs(pixel.red() - edit.red()) < 24
                    && std::abs(pixel.green() - edit.green()) < 24
                    && std::abs(pixel.blue() - edit.blue()) < 24)
                    ++inEditColour;
                if (pixel.lightness() < 40)
                    ++dark;
            }
        // More than 20 matching pixels and no dark ones means the icon was drawn in the edit
        // colour and not in black.
        EXPECT_GT(inEditColour, 20) << "the pencil is green";
        EXPECT_EQ(dark, 0) << "and not black";
        window.reset();
    }
}

TEST_F(CustomerScreensTest, SearchPagesShowNoDanglingComma)
{
    backend.add(storeId, "customers", Json {{"name", "Mony"}, {"phone", "012 345"}});
    // The second customer has an email and an empty phone, and the first has only a phone. This
    // gives one subtitle with a missing part on each side.
    backend.add(storeId, "customers",
        Json {{"name", "Dara"}, {"email", "dara@example.com"}, {"phone", ""}});
    backend.add(storeId, "suppliers", Json {{"name", "Angkor Wholesale"}, {"phone", "023 111"}});
    // Width 1000 puts both lists in their narrow layout.
    openWith(test::allPermissions(), 1000);
    navigator()->push(Routes::customerList);
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Customer list (2/2)"); }));
    // Collects the text of visible cells that contain "@" or "0", which picks out the email and
    // phone subtitles. Columns hidden by the layout are skipped.
    const auto subtitles = [](RecordTableView* view) {
        QStringList shown;
        auto* model = static_cast<RecordModelBase*>(view->model());
        for (int column = 0; column < model->columnCount(); ++column) {
            if (view->isColumnHidden(column))
                continue;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QString text = model->index(row, column).data().toString();
                if (text.contains(u'@') || text.contains(QStringLiteral("0")))
                    shown << text;
            }
        }
        return shown;
    };
    EXPECT_EQ(subtitles(find<RecordTableView>("customerTable")),
        (QStringList {QStringLiteral(", 012 345"), QStringLiteral("dara@example.com, ")}));
    click("searchButton");
    auto* page = find<RecordSearchPage>("recordSearchPage");
    ASSERT_TRUE(test::waitUntil([&] { return page->results()->model()->rowCount() == 2; }));
    EXPECT_EQ(subtitles(page->results()),
        (QStringList {QStringLiteral("012 345"), QStringLiteral("dara@example.com")}));

    navigator()->push(Routes::supplierList);
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Supplier list (1)"); }));
    EXPECT_TRUE(find<RecordTableView>("supplierTable")->narrow());
    click("searchButton");
    auto* supplierPage = find<RecordSearchPage>("recordSearchPage");
    ASSERT_TRUE(test::waitUntil([&] { return supplierPage->results()->model()->rowCount() == 1; }));
    EXPECT_EQ(subtitles(supplierPage->results()), QStringList {QStringLiteral("023 111")});
}

// The supplier search asks the back end once the query rests, not once per key.
TEST_F(CustomerScreensTest, SupplierSearchWaitsForTheQueryToRest)
{
    backend.add(storeId, "suppliers", Json {{"name", "Angkor Wholesale"}});
    backend.add(storeId, "suppliers", Json {{"name", "Mekong Beverages"}});
    openWith(test::allPermissions(), 1600);
    navigator()->push(Routes::supplierList);
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Supplier list (2)"); }));
    click("searchButton");
    auto* page = find<RecordSearchPage>("recordSearchPage");
    // Clears earlier requests so that only the searches caused by typing are counted.
    backend.clearRequests();
    QTest::keyClicks(page->queryField(), QStringLiteral("Mekong"));
    ASSERT_TRUE(test::waitUntil([&] { return page->results()->model()->rowCount() == 1; }));
    ASSERT_TRUE(test::waitUntil([] { return !locator.get<SupplierStore>().loading(); }));
    const auto searches = requestsTo("GET", "/api/suppliers");
    // Six keystrokes produce a single GET carrying the full query.
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_NE(searches.front().rawQuery.find("search=Mekong"), std::string::npos);
}

// After a failed save the supplier list is read again; the form keeps what was typed.
TEST_F(CustomerScreensTest, AFailedSupplierSaveReadsTheListAgain)
{
    backend.add(storeId, "suppliers", Json {{"name", "Angkor Wholesale"}});
    openWith(test::allPermissions(), 1600);
    navigator()->push(Routes::supplierList);
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Supplier list (1)"); }));
    click("addSupplierButton");
    ASSERT_TRUE(reaches(Routes::supplierCu));
    type("nameField", QStringLiteral("Mekong Beverages"));
    backend.clearRequests();
    // Makes one request whose path contains /api/suppliers fail as a validation error with this
    // message.
    backend.setFailure({.kind = test::Failure::Kind::Validation,
        .message = "The phone is invalid.",
        .pathContains = "/api/suppliers",
        .times = 1});
    click("saveButton");
    ASSERT_TRUE(showsBanner(QStringLiteral("The phone is invalid.")));
    // The failure triggers a new GET of the supplier list, while the form stays open with the
    // typed name.
    EXPECT_TRUE(test::waitUntil([&] { return !requestsTo("GET", "/api/suppliers").empty(); }));
    EXPECT_EQ(navigator()->currentRoute(), Routes::supplierCu);
    EXPECT_EQ(find<TextFieldWidget>("nameField")->text(), QStringLiteral("Mekong Beverages"));
}
