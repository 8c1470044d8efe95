/*
 * Drives the product list and its filter, the product detail with label printing, stock and
 * delete, and the recipe screen, all through the whole program window against the fake back end.
 * ProductScreensTest seeds 25 shelf products and opens the window at a chosen width.
 * ProductDetailTest adds Cola with one variant and a way to open its detail. RecipeTest adds three
 * ingredients and a dish whose recipe is split between the product and its variants. Loads finish
 * asynchronously, so the tests poll with waitUntil for titles, rows and recorded requests before
 * they check cells or query values.
 */
#include "presentation/customer/customer_fixture.h"

#include <map>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_list.h"
#include "data/local/product_data_source.h"
#include "domain/entities/currency.h"
#include "fake_printer/barcode_reader.h"
#include "fake_printer/raster_decoder.h"
#include "presentation/ingredient/store/ingredient_store.h"
#include "presentation/printer/store/printer_store.h"
#include "presentation/product/product_ingredient_screen.h"
#include "presentation/product/store/product_store.h"
#include "support/stores.h"
#include "support/window_input.h"

namespace {

// Pads i to eight digits after 88500, so 7 gives 8850000000007 and 25 gives 8850000000025; i must
// have at most eight digits. Quantity equals i against a notify quantity of 5, so items 1 to 5 are
// the low ones.
Json shelfProduct(int i)
{
    const std::string n = std::to_string(i);
    return Json {{"name", "Item " + n}, {"barcode", "88500" + std::string(8 - n.size(), '0') + n},
        {"price", 1.5}, {"cost", 0.9}, {"quantity", i}, {"notify_quantity", 5.0}, {"status", 1},
        {"type", 1}, {"variants", Json::array()}, {"product_ingredients", Json::array()}};
}

// Reads one parameter from the recorded raw query with its percent-encoding undone; a missing key
// gives an empty string.
QString queryValue(const test::RecordedRequest& request, const char* key)
{
    return QUrlQuery(QString::fromStdString(request.rawQuery))
        .queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

// Polls for a visible dialog with this name and keeps the last visible match, so a hidden dialog
// of the same name is passed over.
ConfirmDialog* openDialog(QWidget* window, const char* name)
{
    ConfirmDialog* found = nullptr;
    // The result of waitUntil is not checked here; when no dialog shows up, the function returns
    // nullptr and each caller asserts on that.
    test::waitUntil([&] {
        for (auto* dialog : window->findChildren<ConfirmDialog*>(QString::fromLatin1(name)))
            if (dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

} // namespace

// The owner of "Corner Mart" with 25 products on the back end, the program's window open.
class ProductScreensTest : public CustomerTest {
protected:
    void SetUp() override
    {
        // The products are added after the base SetUp, which supplies storeId.
        CustomerTest::SetUp();
        for (int i = 1; i <= 25; ++i)
            backend.add(storeId, "products", shelfProduct(i));
    }

    // Only the width varies between tests: it decides whether the list is wide or narrow, while
    // the height stays 900.
    void openAt(int width, const char* storeType = "mart",
        const QStringList& permissions = test::allPermissions())
    {
        test::enterStore(storeType, permissions, {.id = storeId, .adjust = test::inDollars});
        showApp();
        window->resize(width, 900);
    }
    static ProductStore& products() { return locator.get<ProductStore>(); }
    // Reads the title from the current screen's app bar, which shows the loaded count over the
    // total.
    QString title() const { return screen()->findChild<AppBar*>()->title(); }
    RecordTableView* table() const { return find<RecordTableView>("productTable"); }
    // The column is looked up by key, so the tests do not depend on column order.
    QModelIndex cell(int row, const char* key) const
    {
        auto* model = static_cast<RecordModelBase*>(table()->model());
        return model->index(row, model->columnOf(QString::fromLatin1(key)));
    }
    // Gives -1 while the row is absent, which the waits treat as "not loaded yet".
    int rowNamed(const QString& name) const
    {
        for (int row = 0; row < table()->model()->rowCount(); ++row)
            if (cell(row, "name").data().toString() == name)
                return row;
        return -1;
    }
    std::vector<test::RecordedRequest> productLoads() const
    {
        return requestsTo("GET", "/api/products");
    }
};

TEST_F(ProductScreensTest, ListPagesAndSearchesWithTheEncodedTextAndTheLowQuantityFilter)
{
    signIn();
    openAt(1600);
    navigator()->push(Routes::productList);
    // The first page holds 20 of the 25 products.
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Product list (20/25)"); }))
        << title().toStdString();
    EXPECT_FALSE(table()->narrow());
    EXPECT_EQ(cell(0, "n_o").data().toInt(), 1);
    EXPECT_EQ(cell(0, "price").data().toString(), QStringLiteral("$1.5"));
    EXPECT_EQ(table()->model()->headerData(cell(0, "barcode").column(), Qt::Horizontal),
        QStringLiteral("Product barcode"));
    // Load more fetches page 2, bringing the count to 25/25; with nothing left to load, the button
    // hides.
    click("loadMoreButton");
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Product list (25/25)"); }));
    EXPECT_FALSE(find<QWidget>("loadMoreButton")->isVisible());
    EXPECT_EQ(queryValue(productLoads().back(), "page"), QStringLiteral("2"));

    // The search leaves the dialog open; its text travels as one encoded query component.
    click("searchButton");
    ConfirmDialog* filter = openDialog(window.get(), "productFilterDialog");
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(test::waitUntil([&] {
        return filter->findChild<QLineEdit*>(QStringLiteral("filterSearch"))->hasFocus();
    })) << "the search takes the keys at once";
    // Requests are cleared, so only the loads caused by this search are counted.
    backend.clearRequests();
    // The text holds &, = and +, which would break into extra parameters or change meaning if
    // joined into the query unencoded.
    QTest::keyClicks(filter->findChild<QLineEdit*>(QStringLiteral("filterSearch")),
        QStringLiteral("Item 1&x=y+z"));
    QTest::mouseClick(filter->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !productLoads().empty(); }));
    // Expected form: spaces become +, while &, = and + become %26, %3D and %2B.
    EXPECT_NE(productLoads().back().rawQuery.find("search=Item+1%26x%3Dy%2Bz"), std::string::npos)
        << productLoads().back().rawQuery;
    // A new search starts again from page 1.
    EXPECT_EQ(queryValue(productLoads().back(), "page"), QStringLiteral("1"));
    // No product carries the literal text, so the list is empty and shows its empty label.
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Product list (0/0)"); }));
    EXPECT_TRUE(test::waitUntil([&] { return find<QLabel>("noRecordLabel")->isVisible(); }));
    // The dialog stays open after confirming, so the search can be changed again.
    EXPECT_TRUE(filter->isVisible());

    // Low quantity is applied by the next load; reset drops both filters.
    QTest::mouseClick(
        filter->findChild<QWidget*>(QStringLiteral("lowQuantityProducts")), Qt::LeftButton);
    auto* query = filter->findChild<QLineEdit*>(QStringLiteral("filterSearch"));
    query->clear();
    QTest::keyClicks(query, QStringLiteral("Item"));
    backend.clearRequests();
    QTest::mouseClick(filter->confirmButton(), Qt::LeftButton);
    // Items 1 to 5 are at or below their notify quantity of 5.
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Product list (5/5)"); }))
        << title().toStdString();
    // The flag travels as low_quantity=true in the next load.
    EXPECT_EQ(queryValue(productLoads().back(), "low_quantity"), QStringLiteral("true"));

    QTest::mouseClick(filter->findChild<QWidget*>(QStringLiteral("resetFilter")), Qt::LeftButton);
    // Reset brings back the first page of all 25 products and empties the search box.
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Product list (20/25)"); }));
    EXPECT_TRUE(query->text().isEmpty());
    EXPECT_EQ(productLoads().back().rawQuery.find("search=Item"), std::string::npos);
    EXPECT_EQ(productLoads().back().rawQuery.find("low_quantity=true"), std::string::npos);
    // Cancel only closes the dialog; the reset filters stay in effect.
    QTest::mouseClick(filter->cancelButton(), Qt::LeftButton);

    // Leaving the list forgets its query: the next visit starts from page 1 unfiltered.
    navigator()->pop();
    // Deferred deletions are flushed, so the list screen is destroyed before the store's state is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(products().productsResponse());
    EXPECT_FALSE(products().getProductsParams().search);
}

TEST_F(ProductScreensTest, TheFilterClosesOnAClickOutsideOrEscapeAndKeepsItsText)
{
    signIn();
    openAt(1600);
    navigator()->push(Routes::productList);
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Product list (20/25)"); }));

    // A click on the refresh button behind the dialog only closes the dialog.
    click("searchButton");
    QPointer<ConfirmDialog> filter = openDialog(window.get(), "productFilterDialog");
    ASSERT_TRUE(filter);
    QTest::keyClicks(
        filter->findChild<QLineEdit*>(QStringLiteral("filterSearch")), QStringLiteral("Item 2"));
    backend.clearRequests();
    // The click lands on refresh behind the dialog; it must close the dialog and start no load.
    test::clickThrough(find<QWidget>("refreshButton"));
    ASSERT_TRUE(test::waitUntil([&] { return !filter || !filter->isVisible(); }));
    // Events are flushed, so a load that the click might have started would have been recorded by
    // now.
    test::processPending();
    EXPECT_TRUE(productLoads().empty()) << "the refresh behind the dialog was not pressed";

    // Opened again it shows the text typed before; Escape closes it too.
    click("searchButton");
    filter = openDialog(window.get(), "productFilterDialog");
    ASSERT_TRUE(filter);
    // The text typed before closing is still there when the dialog opens again.
    EXPECT_EQ(filter->findChild<QLineEdit*>(QStringLiteral("filterSearch"))->text(),
        QStringLiteral("Item 2"));
    test::keyThrough(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !filter || !filter->isVisible(); }));
    test::processPending();
    EXPECT_TRUE(productLoads().empty());
    // Nothing is left blocking the list: its refresh works again.
    click("refreshButton");
    // A load after refresh shows that nothing is left in the way of the list.
    EXPECT_TRUE(test::waitUntil([&] { return !productLoads().empty(); }));
}

TEST_F(ProductScreensTest, ListsReloadTheirFirstPageFromTheRefreshButton)
{
    signIn();
    openAt(1000);
    // Each entry pairs a route with the path it loads and the page value expected on refresh.
    struct List {
        QString route;
        std::string path;
        const char* page; // the page asked for; the supplier list has no pages
    };
    // For each list: push it, wait for its first load, clear the requests, refresh, and check that
    // the page asked for is the first one.
    for (const auto& [route, path, page] : {List {Routes::productList, "/api/products", "1"},
             List {Routes::stockList, "/api/stocks", "1"},
             List {Routes::customerList, "/api/customers", "1"},
             List {Routes::supplierList, "/api/suppliers", ""}}) {
        SCOPED_TRACE(route.toStdString());
        navigator()->push(route);
        ASSERT_TRUE(reaches(route));
        ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("GET", path).empty(); }));
        backend.clearRequests();
        click("refreshButton");
        ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("GET", path).empty(); }));
        const QUrlQuery query(QString::fromStdString(requestsTo("GET", path).back().rawQuery));
        // The supplier list sends no page parameter, so queryItemValue gives an empty string,
        // which matches "".
        EXPECT_EQ(query.queryItemValue(QStringLiteral("page")), QString::fromLatin1(page));
        navigator()->pop();
        // The requests are cleared again, so the next list's waits see only its own loads.
        backend.clearRequests();
    }
}

