/*
 * Tests of the sale screen against the fake back end the fixture seeds: the order of its first
 * requests, category chips and search queries, out-of-order search answers, the narrow selector,
 * adding by tap, dialog and scanner, unknown barcodes online and offline, and its route. Each test
 * opens a PosScreen, drives it with simulated clicks, keys and scans, then polls with
 * test::waitUntil until the stores or recorded requests settle before checking. Because requests
 * run in parallel and may reach the back end in any order, queries are looked up by their content
 * through queryValue rather than taken as the last one received.
 */
#include "presentation/order/pos_fixture.h"
#include "support/window_input.h"

#include <algorithm>

#include <QSignalSpy>

namespace {

TEST_F(PosScreenTest, OpeningLoadsSavedOrdersThenProductsCustomersAndCategories)
{
    // Added before the screen opens so that its very first requests are recorded in the order the
    // client starts them.
    auto started = std::make_shared<RequestOrder>();
    locator.get<ApiClient>().addInterceptors({started});
    auto pos = openPos();
    // Categories are the last of the four expected paths, so once its request is seen all four
    // have started.
    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("GET", "/api/categories").empty(); }));
    std::vector<std::string> order;
    // Keeps only the first start of each of the four paths; repeats and any other path are
    // dropped, so only the order of first starts is compared.
    for (const std::string& path : started->paths) {
        if ((path == "/api/orders" || path == "/api/products" || path == "/api/customers"
                || path == "/api/categories")
            && std::find(order.begin(), order.end(), path) == order.end())
            order.push_back(path);
    }
    EXPECT_EQ(order,
        (std::vector<std::string> {
            "/api/orders", "/api/products", "/api/customers", "/api/categories"}));
    // Matches the status addProduct gives every seeded product.
    EXPECT_EQ(lastProductsQuery("status"), "1");
    EXPECT_TRUE(sale().newOrder()->uuid) << "a new sale was started";
    EXPECT_EQ(pos->appBar()->title(), QStringLiteral("Sale"));
    EXPECT_TRUE(child<QWidget>(pos.get(), "productArea")->isVisible());
    EXPECT_FALSE(child<QWidget>(pos.get(), "openProductSelector")->isVisible());
}