TEST_F(ProductScreensTest, ListsShowTheBackEndsPicturesAndTheNarrowListItsStatus)
{
    QTemporaryDir folder;
    // The back end serves a picture from this folder at the returned URL; the product and the
    // customer both point at it.
    const std::string url = backend.serveRedPicture(folder.path());
    // The 25 seeded products are removed, so the pictured product is row 0.
    backend.clear(storeId, "products");
    backend.add(storeId, "products",
        Json {
            {"name", "Pictured"}, {"price", 1.0}, {"type", 1}, {"status", 0}, {"image_url", url}});
    backend.add(storeId, "customers", Json {{"name", "Pictured Guest"}, {"avatar_url", url}});
    signIn();
    openAt(1600);
    // Checks the centre pixel of the cell's decoration; a null image means the picture has not
    // arrived yet.
    const auto middleIsRed = [](const QModelIndex& at) {
        const QImage shown = at.data(Qt::DecorationRole).value<QPixmap>().toImage();
        return !shown.isNull()
            && shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red);
    };

    navigator()->push(Routes::productList);
    ASSERT_TRUE(reaches(Routes::productList));
    ASSERT_TRUE(test::waitUntil([&] { return rowNamed(QStringLiteral("Pictured")) == 0; }));
    EXPECT_TRUE(test::waitUntil([&] { return middleIsRed(cell(0, "image")); }));

    // The narrow list: taller entries, a larger picture and the status icon.
    window->resize(1000, 900);
    ASSERT_TRUE(test::waitUntil([&] { return table()->narrow(); }));
    // The narrow form uses taller rows of 130 and a picture 100 wide.
    EXPECT_EQ(table()->rowHeight(0), 130);
    EXPECT_EQ(cell(0, "image").data(Qt::DecorationRole).value<QPixmap>().width(), 100);
    auto* model = static_cast<RecordModelBase*>(table()->model());
    EXPECT_FALSE(table()->isColumnHidden(model->columnOf(QStringLiteral("status"))));
    // Status 0 is announced as "Inactive" through the accessible text.
    EXPECT_EQ(cell(0, "status").data(Qt::AccessibleTextRole), QStringLiteral("Inactive"));
    navigator()->pop();

    // The customer list and its search page share the rows.
    navigator()->push(Routes::customerList);
    ASSERT_TRUE(reaches(Routes::customerList));
    auto* customers = find<RecordTableView>("customerTable");
    auto* customerModel = static_cast<RecordModelBase*>(customers->model());
    const int avatar = customerModel->columnOf(QStringLiteral("avatar"));
    ASSERT_TRUE(test::waitUntil([&] { return customerModel->rowCount() == 1; }));
    // The customer avatar comes from the same served picture, loaded into the customer table.
    EXPECT_TRUE(test::waitUntil([&] { return middleIsRed(customerModel->index(0, avatar)); }));
}

TEST_F(ProductScreensTest, UnsentProductsAreMarkedUntilTheyAreSynced)
{
    startOffline();
    // A product the back end does not have yet: it is marked for creation and its quantity of 2
    // equals its notify quantity of 2.
    Product bread = Product::fromJson(Json {{"name", "Offline Bread"}, {"price", 0.75}, {"type", 1},
        {"status", 1}, {"uuid", "4f0c43aa-62b6-4a51-9a49-7d6ad9a1c001"}, {"store_id", storeId},
        {"sync_type", "create"}, {"quantity", 2}, {"notify_quantity", 2}});
    // It is written to the local data source only, so no request reaches the back end.
    test::await(locator.get<ProductDataSource>().insert(bread));
    openAt(1600);
    navigator()->push(Routes::productList);
    ASSERT_TRUE(test::waitUntil([&] { return rowNamed(QStringLiteral("Offline Bread")) >= 0; }));
    const int row = rowNamed(QStringLiteral("Offline Bread"));
    // In the wide table the unsent row is marked by a background tint on its name.
    EXPECT_TRUE(cell(row, "name").data(Qt::BackgroundRole).isValid()) << "tinted in the table";
    EXPECT_FALSE(cell(row, "quantity").data(Qt::ForegroundRole).isValid())
        << "the table never colours quantities";

    // In the narrow form the same row shows an unsynced label and a coloured quantity.
    window->resize(900, 900);
    ASSERT_TRUE(test::waitUntil([&] { return table()->narrow(); }));
    EXPECT_EQ(cell(row, "unsync").data().toString(), QStringLiteral("Not synced"));
    EXPECT_EQ(cell(row, "quantity").data().toString(), QStringLiteral("Qty: 2"));
    // Quantity 2 is at its notify quantity, so the narrow list colours it.
    EXPECT_EQ(
        cell(row, "quantity").data(Qt::ForegroundRole).value<QColor>(), QColor(0xD3, 0x2F, 0x2F))
        << "at its notify quantity";

    // Back online, the sync action sends it once and the list shows the back end's rows.
    window.reset();
    comeOnline();
    openAt(1600);
    navigator()->push(Routes::productList);
    // The total of 26 is the 25 back-end products plus the local one.
    ASSERT_TRUE(test::waitUntil([&] { return title().endsWith(QStringLiteral("/26)")); }))
        << title().toStdString();
    click("syncButton");
    // The sync is awaited until the store no longer reports saving, before the rows are checked.
    ASSERT_TRUE(test::waitUntil([&] { return !products().saving(); }));
    ASSERT_TRUE(test::waitUntil([&] { return title().endsWith(QStringLiteral("/26)")); }));
    // After the sync no row keeps the unsent tint.
    for (int r = 0; r < table()->model()->rowCount(); ++r)
        EXPECT_FALSE(cell(r, "name").data(Qt::BackgroundRole).isValid()) << r;
    int stored = 0;
    // The back end is expected to hold the product exactly once; a repeated send would make the
    // count 2.
    for (const Json& p : backend.records(storeId, "products"))
        stored += p.value("name", std::string()) == "Offline Bread";
    EXPECT_EQ(stored, 1);
    // The local list of unsent products is empty after the sync.
    EXPECT_TRUE(test::await(locator.get<ProductDataSource>().getTempProductsFromDb()).empty());
}