TEST_F(PosScreenTest, ChipsAndTheWideSearchSendTheirQueries)
{
    auto pos = openPos();
    ASSERT_TRUE(
        test::waitUntil([&] { return pos->findChild<QPushButton*>(QStringLiteral("chip_all")); }));
    // Chip names carry the category id, so this is "chip_" followed by the id the back end
    // returned when Drinks was seeded.
    const QString drinksChip = QStringLiteral("chip_%1").arg(drinks);
    EXPECT_TRUE(pos->findChild<QPushButton*>(drinksChip));
    // Two chips: "All" and Drinks, since "Hidden" was seeded with displays_on_pos false.
    EXPECT_EQ(
        pos->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^chip_"))).size(), 2)
        << "the hidden category has no chip";
    EXPECT_TRUE(child<QPushButton>(pos.get(), "chip_all")->property("selected").toBool());

    QTest::mouseClick(pos->findChild<QPushButton*>(drinksChip), Qt::LeftButton);
    // The chip sends a fresh request filtered by its category, starting again at page 1.
    ASSERT_TRUE(test::waitUntil(
        [&] { return lastProductsQuery("category_id") == std::to_string(drinks); }));
    EXPECT_EQ(lastProductsQuery("page"), "1");
    EXPECT_TRUE(pos->findChild<QPushButton*>(drinksChip)->property("selected").toBool());

    QLineEdit* search = child<QLineEdit>(pos.get(), "searchProduct");
    QTest::keyClicks(search, QStringLiteral("la"));
    std::optional<std::string> query;
    // Each typed letter sends its own request, so the one searching exactly "la" is found by its
    // text instead of taking the last one received.
    ASSERT_TRUE(
        test::waitUntil([&] { return (query = productsQueryWithSearch("la")).has_value(); }));
    EXPECT_EQ(queryValue(*query, "page"), "1");
    // queryValue gives an empty string for a key sent without a value, so category_id travels but
    // is empty rather than the chip's id.
    EXPECT_EQ(queryValue(*query, "category_id"), "") << "the wide search ignores the chip";
    EXPECT_TRUE(pos->findChild<QPushButton*>(drinksChip)->property("selected").toBool());

    // Text set by the program is not a search.
    // (Requests of the letters typed before may still arrive: look for this text only.)
    search->setText(QStringLiteral("ignored"));
    // A letter typed after it searches, and reaches the back end after what the text set would.
    QTest::keyClick(search, Qt::Key_X);
    ASSERT_TRUE(test::waitUntil([&] { return productsQueryWithSearch("ignoredx").has_value(); }));
    // No request ever carried the text put in by setText alone.
    EXPECT_FALSE(productsQueryWithSearch("ignored").has_value());
}

// Searches run in parallel: an earlier search answered after a later one does not replace what
// the later one found.
TEST_F(PosScreenTest, AnEarlierSearchAnsweredLastDoesNotReplaceTheLaterOnesProducts)
{
    auto pos = openPos();
    // Holds the request for the one-letter search "a" at the back end until openGate, so its
    // answer can be made to arrive after the later search.
    const int gate = backend.closeGate("GET", "search=a&");
    QLineEdit* search = child<QLineEdit>(pos.get(), "searchProduct");
    QTest::keyClick(search, Qt::Key_A);
    // One request waiting at the gate means the "a" search has started and is being held.
    ASSERT_TRUE(test::waitUntil([&] { return backend.waitingAt(gate) == 1; }));
    // "at" empties the list, shows what the local copy finds, then what the back end answers.
    QSignalSpy changes(&productStore(), &ProductStore::saleProductsChanged);
    QTest::keyClick(search, Qt::Key_T);
    ProductGrid* grid = child<ProductGrid>(pos.get(), "productGrid");
    const auto shown = [&] {
        std::vector<QString> names;
        for (int row = 0; row < grid->gridModel()->rowCount(); ++row)
            names.push_back(*grid->gridModel()->product(row)->name);
        std::sort(names.begin(), names.end());
        return names;
    };
    // Of the four products only Latte and Water contain "at"; Glass matches "a" alone and Cookie
    // matches neither.
    const std::vector<QString> at = {QStringLiteral("Latte"), QStringLiteral("Water")};
    ASSERT_TRUE(test::waitUntil([&] { return changes.size() >= 3; }));
    ASSERT_EQ(shown(), at);

    // "a" finds the glass too; its answer comes last.
    backend.openGate(gate);
    // Waits until the held answer and everything else is answered and the store has stopped
    // loading; processPending then lets queued signals reach the grid before it is read.
    ASSERT_TRUE(
        test::waitUntil([&] { return backend.idle() && !productStore().loadingSaleProducts(); }));
    test::processPending();
    // Had the late "a" answer been applied, Glass would have joined the list.
    EXPECT_EQ(shown(), at);
    EXPECT_EQ(search->text(), QStringLiteral("at"));
}

TEST_F(PosScreenTest, NarrowLayoutSearchesInTheFullScreenSelector)
{
    // At 1099 pixels wide the product area is hidden, so products are chosen in a selector reached
    // through the screen's window.
    auto pos = openPos(1099);
    EXPECT_FALSE(child<QWidget>(pos.get(), "productArea")->isVisible());
    click(pos.get(), "openProductSelector");
    QLineEdit* search = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        search = pos->window()->findChild<QLineEdit*>(QStringLiteral("selectorSearch"));
        return search && search->isVisible();
    }));
    QTest::keyClicks(search, QStringLiteral("te"));
    std::optional<std::string> query;
    ASSERT_TRUE(
        test::waitUntil([&] { return (query = productsQueryWithSearch("te")).has_value(); }));
    // Both keys must be present but empty; a missing key would give nullopt and fail.
    EXPECT_EQ(queryValue(*query, "page"), "");
    EXPECT_EQ(queryValue(*query, "category_id"), "");
    QWidget* selector = pos->window()->findChild<QWidget*>(QStringLiteral("productSelector"));
    QTest::mouseClick(child<QWidget>(selector, "selectorDone"), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil(
        [&] { return !pos->window()->findChild<QWidget*>(QStringLiteral("productSelector")); }));
}

class NoCategoryPosScreenTest : public PosScreenTest {
protected:
    // With no categories seeded, drinks stays 0, and so does the category_id Latte is added with.
    bool seedCategories() const override { return false; }
};