class ProductDetailTest : public ProductScreensTest {
protected:
    void SetUp() override
    {
        ProductScreensTest::SetUp();
        Json cola = shelfProduct(99);
        cola["name"] = "Cola";
        cola["barcode"] = "8851234567890";
        // A null user_id is given explicitly, so the detail is shown for a product with no owning
        // user.
        cola["user_id"] = nullptr;
        // One variant with a barcode of its own, so variant labels can be told apart from product
        // labels.
        cola["variants"] = Json::array({Json {{"id", 701}, {"name", "Large"}, {"barcode", "LG-701"},
            {"price", 2.25}, {"is_sale", true}}});
        // colaId is kept for the stock filter and the delete path.
        colaId = backend.add(storeId, "products", cola);
    }

    // Stores one network printer with automatic receipts turned off; its address is the target
    // every label job must reach.
    void addLabelPrinter()
    {
        auto printer = std::make_shared<PrinterModel>();
        printer->name = QStringLiteral("Shelf labels");
        printer->typePrinter = PrinterModel::Type::Network;
        printer->address = QStringLiteral("192.168.1.80");
        printer->port = QStringLiteral("9100");
        printer->uuid = QStringLiteral("7e8c7d6a-1111-4c2d-8e9f-00000000aa01");
        printer->autoPrintReceipt = false;
        PrinterStore& printers = locator.get<PrinterStore>();
        printers.setPrinter(printer);
        // The insert must succeed, or the label dialog would list no printer.
        ASSERT_TRUE(test::await(printers.insert()).ok());
    }

    // The detail of Cola, opened from the wide list's detail button.
    void openCola()
    {
        navigator()->push(Routes::productList);
        ASSERT_TRUE(test::waitUntil([&] { return table()->model()->rowCount() > 0; }));
        // Cola is the 26th product, past the first page of 20, so page 2 is loaded before its row
        // is searched for.
        test::await(products().getProducts(2));
        ASSERT_TRUE(test::waitUntil([&] { return rowNamed(QStringLiteral("Cola")) >= 0; }));
        // The detail cell's centre is clicked through the viewport, as a mouse click would be.
        const QRect button = table()->visualRect(cell(rowNamed(QStringLiteral("Cola")), "detail"));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, button.center());
        ASSERT_TRUE(reaches(Routes::productDetail));
    }

    // Presses print in the label dialog with this count, and returns the barcodes read back
    // from the raster of every job the printer received meanwhile.
    QStringList printLabels(ConfirmDialog* dialog, const QString& count, qsizetype expected)
    {
        auto* field = dialog->findChild<TextFieldWidget*>(QStringLiteral("labelCount"));
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), count);
        // Jobs are counted before printing, so only the jobs from this press are read back.
        const qsizetype before = graph.networkPrinter().jobs.size();
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // With expected at 0 the wait succeeds at once; nothing then waits for a job that should
        // not arrive.
        EXPECT_TRUE(test::waitUntil(
            [&] { return graph.networkPrinter().jobs.size() >= before + expected; }));
        QStringList codes;
        const auto& jobs = graph.networkPrinter().jobs;
        // Each new job is decoded from its raster bytes and read as a barcode; a failed read is
        // listed as "unreadable" so the comparison shows it.
        for (qsizetype i = before; i < jobs.size(); ++i) {
            EXPECT_EQ(jobs[i].target, QStringLiteral("192.168.1.80:9100"));
            const auto read = test::readCode(test::decodeRaster(jobs[i].bytes));
            codes << (read ? read->text : QStringLiteral("unreadable"));
        }
        return codes;
    }

    qint64 colaId = 0;
};

TEST_F(ProductDetailTest, LabelDialogPrintsTheCountedLabelsToTheChosenPrinter)
{
    signIn();
    addLabelPrinter();
    openAt(1600);
    openCola();
    // The price label is polled until the detail has loaded.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* price = screen()->findChild<QLabel*>(QStringLiteral("value_price"));
        return price && price->text() == QStringLiteral("$1.5");
    }));
    // The product is not made from ingredients, so the recipe button stays hidden.
    EXPECT_FALSE(find<QWidget>("recipeButton")->isVisible()) << "ready to sell: no recipe";

    click("printProductLabel");
    ConfirmDialog* dialog = openDialog(window.get(), "labelDialog");
    ASSERT_NE(dialog, nullptr);
    auto* printer = dialog->findChild<QComboBox*>(QStringLiteral("labelPrinter"));
    // Exactly one printer is offered, and it is chosen by default.
    ASSERT_TRUE(test::waitUntil([&] { return printer->count() == 1; }));
    EXPECT_EQ(printer->currentText(), QStringLiteral("Shelf labels")) << "the first is chosen";

    const QString code = QStringLiteral("8851234567890");
    // A count of 3 gives three jobs, each carrying the product's barcode.
    EXPECT_EQ(printLabels(dialog, QStringLiteral("3"), 3), QStringList({code, code, code}));
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays for another print";
    // Letters cannot be typed: the field stays empty, which prints one label.
    EXPECT_EQ(printLabels(dialog, QStringLiteral("abc"), 1), QStringList({code}));
    // "0" prints nothing: the next single print is the only job that arrives.
    printLabels(dialog, QStringLiteral("0"), 0);
    EXPECT_EQ(printLabels(dialog, QStringLiteral("1"), 1), QStringList({code}));

    // A count above the cap says so in the dialog.
    auto* capped = dialog->findChild<QLabel*>(QStringLiteral("labelCountCapped"));
    auto* count = dialog->findChild<TextFieldWidget*>(QStringLiteral("labelCount"));
    count->lineEdit()->clear();
    QTest::keyClicks(count->lineEdit(), QStringLiteral("250"));
    EXPECT_TRUE(capped->isVisible());
    EXPECT_EQ(capped->text(), QStringLiteral("At most 100 labels are printed at a time."));
    // setText is used rather than typed keys; the note must follow a direct change too.
    count->lineEdit()->setText(QStringLiteral("100"));
    EXPECT_FALSE(capped->isVisible());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);

    // A variant's label carries its own code; the count was kept between openings.
    click("printVariantLabel");
    ConfirmDialog* variantDialog = nullptr;
    // The new dialog must differ from the cancelled one, which may still be found while it closes.
    ASSERT_TRUE(test::waitUntil([&] {
        variantDialog = openDialog(window.get(), "labelDialog");
        return variantDialog && variantDialog != dialog;
    }));
    // The last count entered, 100, carries over into the new dialog.
    EXPECT_EQ(variantDialog->findChild<TextFieldWidget*>(QStringLiteral("labelCount"))->text(),
        QStringLiteral("100"));
    EXPECT_EQ(printLabels(variantDialog, QStringLiteral("1"), 1),
        QStringList({QStringLiteral("LG-701")}));
    QTest::mouseClick(variantDialog->cancelButton(), Qt::LeftButton);
}

// With no printer on the terminal the labels have nowhere to go: the user is told so.
TEST_F(ProductDetailTest, LabelsWithoutALabelPrinterSaySoAndSendNothing)
{
    signIn();
    openAt(1600);
    openCola();
    click("printProductLabel");
    ConfirmDialog* dialog = openDialog(window.get(), "labelDialog");
    ASSERT_NE(dialog, nullptr);
    // With no printer added, confirming is expected to print nothing.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(showsBanner(
        QStringLiteral("No label printer is set. Add a printer under Printers first.")));
    // Neither a job nor a dialog close follows the refusal.
    EXPECT_TRUE(graph.networkPrinter().jobs.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
}