TEST_F(NoCategoryPosScreenTest, AStoreWithoutCategoriesShowsNoChipAtAll)
{
    // Attached before the screen opens so that the first placement is counted too.
    QSignalSpy placed(&categoryStore(), &CategoryStore::saleCategoriesChanged);
    auto pos = openPos();
    ASSERT_TRUE(test::waitUntil([&] { return !requestsTo("GET", "/api/categories").empty(); }));
    // The local list, then the back end's answer, are placed and the chips built from them.
    ASSERT_TRUE(test::waitUntil([&] { return placed.count() == 2; }));
    test::processPending();
    // Not even chip_all is built when the store has no category.
    EXPECT_TRUE(
        pos->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^chip_"))).isEmpty());
}

TEST_F(PosScreenTest, TapsAddProductsAndBadgesSumTheirLines)
{
    auto pos = openPos();
    ProductGrid* grid = child<ProductGrid>(pos.get(), "productGrid");
    tap(grid, "Water");
    tap(grid, "Water");
    tap(grid, "Cookie"); // its only variant is not for sale: sold as the product
    // Two lines, not three: the second tap on Water raised its line's quantity to 2.
    ASSERT_EQ(sale().items().size(), 2u);
    EXPECT_EQ(sale().items()[0]->quantity, 2.0);
    const int water = rowOf(grid, "Water");
    // The tile's badge shows the quantity of the product in the cart.
    EXPECT_EQ(grid->gridModel()->index(water).data(ProductGridModel::BadgeRole).toDouble(), 2.0);

    const auto latte = grid->gridModel()->product(rowOf(grid, "Latte"));
    sale().addToCart(latte, (*latte->variants)[0], 1);
    sale().addToCart(latte, (*latte->variants)[1], 2);
    const int latteRow = rowOf(grid, "Latte");
    // Latte's badge sums its two variant lines: 1 Small + 2 Large = 3.
    EXPECT_EQ(grid->gridModel()->index(latteRow).data(ProductGridModel::BadgeRole).toDouble(), 3.0);
    // Four lines: Water, Cookie, Latte Small and Latte Large.
    EXPECT_EQ(child<RecordTableView>(pos.get(), "cartLines")->model()->rowCount(), 4);
}

TEST_F(PosScreenTest, TheAddToCartDialogChecksAndCounts)
{
    auto pos = openPos();
    ProductGrid* grid = child<ProductGrid>(pos.get(), "productGrid");
    tap(grid, "Latte");
    AddToCartDialog* dialog = addDialog(pos.get());
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->chosenVariant()) << "two sale variants: none chosen";
    // Confirming with no variant chosen is refused with a banner, and the dialog stays open.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(banner(dialog), QStringLiteral("Please select variant"));
    EXPECT_TRUE(dialog->isVisible());

    // The second variant row is Large, as the cart line's name shows later.
    QTest::mouseClick(child<QWidget>(dialog, "variantRow_1"), Qt::LeftButton);
    ASSERT_TRUE(dialog->chosenVariant());
    QLineEdit* quantity = child<QLineEdit>(dialog, "quantityField");
    struct Case {
        const char* text;
        const char* button;
        const char* expected;
    };
    // Minus takes one off only while the result stays above 0 (1 stays 1, 1.5 becomes 0.5); text
    // that is not a number counts as 0, so plus gives 1.
    for (const Case& c : {Case {"1", "quantityMinus", "1"}, Case {"3", "quantityMinus", "2"},
             Case {"1.5", "quantityMinus", "0.5"}, Case {"abc", "quantityPlus", "1"},
             Case {"2", "quantityPlus", "3"}}) {
        quantity->setText(QString::fromLatin1(c.text));
        QTest::mouseClick(child<QWidget>(dialog, c.button), Qt::LeftButton);
        EXPECT_EQ(quantity->text(), QString::fromLatin1(c.expected)) << c.text << c.button;
    }
    // "1,000,000,000,000" is one past the bound, which shows that commas are read as digit
    // grouping.
    const QString tooLarge = QStringLiteral("The number is too large (at most 999,999,999,999)");
    const std::pair<const char*, QString> refused[]
        = {{"0", QStringLiteral("Quantity should be greater than 0")},
            {"", QStringLiteral("Quantity should be greater than 0")},
            {"-2", QStringLiteral("Quantity should be greater than 0")},
            {"abc", QStringLiteral("Enter a valid number")}, {"100000000000000000000000", tooLarge},
            {"1,000,000,000,000", tooLarge}};
    // Each refused value shows its reason in a banner, which banner() then removes so that it
    // covers no button, and the cart stays empty.
    for (const auto& [bad, reason] : refused) {
        quantity->setText(QString::fromLatin1(bad));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        EXPECT_EQ(banner(dialog), reason) << bad;
        EXPECT_TRUE(sale().items().empty());
    }
    // Typed at the keyboard: what cannot make a number does not get in, the bound holds.
    quantity->selectAll();
    quantity->setFocus();
    // The keys go through the window as a person's would, so the field's own filter drops the "x"
    // and keeps the commas.
    test::typeAsAPerson(
        quantity->window()->windowHandle(), QStringLiteral("9x,007,199,254,740,993"));
    EXPECT_EQ(quantity->text(), QStringLiteral("9,007,199,254,740,993"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // Typing got the digits in, but confirming still refuses the value as past the bound.
    EXPECT_EQ(banner(dialog), tooLarge);
    EXPECT_TRUE(sale().items().empty());
    quantity->setText(QStringLiteral("0.5"));
    QTest::keyClicks(child<QWidget>(dialog, "noteField"), QStringLiteral("no sugar"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().size() == 1; }));
    EXPECT_EQ(sale().items()[0]->name, QStringLiteral("Latte (Large)"));
    EXPECT_EQ(sale().items()[0]->quantity, 0.5);
    EXPECT_EQ(sale().items()[0]->note, QStringLiteral("no sugar"));

    // The next opening starts at rest.
    tap(grid, "Latte");
    // Though the last dialog ended with Large chosen and 0.5 typed, the new one starts at quantity
    // 1 with no variant.
    AddToCartDialog* again = addDialog(pos.get());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->quantityText(), QStringLiteral("1"));
    EXPECT_FALSE(again->chosenVariant());
    again->reject();
}