TEST_F(ProductDetailTest, StocksShowThisProductsMovementsAndDeleteAsksFirst)
{
    signIn();
    openAt(1600);
    openCola();
    click("stocksButton");
    ASSERT_TRUE(reaches(Routes::stockList));
    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("GET", "/api/stocks").empty(); }));
    // The stock list loads only this product's movements, filtered by product_id.
    EXPECT_EQ(
        queryValue(requestsTo("GET", "/api/stocks").back(), "product_id"), QString::number(colaId));
    navigator()->pop();
    ASSERT_TRUE(reaches(Routes::productDetail));

    // The first pass cancels and must send no DELETE; the second confirms, which leaves the
    // detail.
    for (bool confirm : {false, true}) {
        click("deleteButton");
        QPointer<ConfirmDialog> dialog = openDialog(window.get(), "confirmDialog");
        ASSERT_FALSE(dialog.isNull());
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("deleteQuestion"))->text(),
            QStringLiteral("Are you sure you want to delete this product?"));
        backend.clearRequests();
        QTest::mouseClick(
            confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        if (!confirm) {
            ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
            EXPECT_TRUE(requestsTo("DELETE", "/api/products/" + std::to_string(colaId)).empty());
        }
    }
    // Confirming returns to the list, after exactly one DELETE.
    ASSERT_TRUE(reaches(Routes::productList));
    EXPECT_EQ(requestsTo("DELETE", "/api/products/" + std::to_string(colaId)).size(), 1u);
    // The list reloads showing 20 of 25: Cola is gone from the 26.
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Product list (20/25)"); }));
}

// A restaurant dish made of ingredients: product-level lines for rice and chicken, a variant
// without lines of its own and one whose lines the back end files under the product.
class RecipeTest : public ProductScreensTest {
protected:
    void SetUp() override
    {
        ProductScreensTest::SetUp();
        // Three ingredients; Basil starts outside the recipe, so it can be added later.
        rice = backend.add(storeId, "ingredients", Json {{"name", "Rice"}, {"quantity", 10}});
        chicken = backend.add(storeId, "ingredients", Json {{"name", "Chicken"}, {"quantity", 5}});
        basil = backend.add(storeId, "ingredients", Json {{"name", "Basil"}, {"quantity", 2}});
        // A fixed id makes the save path /api/products/5000/ingredients known in advance.
        const qint64 dishId = 5000;
        // A line with no variant id belongs to the product; passing a variant id files it under
        // that variant.
        const auto line = [&](qint64 ingredient, const char* name, double quantity,
                              Json variant = nullptr) {
            return Json {{"product_id", dishId}, {"variant_id", variant},
                {"ingredient_id", ingredient}, {"ingredient_name", name}, {"quantity", quantity}};
        };
        // Regular has no lines of its own, while Large has its own larger amounts.
        dish = backend.add(storeId, "products",
            Json {{"id", dishId}, {"name", "Chicken Rice"}, {"type", 2}, {"status", 1},
                {"price", 4.0},
                {"product_ingredients",
                    Json::array({line(rice, "Rice", 200), line(chicken, "Chicken", 150)})},
                {"variants",
                    Json::array({Json {{"id", 11}, {"name", "Regular"}, {"price", 4.0}},
                        Json {{"id", 12}, {"name", "Large"}, {"price", 5.5},
                            {"product_ingredients",
                                Json::array({line(rice, "Rice", 300, 12),
                                    line(chicken, "Chicken", 220, 12)})}}})}});
    }