TEST_F(PosScreenTest, ScansFindProductsAndVariants)
{
    auto pos = openPos();
    struct Case {
        const char* code;
        bool opens;
        const char* chosen; // nullptr: none
    };
    // 333 is Large's barcode, so Large is chosen; 111 is Latte's own barcode, so none is; 444, the
    // barcode of Glass's only variant, opens no dialog.
    for (const Case& c :
        {Case {"333", true, "Large"}, Case {"111", true, nullptr}, Case {"444", false, nullptr}}) {
        SCOPED_TRACE(c.code);
        scan(pos.get(), QString::fromLatin1(c.code));
        AddToCartDialog* dialog = c.opens ? addDialog(pos.get()) : nullptr;
        if (!c.opens) {
            // A code that opens the dialog, scanned after it, is looked up after it.
            scan(pos.get(), QStringLiteral("111"));
            AddToCartDialog* next = addDialog(pos.get());
            ASSERT_TRUE(next);
            // A single dialog with no variant chosen shows the 111 scan was handled on its own,
            // not joined to the 444 before it.
            EXPECT_EQ(pos->findChildren<AddToCartDialog*>().size(), 1);
            EXPECT_FALSE(next->chosenVariant());
            // No creation prompt either, so 444 was not treated as an unknown code.
            EXPECT_FALSE(pos->findChild<QDialog*>(QStringLiteral("createProductDialog")));
            next->reject();
            ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<AddToCartDialog*>(); }));
            continue;
        }
        ASSERT_TRUE(dialog);
        if (c.chosen)
            EXPECT_EQ(dialog->chosenVariant()->name, QString::fromLatin1(c.chosen));
        else
            EXPECT_FALSE(dialog->chosenVariant());
        dialog->reject();
        ASSERT_TRUE(test::waitUntil([&] { return !pos->findChild<AddToCartDialog*>(); }));
    }

    // While a text field has focus the scanner types into it.
    QLineEdit* search = child<QLineEdit>(pos.get(), "searchProduct");
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("333"));
    // Return ends the typing in the field; the code stays as the search text.
    QTest::keyClick(search, Qt::Key_Return);
    // A code scanned after it, outside the field, is looked up after it.
    search->clearFocus();
    scan(pos.get(), QStringLiteral("111"));
    AddToCartDialog* next = addDialog(pos.get());
    ASSERT_TRUE(next);
    EXPECT_EQ(pos->findChildren<AddToCartDialog*>().size(), 1);
    EXPECT_FALSE(next->chosenVariant()) << "the code typed into the field was not scanned";
    next->reject();
    EXPECT_EQ(search->text(), QStringLiteral("333"));
}