    // Fetches the dish from the back end each time, so a reopen shows the saved copy rather than
    // the local state.
    void openRecipe()
    {
        auto product = std::make_shared<Product>(test::await(products().getProduct(dish)));
        products().setProduct(product);
        products().setProductActionType(QStringLiteral("update"));
        navigator()->push(Routes::productIngredient);
        ASSERT_TRUE(reaches(Routes::productIngredient));
    }
    // Gives "<no field>" for a missing field, so the failed comparison names it rather than
    // dereferencing null.
    QString fieldText(const QString& key) const
    {
        auto* field = screen()->findChild<TextFieldWidget*>(QStringLiteral("qty_") + key);
        return field ? field->text() : QStringLiteral("<no field>");
    }
    void typeInto(const QString& key, const QString& text)
    {
        QLineEdit* edit
            = screen()->findChild<TextFieldWidget*>(QStringLiteral("qty_") + key)->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Field keys join an owner prefix and an ingredient id: product lines use "5000-null-" and
    // variant lines "null-<variant id>-".
    QString key(const char* owner, qint64 ingredient) const
    {
        return QString::fromLatin1(owner) + QString::number(ingredient);
    }

    qint64 rice = 0;
    qint64 chicken = 0;
    qint64 basil = 0;
    qint64 dish = 0;
};

TEST_F(RecipeTest, VariantsKeepTheirOwnQuantitiesThroughASaveAndAReopening)
{
    signIn();
    openAt(1600, "restaurant");
    openRecipe();
    // The product's rice is 200. Regular has no lines, so it shows the product's 200; Large shows
    // its own 300.
    EXPECT_EQ(fieldText(key("5000-null-", rice)), QStringLiteral("200.0"));
    EXPECT_EQ(fieldText(key("null-11-", rice)), QStringLiteral("200.0")) << "from the product";
    EXPECT_EQ(fieldText(key("null-12-", rice)), QStringLiteral("300.0")) << "its own line";
    EXPECT_EQ(fieldText(key("null-12-", chicken)), QStringLiteral("220.0"));

    typeInto(key("null-11-", chicken), QStringLiteral("175"));
    // Letters cannot be typed, so this leaves the product's rice field empty.
    typeInto(key("5000-null-", rice), QStringLiteral("abc"));

    // Basil joins the recipe: the typed quantities stay, every variant gets a field at 1.0.
    ASSERT_TRUE(test::waitUntil([] {
        const auto& list = locator.get<IngredientStore>().ingredientsResponse();
        return list && list->data && list->data->size() == 3;
    }));
    click("addIngredient");
    ConfirmDialog* picker = openDialog(window.get(), "selectIngredientDialog");
    ASSERT_NE(picker, nullptr);
    auto* choices = picker->findChild<QListWidget*>(QStringLiteral("ingredientChoices"));
    // Rice and chicken are already in the recipe, so only Basil is offered.
    ASSERT_EQ(choices->count(), 1) << "only what the recipe does not hold yet";
    QTest::mouseClick(choices->viewport(), Qt::LeftButton, {},
        choices->visualItemRect(choices->item(0)).center());
    // Adding Basil gives each owner a field at 1.0 and keeps the values typed before.
    ASSERT_TRUE(test::waitUntil(
        [&] { return fieldText(key("null-12-", basil)) == QStringLiteral("1.0"); }));
    EXPECT_EQ(fieldText(key("null-11-", chicken)), QStringLiteral("175"));
    EXPECT_EQ(fieldText(key("null-12-", rice)), QStringLiteral("300.0"));

    backend.clearRequests();
    click("saveRecipe");
    ASSERT_TRUE(
        test::waitUntil([&] { return navigator()->currentRoute() != Routes::productIngredient; }));
    // The whole recipe is sent in a single POST.
    const auto sent = requestsTo("POST", "/api/products/5000/ingredients");
    ASSERT_EQ(sent.size(), 1u);
    const Json& body = sent.front().json;
    // Maps each line's ingredient id to its quantity, so the checks do not depend on line order.
    const auto quantities = [](const Json& lines) {
        std::map<qint64, double> byIngredient;
        for (const Json& l : lines)
            byIngredient[l.at("ingredient_id").get<qint64>()] = l.at("quantity").get<double>();
        return byIngredient;
    };
    EXPECT_EQ(quantities(body.at("product_ingredients")),
        (std::map<qint64, double> {{rice, 0.0}, {chicken, 150.0}, {basil, 1.0}}))
        << "letters do not get in: the emptied field saves 0";
    // Both variants are sent: Regular with the product's values plus its own edit, Large with its
    // own lines.
    ASSERT_EQ(body.at("variants").size(), 2u);
    EXPECT_EQ(quantities(body.at("variants")[0].at("product_ingredients")),
        (std::map<qint64, double> {{rice, 200.0}, {chicken, 175.0}, {basil, 1.0}}));
    EXPECT_EQ(quantities(body.at("variants")[1].at("product_ingredients")),
        (std::map<qint64, double> {{rice, 300.0}, {chicken, 220.0}, {basil, 1.0}}));
    // Large's lines keep variant id 12 on the way out.
    for (const Json& l : body.at("variants")[1].at("product_ingredients"))
        EXPECT_EQ(l.at("variant_id"), 12);

    // Reopened from the back end's copy, whose variant lines carry the product id.
    openRecipe();
    EXPECT_EQ(fieldText(key("5000-null-", chicken)), QStringLiteral("150.0"));
    // The typed 175 comes back formatted as 175.0.
    EXPECT_EQ(fieldText(key("null-11-", chicken)), QStringLiteral("175.0"));
    EXPECT_EQ(fieldText(key("null-12-", rice)), QStringLiteral("300.0"));
    EXPECT_EQ(fieldText(key("null-12-", basil)), QStringLiteral("1.0"));
}

// A quantity that is no number is refused under its field; nothing is sent until it is mended.
TEST_F(RecipeTest, AQuantityThatIsNoNumberIsRefused)
{
    signIn();
    openAt(1600, "restaurant");
    openRecipe();
    // Digits and points are let in, so 1.2.3 stays as typed; it is refused only at save.
    typeInto(key("null-12-", rice), QStringLiteral("1.2.3"));
    EXPECT_EQ(fieldText(key("null-12-", rice)), QStringLiteral("1.2.3"));
    backend.clearRequests();
    click("saveRecipe");
    auto* field
        = screen()->findChild<TextFieldWidget*>(QStringLiteral("qty_") + key("null-12-", rice));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->errorText(), QStringLiteral("Enter a valid number"));
    // The refusal keeps the recipe screen open.
    EXPECT_EQ(navigator()->currentRoute(), Routes::productIngredient);

    // Worked example: the thousands comma in 1,250.5 is accepted, and the value is sent as 1250.5.
    typeInto(key("null-12-", rice), QStringLiteral("1,250.5"));
    click("saveRecipe");
    ASSERT_TRUE(
        test::waitUntil([&] { return navigator()->currentRoute() != Routes::productIngredient; }));
    const auto sent = requestsTo("POST", "/api/products/5000/ingredients");
    // One POST in total: the refused save sent nothing.
    ASSERT_EQ(sent.size(), 1u) << "only the mended save was sent";
    bool found = false;
    for (const Json& l : sent.front().json.at("variants")[1].at("product_ingredients"))
        if (l.at("ingredient_id") == rice) {
            found = true;
            EXPECT_EQ(l.at("quantity").get<double>(), 1250.5);
        }
    EXPECT_TRUE(found);
}

// Lines that live on the variants alone are shown in their cards and sent back as they are.
TEST_F(RecipeTest, ARecipeKeptOnlyOnTheVariantsSurvivesASave)
{
    const auto line = [&](qint64 ingredient, const char* name, double quantity, qint64 variant) {
        return Json {{"product_id", 5001}, {"variant_id", variant}, {"ingredient_id", ingredient},
            {"ingredient_name", name}, {"quantity", quantity}};
    };
    // The product has no lines of its own; each variant holds its own, and Large holds two.
    dish = backend.add(storeId, "products",
        Json {{"id", 5001}, {"name", "Iced Tea"}, {"type", 2}, {"status", 1}, {"price", 1.5},
            {"product_ingredients", Json::array()},
            {"variants",
                Json::array({Json {{"id", 21}, {"name", "Small"}, {"price", 1.5},
                                 {"product_ingredients",
                                     Json::array({line(rice, "Tea & Leaves", 0.125, 21)})}},
                    Json {{"id", 22}, {"name", "Large"}, {"price", 2.0},
                        {"product_ingredients",
                            Json::array({line(rice, "Tea & Leaves", 0.25, 22),
                                line(basil, "Basil", 3, 22)})}}})}});
    signIn();
    openAt(1600, "restaurant");
    openRecipe();
    // 0.125 and 0.25 are shown as they are, while the whole number 3 is shown as 3.0.
    EXPECT_EQ(fieldText(key("null-21-", rice)), QStringLiteral("0.125"));
    EXPECT_EQ(fieldText(key("null-22-", rice)), QStringLiteral("0.25"));
    EXPECT_EQ(fieldText(key("null-22-", basil)), QStringLiteral("3.0"));
    typeInto(key("null-22-", basil), QStringLiteral("4"));

    backend.clearRequests();
    click("saveRecipe");
    ASSERT_TRUE(
        test::waitUntil([&] { return navigator()->currentRoute() != Routes::productIngredient; }));
    const auto sent = requestsTo("POST", "/api/products/5001/ingredients");
    ASSERT_EQ(sent.size(), 1u);
    const Json& body = sent.front().json;
    // The product's line list stays empty; the variant lines are not copied up into it.
    EXPECT_TRUE(body.at("product_ingredients").empty());
    ASSERT_EQ(body.at("variants").size(), 2u);
    // Maps each ingredient to its quantity and variant id, so a line moved to the wrong variant
    // shows as a mismatch.
    const auto lines = [](const Json& variant) {
        std::map<qint64, std::pair<double, qint64>> byIngredient;
        for (const Json& l : variant.at("product_ingredients"))
            byIngredient[l.at("ingredient_id").get<qint64>()]
                = {l.at("quantity").get<double>(), l.at("variant_id").get<qint64>()};
        return byIngredient;
    };
    EXPECT_EQ(lines(body.at("variants")[0]),
        (std::map<qint64, std::pair<double, qint64>> {{rice, {0.125, 21}}}));
    EXPECT_EQ(lines(body.at("variants")[1]),
        (std::map<qint64, std::pair<double, qint64>> {{rice, {0.25, 22}}, {basil, {4.0, 22}}}));
}

// An ingredient's name on the product detail is shown as it is, never as markup.
TEST_F(RecipeTest, IngredientNamesOnTheDetailAreShownAsPlainText)
{
    signIn();
    openAt(1600, "restaurant");
    auto product = std::make_shared<Product>(test::await(products().getProduct(dish)));
    (*product->productIngredients)[0]->ingredientName = QStringLiteral("<b>Rice</b> & co");
    products().setProduct(product);
    navigator()->push(Routes::productDetail);
    ASSERT_TRUE(reaches(Routes::productDetail));
    QLabel* shown = nullptr;
    // The label is found by its literal text; a rich-text label would still hold the same string,
    // so the format is checked as well.
    for (QLabel* label : screen()->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("<b>Rice</b> & co"))
            shown = label;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
}

TEST_F(RecipeTest, TheRecipeNeedsTheRightToChangeProducts)
{
    signIn();
    QStringList permissions = test::allPermissions();
    // Removing update_product alone is expected to hide both the recipe entry and its save.
    permissions.removeAll(QStringLiteral("update_product"));
    openAt(1600, "restaurant", permissions);
    products().setProduct(std::make_shared<Product>(test::await(products().getProduct(dish))));
    navigator()->push(Routes::productDetail);
    ASSERT_TRUE(reaches(Routes::productDetail));
    // The wait until the detail is filled ensures that a hidden button means no right, not a
    // screen still loading.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* price = screen()->findChild<QLabel*>(QStringLiteral("value_price"));
        return price && !price->text().isEmpty();
    }));
    EXPECT_FALSE(find<QWidget>("recipeButton")->isVisible());
    // Reaching the recipe screen by route still shows no save button.
    openRecipe();
    EXPECT_FALSE(find<QWidget>("saveRecipe")->isVisible());
}