TEST_F(PosScreenTest, AnUnknownCodeAnsweredNoChangesNothing)
{
    auto pos = openPos();
    // 999 matches no seeded barcode or variant barcode.
    scan(pos.get(), QStringLiteral("999"));
    ConfirmDialog* ask = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        ask = pos->findChild<ConfirmDialog*>(QStringLiteral("createProductDialog"));
        return ask && ask->isVisible();
    }));
    EXPECT_EQ(child<QLabel>(ask, "createProductQuestion")->text(),
        QStringLiteral("No product has the barcode 999. Do you want to create it?"));
    QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil(
        [&] { return !pos->findChild<ConfirmDialog*>(QStringLiteral("createProductDialog")); }));
    // Cancelling makes no global lookup by barcode.
    EXPECT_TRUE(requestsTo("GET", "/api/products/get-global-by-barcode").empty());
    EXPECT_TRUE(sale().items().empty());

    // A press on the sale screen beside the prompt is a "no" too, and presses nothing there.
    scan(pos.get(), QStringLiteral("999"));
    ASSERT_TRUE(test::waitUntil([&] {
        ask = pos->findChild<ConfirmDialog*>(QStringLiteral("createProductDialog"));
        return ask && ask->isVisible();
    }));
    ProductGrid* grid = child<ProductGrid>(pos.get(), "productGrid");
    const int water = rowOf(grid, "Water");
    // Presses through to the Water tile's spot while the prompt is still shown.
    test::clickThrough(grid->viewport(), grid->tileRect(water).center());
    EXPECT_TRUE(test::waitUntil(
        [&] { return !pos->findChild<ConfirmDialog*>(QStringLiteral("createProductDialog")); }));
    test::processPending();
    EXPECT_TRUE(requestsTo("GET", "/api/products/get-global-by-barcode").empty());
    EXPECT_TRUE(sale().items().empty()) << "the tile behind the prompt was not pressed";
}

TEST_F(PosScreenTest, TheHomeTileOpensTheSaleScreen)
{
    // The widget built for the pos route is owned here and deleted when the test ends.
    std::unique_ptr<QWidget> screen(Routes::build(Routes::pos));
    EXPECT_TRUE(qobject_cast<PosScreen*>(screen.get()));
}

// No back end: an unknown code becomes a product kept on the terminal, and it is sold.
class OfflinePosScreenTest : public PosScreenTest {
protected:
    bool startOffline() const override { return true; }
};

TEST_F(OfflinePosScreenTest, AnUnknownCodeIsCreatedLocallyAndAddedToTheCart)
{
    // Built directly instead of through openPos, which waits for four products to load.
    auto pos = std::make_unique<PosScreen>();
    pos->resize(1600, 900);
    pos->show();
    scan(pos.get(), QStringLiteral("8850999"));
    ConfirmDialog* ask = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        ask = pos->findChild<ConfirmDialog*>(QStringLiteral("createProductDialog"));
        return ask && ask->isVisible();
    }));
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    QWidget* form = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        form = pos->window()->findChild<QWidget*>(QStringLiteral("productFormDialog"));
        return form && form->isVisible();
    }));
    // The product form arrives already filled with the scanned barcode.
    EXPECT_EQ(child<TextFieldWidget>(form, "product_barcode")->text(), QStringLiteral("8850999"));
    type(form, "product_name", QStringLiteral("Notebook"));
    type(form, "price", QStringLiteral("1.25"));
    type(form, "cost", QStringLiteral("0.8"));
    click(form, "save");
    // Saving the form both creates the product and puts one line of it in the cart, at the typed
    // price.
    ASSERT_TRUE(test::waitUntil([&] { return sale().items().size() == 1; }));
    EXPECT_EQ(sale().items()[0]->name, QStringLiteral("Notebook"));
    EXPECT_EQ(sale().items()[0]->price, 1.25);
    const Product local
        = test::await(locator.get<ProductStore>().findProductByBarcode(QStringLiteral("8850999")));
    // The product kept on the terminal is found by its barcode and carries the sync type "create".
    EXPECT_EQ(local.syncType, QStringLiteral("create"));
}

} // namespace
