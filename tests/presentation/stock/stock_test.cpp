/*
 * Checks the stock cart logic in the StockStore and the screens built on it: the stock history
 * list and the stock adjustment screen, with its tiles, cart, dialogs and scanner input. StockTest
 * signs the owner in with a small catalogue on the fake back end, and each fixture below it builds
 * on that. StockHistoryTest seeds 25 stock movements. StockAdjustmentTest adds more products and
 * drives the adjustment screen through helpers that wait for widgets, tap tiles, scan codes and
 * read banners. The offline fixture runs without a back end, and the lost-answer fixture sends all
 * traffic through a proxy that can drop replies. Every test reads the same store through the
 * locator, the same `backend` request log and the same `window`.
 */
#include "presentation/customer/customer_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>

#include "core/i18n/app_localizations.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_list.h"
#include "domain/entities/currency.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/supplier.h"
#include "presentation/order/widgets/add_to_cart_dialog.h"
#include "presentation/product/store/product_store.h"
#include "presentation/stock/store/stock_store.h"
#include "presentation/widgets/product_grid.h"
#include "support/enter_store.h"
#include "support/resetting_proxy.h"
#include "support/stores.h"
#include "support/window_input.h"

namespace {

// Wraps `Product::fromJson` in a shared pointer, the form the cart calls take.
std::shared_ptr<Product> productOf(const Json& j)
{
    return std::make_shared<Product>(Product::fromJson(j));
}

// Gives a cart line's merge key as `StockStore::lineKey` computes it. A key reads
// "product-variant-ingredient", with "null" for each id that is absent.
QString keyOf(const std::shared_ptr<Stock>& line)
{
    return StockStore::lineKey(*line);
}

} // namespace

// The owner of "Corner Mart" signed in, with two products and an ingredient on the back end.
class StockTest : public CustomerTest {
protected:
    // Order matters here: the base fixture comes up first, the catalogue is put on the back end
    // next, and only then is the owner signed in.
    void SetUp() override
    {
        CustomerTest::SetUp();
        addCatalogue();
        signIn();
    }
    void addCatalogue()
    {
        // Soap's price of 1 differs from its cost of 3 and its stock of 10. Later checks depend on
        // all three: tiles must show 3 and not 1, line totals use cost 3, and a submit of 4 must
        // raise the stock to 14.
        soapId = backend.add(storeId, "products",
            Json {{"name", "Soap"}, {"price", 1.0}, {"cost", 3.0}, {"quantity", 10}, {"type", 1}});
        flourId = backend.add(
            storeId, "ingredients", Json {{"name", "Flour"}, {"cost", 0.8}, {"quantity", 20}});
        supplierId = backend.add(storeId, "suppliers", Json {{"name", "Angkor Wholesale"}});
    }

    // A static accessor for the single StockStore held by the locator. Every test reads the cart
    // through it.
    static StockStore& stock() { return locator.get<StockStore>(); }
    // Builds a new Product object on every call, carrying only id, name and cost. Two calls
    // therefore never share a pointer, so any merge seen in the cart has to come from the line key
    // and not from object identity.
    std::shared_ptr<Product> soap() const
    {
        return productOf(Json {{"id", soapId}, {"name", "Soap"}, {"cost", 3.0}});
    }

    // The ids come from `backend.add` in `addCatalogue`. They stay 0 in fixtures whose SetUp skips
    // that call, such as the offline one.
    qint64 soapId = 0;
    qint64 flourId = 0;
    qint64 supplierId = 0;
};

// Drives the StockStore directly, with no screen shown: merging lines, choosing the cost, changing
// and removing lines, totals and clearing.
TEST_F(StockTest, CartMergesByItemAndTakesTheNearestCost)
{
    // Only the variant with id 7 has its own cost. The variant with id 8 has none, so its line
    // must fall back to the product's cost of 3.
    auto large = std::make_shared<Variant>(Variant::fromJson(Json {{"id", 7}, {"cost", 2.5}}));
    auto small = std::make_shared<Variant>(Variant::fromJson(Json {{"id", 8}}));
    auto flour = std::make_shared<Ingredient>(
        Ingredient::fromJson(Json {{"id", flourId}, {"name", "Flour"}, {"cost", 0.8}}));

    stock().addToCart(soap());
    // The arguments after the product are variant, ingredient, quantity and note. This second add
    // of the same plain Soap goes to the existing line and raises it from 1 to 4.
    stock().addToCart(soap(), nullptr, nullptr, 3.0, QStringLiteral("second delivery"));
    stock().addToCart(soap(), large);
    stock().addToCart(soap(), small);
    // An ingredient line has no product and no variant. Flour is added first with the default
    // quantity of 1 and then with 0.5, which merges to 1.5.
    stock().addToCart(nullptr, nullptr, flour);
    stock().addToCart(nullptr, nullptr, flour, 0.5);
    const StockLines& lines = stock().items();
    // Six adds give four lines: plain Soap, Soap with variant 7, Soap with variant 8, and Flour.
    // The lines keep the order in which they were first added.
    ASSERT_EQ(lines.size(), 4u);
    const QString soapKey = QString::number(soapId) + QStringLiteral("-null-null");
    struct Expected {
        QString key;
        double quantity;
        std::optional<double> cost;
    };
    // Each expected entry pairs a line key with its merged quantity and its cost. The cost is the
    // variant's own where it has one, otherwise the product's or the ingredient's.
    const std::vector<Expected> expected {
        {soapKey, 4.0, 3.0},
        {QString::number(soapId) + QStringLiteral("-7-null"), 1.0, 2.5}, // the variant's cost
        {QString::number(soapId) + QStringLiteral("-8-null"), 1.0, 3.0}, // no variant cost
        {QStringLiteral("null-null-") + QString::number(flourId), 1.5, 0.8},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key.toStdString());
        EXPECT_EQ(keyOf(lines[i]), expected[i].key);
        EXPECT_EQ(lines[i]->quantity, expected[i].quantity);
        EXPECT_EQ(lines[i]->cost, expected[i].cost);
        // No operation was given to `addToCart`, so every line starts as "add".
        EXPECT_EQ(lines[i]->operation, QStringLiteral("add"));
    }
    EXPECT_FALSE(lines[0]->note) << "a merge keeps the line's first note";

    // changeQty keeps the cost when none is given and drops an empty note.
    QSignalSpy changed(&stock(), &StockStore::cartChanged);
    // The arguments are the line, cost, note, operation and quantity. A null cost leaves 3.0 as it
    // is, and the operation becomes "lost".
    stock().changeQty(*lines[0], std::nullopt, std::nullopt, QStringLiteral("lost"), 1.5);
    EXPECT_EQ(changed.count(), 1) << "a change inside a line still redraws the cart";
    EXPECT_EQ(lines[0]->quantity, 1.5);
    EXPECT_EQ(lines[0]->cost, 3.0);
    EXPECT_EQ(lines[0]->operation, QStringLiteral("lost"));
    // This sets the variant-7 line to a cost of 2, the note "shelf" and a quantity of 2. The
    // totals below use these new values.
    stock().changeQty(*lines[1], 2.0, QStringLiteral("shelf"), QStringLiteral("add"), 2.0);
    EXPECT_EQ(lines[1]->note, QStringLiteral("shelf"));

    // This removes the variant-8 line. The Flour line then moves up to index 2, which is what the
    // next assertion checks.
    stock().removeFromCart(*stock().items()[2]);
    ASSERT_EQ(stock().items().size(), 3u);
    EXPECT_EQ(keyOf(stock().items()[2]), expected[3].key) << "the others keep their order";
    // 1.5 x 3 + 2 x 2 + 1.5 x 0.8
    EXPECT_DOUBLE_EQ(stock().totalQuantity(), 5.0);
    EXPECT_DOUBLE_EQ(stock().getTotal(), 4.5 + 4.0 + 1.2);

    // A supplier is set just before `clearCart`, to show that clearing the cart drops the supplier
    // as well.
    stock().setSupplier(std::make_shared<Supplier>());
    stock().clearCart();
    EXPECT_TRUE(stock().items().empty());
    EXPECT_FALSE(stock().supplier());
}

// The products here carry only a uuid and no back-end id, the state of a product made on the
// terminal and not yet synced.
TEST_F(StockTest, UnsentProductsKeepTheirOwnLinesAndAreRefusedAtSubmit)
{
    const auto bread = productOf(Json {{"uuid", "0b5a3c1e-0000-4c2d-8e9f-00000000b001"}});
    const auto rolls = productOf(Json {{"uuid", "0b5a3c1e-0000-4c2d-8e9f-00000000b002"}});
    stock().addToCart(bread);
    stock().addToCart(rolls);
    stock().addToCart(bread);
    // Bread is added twice and Rolls once. The two products still get separate lines, and the
    // second Bread add raises its own line to 2.
    ASSERT_EQ(stock().items().size(), 2u) << "two unsent products never merge";
    EXPECT_EQ(stock().items()[0]->quantity, 2.0);

    // The request log is emptied first, so the check below proves that the refused submit sent no
    // POST at all.
    backend.clearRequests();
    const ActionOutcome<bool> outcome = test::await(stock().stockAdjustment());
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error,
        QStringLiteral("A product in the cart is not synced yet. Sync the products first, then "
                       "submit again."));
    EXPECT_TRUE(requestsTo("POST", "/api/stock-adjustment").empty());
    // After a refused submit the cart is left as it was, so nothing has to be added again.
    EXPECT_EQ(stock().items().size(), 2u);
}

// Checks the JSON body of the POST, that the back end books the quantity, and that a reply with
// "success": false counts as a failure.
TEST_F(StockTest, SubmitSendsTheCartWithItsSupplierAndOnlyTrueOrAbsentCountsAsDone)
{
    auto supplier = std::make_shared<Supplier>();
    supplier->id = supplierId;
    stock().setSupplier(supplier);
    // A quantity of 4 with the note "delivery". It should reach the back end as one item whose
    // cost is 3 and whose variant and ingredient ids are null.
    stock().addToCart(soap(), nullptr, nullptr, 4.0, QStringLiteral("delivery"));

    const ActionOutcome<bool> done = test::await(stock().stockAdjustment());
    ASSERT_TRUE(done.ok()) << done.error.toStdString();
    const auto sent = requestsTo("POST", "/api/stock-adjustment");
    ASSERT_EQ(sent.size(), 1u);
    const Json& body = sent.front().json;
    EXPECT_EQ(body.at("supplier_id"), supplierId);
    ASSERT_EQ(body.at("items").size(), 1u);
    const Json& line = body.at("items")[0];
    EXPECT_EQ(line.at("product_id"), soapId);
    EXPECT_TRUE(line.at("variant_id").is_null());
    EXPECT_TRUE(line.at("ingredient_id").is_null());
    EXPECT_EQ(line.at("operation"), "add");
    EXPECT_EQ(line.at("quantity"), 4.0);
    EXPECT_EQ(line.at("cost"), 3.0);
    EXPECT_EQ(line.at("note"), "delivery");
    // Goes through the back end's product records looking for Soap with 10 + 4 = 14 in stock. This
    // shows that the adjustment was really applied.
    bool added = false;
    for (const Json& p : backend.records(storeId, "products"))
        added = added || (p.value("id", qint64(0)) == soapId && p.value("quantity", 0.0) == 14.0);
    EXPECT_TRUE(added);

    // Taking out more than is in stock: the back end answers "success": false.
    stock().clearCart();
    // This line is added as "add" 500 and then turned into "lost" 500 by `changeQty`. That is far
    // more than the 14 in stock, so the back end refuses it.
    stock().addToCart(soap(), nullptr, nullptr, 500.0);
    stock().changeQty(*stock().items()[0], std::nullopt, std::nullopt, QStringLiteral("lost"), 500);
    const ActionOutcome<bool> refused = test::await(stock().stockAdjustment());
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error,
        QStringLiteral(
            "The stock adjustment was not accepted. Nothing was changed; please try again."));
    // The message says that nothing changed, and the cart is kept so the same adjustment can be
    // sent again.
    EXPECT_EQ(stock().items().size(), 1u) << "the cart stays for another try";
}

// Seeds 24 Soap movements and then one Flour movement, 25 records in all. The history's first page
// shows 20 of them, hence the title "Stocks (20/25)".
class StockHistoryTest : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // When i is a multiple of 4 (4, 8, … 24) the movement is "lost", otherwise it is "add".
        // The quantity is i and the total cost is 3 × i, so record 24 is "lost" 24 with a total of
        // 72.
        for (int i = 1; i <= 24; ++i)
            backend.add(storeId, "stocks",
                Json {{"product_id", soapId}, {"operation", i % 4 ? "add" : "lost"},
                    {"quantity", i}, {"cost", 3.0}, {"total_cost", 3.0 * i},
                    {"note", "count " + std::to_string(i)}, {"product", Json {{"name", "Soap"}}}});
        // The Flour movement is added last, so it is the newest record and heads the history list.
        backend.add(storeId, "stocks",
            Json {{"ingredient_id", flourId}, {"operation", "use"}, {"quantity", 2},
                {"note", "bakery"}, {"ingredient", Json {{"name", "Flour"}}}});
    }
    // Enters the store with every permission and money shown in dollars, then opens the history
    // wide enough for the full table. It fails the test at once if the route is never reached.
    void open()
    {
        test::enterStore(
            "mart", test::allPermissions(), {.id = storeId, .adjust = test::inDollars});
        showApp();
        window->resize(1600, 900);
        navigator()->push(Routes::stockList);
        ASSERT_TRUE(reaches(Routes::stockList));
    }
    QString title() const { return screen()->findChild<AppBar*>()->title(); }
    QString lastQuery(const char* key) const
    {
        const auto loads = requestsTo("GET", "/api/stocks");
        return loads.empty() ? QStringLiteral("<none>")
                             : QUrlQuery(QString::fromStdString(loads.back().rawQuery))
                                   .queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    }
};

TEST_F(StockHistoryTest, PagesAndFiltersByTextAndType)
{
    open();
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Stocks (20/25)"); }))
        << title().toStdString();
    // The model is cast to `RecordModelBase` so that columns can be looked up by their key with
    // `columnOf` rather than by a fixed index.
    auto* table = find<RecordTableView>("stockTable");
    auto* model = static_cast<RecordModelBase*>(table->model());
    // Newest first: the ingredient's movement heads the list.
    EXPECT_EQ(model->index(0, model->columnOf(QStringLiteral("product_name"))).data(),
        QStringLiteral("Flour"));
    EXPECT_EQ(model->index(0, model->columnOf(QStringLiteral("variant_name"))).data(),
        QStringLiteral("Ingredient"));
    EXPECT_EQ(model->index(1, model->columnOf(QStringLiteral("variant_name"))).data(),
        QStringLiteral("-"));
    // Row 1 is Soap's movement 24, a "lost" one. Its quantity is shown as plain "24", and the
    // foreground colour is how the table marks the loss.
    const QModelIndex lost = model->index(1, model->columnOf(QStringLiteral("quantity")));
    EXPECT_EQ(lost.data().toString(), QStringLiteral("24"));
    EXPECT_EQ(lost.data(Qt::ForegroundRole).value<QColor>(), QColor(0xE5, 0x39, 0x35));
    EXPECT_EQ(model->index(1, model->columnOf(QStringLiteral("operation"))).data(),
        QStringLiteral("Lost"));
    EXPECT_EQ(model->index(1, model->columnOf(QStringLiteral("total_cost"))).data(),
        QStringLiteral("$72"));

    // Loading more fetches the remaining 5 records. Once all 25 are shown, the button is hidden.
    click("loadMoreButton");
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Stocks (25/25)"); }));
    EXPECT_FALSE(find<QWidget>("loadMoreButton")->isVisible());

    // The filter: an encoded search and the ingredient type; reset drops both.
    click("searchButton");
    ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = window->findChild<ConfirmDialog*>(QStringLiteral("stockFilterDialog"));
        return dialog && dialog->isVisible();
    }));
    QTest::keyClicks(
        dialog->findChild<QLineEdit*>(QStringLiteral("filterSearch")), QStringLiteral("count 1&2"));
    auto* type = dialog->findChild<QComboBox*>(QStringLiteral("filterType"));
    // `setCurrentIndex` does not emit `activated`, which Qt sends only on a user's choice. The
    // signal is emitted here by hand so the dialog picks up the type.
    type->setCurrentIndex(2);
    emit type->activated(2);
    // The log is cleared so that the wait below can only match the load that the confirmed filter
    // causes.
    backend.clearRequests();
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // A blank travels as "+", the reserved characters percent-encoded.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto loads = requestsTo("GET", "/api/stocks");
        return !loads.empty()
            && loads.back().rawQuery.find("search=count+1%262") != std::string::npos;
    }));
    EXPECT_EQ(lastQuery("product_type"), QStringLiteral("ingredient"));
    // A new filter starts the paging again at page 1.
    EXPECT_EQ(lastQuery("page"), QStringLiteral("1"));

    click("searchButton");
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = window->findChild<ConfirmDialog*>(QStringLiteral("stockFilterDialog"));
        return dialog && dialog->isVisible();
    }));
    // The dialog opens again on the type it last confirmed, index 2.
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("filterType"))->currentIndex(), 2);
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("resetFilter")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Stocks (20/25)"); }));
    EXPECT_EQ(lastQuery("product_type"), QString());
    EXPECT_EQ(lastQuery("search"), QString());
}

// The history's filter closes as the order and report filters do: on a press beside it, which
// presses nothing behind it, and on Escape.
TEST_F(StockHistoryTest, TheFilterClosesOnAPressBesideItAndOnEscape)
{
    open();
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Stocks (20/25)"); }));
    // Runs the same open-and-close cycle twice: first closing by a press outside the dialog, then
    // by Escape.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "a press beside it");
        click("searchButton");
        // Closed, the dialog may be deleted at once.
        QPointer<ConfirmDialog> dialog;
        ASSERT_TRUE(test::waitUntil([&] {
            dialog = window->findChild<ConfirmDialog*>(QStringLiteral("stockFilterDialog"));
            return dialog && dialog->isVisible();
        }));
        if (byEscape)
            test::keyThrough(Qt::Key_Escape);
        else
            test::clickThrough(window->centralWidget(), QPoint(5, window->height() - 5));
        EXPECT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    }
}

TEST_F(StockHistoryTest, TheNarrowListLabelsEveryFigure)
{
    open();
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Stocks (20/25)"); }));
    // At 1000 wide the table switches to its narrow layout. The separate figure columns give way
    // to combined columns whose values carry labels.
    window->resize(1000, 900);
    auto* table = find<RecordTableView>("stockTable");
    ASSERT_TRUE(test::waitUntil([&] { return table->narrow(); }));
    auto* model = static_cast<RecordModelBase*>(table->model());
    const auto cell = [&](int row, const char* key) {
        return model->index(row, model->columnOf(QString::fromLatin1(key)));
    };
    // The quantity column is hidden and `stock_in` is shown instead. That cell carries the "Stock
    // in:" label and keeps the same loss colour as the wide quantity cell.
    EXPECT_TRUE(table->isColumnHidden(model->columnOf(QStringLiteral("quantity"))));
    EXPECT_FALSE(table->isColumnHidden(model->columnOf(QStringLiteral("stock_in"))));
    // In the narrow layout the item cell puts the name, the variant or "Ingredient" tag, and the
    // operation on two lines.
    EXPECT_EQ(cell(0, "item").data().toString(), QStringLiteral("Flour · Ingredient\nUsed"));
    EXPECT_EQ(cell(1, "item").data().toString(), QStringLiteral("Soap\nLost"));
    EXPECT_EQ(cell(1, "stock_in").data().toString(), QStringLiteral("Stock in: 24"));
    EXPECT_EQ(
        cell(1, "stock_in").data(Qt::ForegroundRole).value<QColor>(), QColor(0xE5, 0x39, 0x35));
    // The cost of 3 and the total of 3 × 24 = 72 share one cell as two labelled lines.
    EXPECT_EQ(cell(1, "costs").data().toString(), QStringLiteral("Cost: $3\nTotal cost: $72"));
    EXPECT_TRUE(cell(1, "by_when").data().toString().startsWith(QStringLiteral("Operator: ")));
    EXPECT_EQ(cell(1, "narrow_note").data().toString(), QStringLiteral("count 24"));
}

TEST_F(StockHistoryTest, At1280TheDatesShowWhole)
{
    open();
    // The window is resized right after `open`. The check then waits for the first page's 20 rows,
    // so the widths it reads belong to the 1280 layout.
    window->resize(1280, 800);
    auto* table = find<RecordTableView>("stockTable");
    ASSERT_TRUE(test::waitUntil([&] { return table->model()->rowCount() == 20; }));
    ASSERT_FALSE(table->narrow());
    auto* model = static_cast<RecordModelBase*>(table->model());
    const int date = model->columnOf(QStringLiteral("created_at"));
    const QString shown = model->index(0, date).data().toString();
    ASSERT_FALSE(shown.isEmpty());
    // The date column must be strictly wider than its first date's rendered text, so the date is
    // not cut short.
    EXPECT_GT(table->columnWidth(date), table->fontMetrics().horizontalAdvance(shown));
}

TEST_F(StockHistoryTest, AdjustButtonsFollowThePermissionAndTheStoreType)
{
    // Enters the store with no permissions and without the dollar setting used elsewhere. This
    // shows that the adjust buttons depend on the permission and on the store type.
    test::enterStore("mart", {}, {.id = storeId});
    showApp();
    navigator()->push(Routes::stockList);
    ASSERT_TRUE(reaches(Routes::stockList));
    EXPECT_FALSE(find<QWidget>("adjustProduct")->isEnabled());
    EXPECT_FALSE(find<QWidget>("adjustIngredient")->isVisible()) << "a mart keeps no ingredients";
}

// Adds Rice and Tea, opens the adjustment screen, and wraps the waits and gestures that the
// adjustment tests share.
class StockAdjustmentTest : public StockTest {
protected:
    // Rice, and Tea with two variants, beside Soap; the store counts in dollars.
    void open(bool online = true, const QStringList& permissions = test::allPermissions())
    {
        // Rice has 3 in stock against a notify level of 5, so its tile is marked low. Tea's two
        // variants have prices but no cost, so their lines take Tea's cost of 2.
        backend.add(storeId, "products",
            Json {{"name", "Rice"}, {"cost", 1.0}, {"quantity", 3}, {"notify_quantity", 5},
                {"type", 1}});
        backend.add(storeId, "products",
            Json {{"name", "Tea"}, {"cost", 2.0}, {"quantity", 8}, {"type", 1},
                {"variants",
                    Json::array({Json {{"id", 51}, {"name", "Green"}, {"price", 2.5}},
                        Json {{"id", 52}, {"name", "Black"}, {"price", 3.0}}})}});
        test::enterStore("mart", permissions, {.id = storeId, .adjust = test::inDollars});
        showApp();
        window->resize(1600, 900);
        // The product type is set on the store before the route is pushed.
        stock().setProductType(QStringLiteral("product"));
        navigator()->push(Routes::stockAdjustment);
        ASSERT_TRUE(reaches(Routes::stockAdjustment));
        // With a back end, `open` waits for at least Soap, Rice and Tea to be on the tiles.
        // Offline it does not wait, since no tiles load from a server.
        if (online) {
            ASSERT_TRUE(test::waitUntil([&] { return tiles()->gridModel()->rowCount() >= 3; }));
        }
    }
    ProductGrid* tiles(const char* name = "stockTiles") const { return find<ProductGrid>(name); }
    // Searches the grid model row by row for the first product whose name matches. It returns -1
    // while the product is not loaded.
    int rowOf(const char* name, const char* grid = "stockTiles") const
    {
        ProductGridModel* model = tiles(grid)->gridModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->product(row)->name == QString::fromLatin1(name))
                return row;
        return -1;
    }
    // Reads one role of the named tile. It uses the main grid only.
    QVariant tileData(const char* name, int role) const
    {
        return tiles()->gridModel()->index(rowOf(name)).data(role);
    }
    void tapTile(const char* name, const char* grid = "stockTiles")
    {
        ProductGrid* view = tiles(grid);
        // After a submit the tiles are asked for again: the tile is tapped once it is back.
        int row = -1;
        ASSERT_TRUE(test::waitUntil([&] {
            row = rowOf(name, grid);
            return row >= 0 && !view->tileRect(row).isEmpty();
        })) << name;
        // Clicks the centre of the tile's rectangle. The rectangle is in viewport coordinates, so
        // the click goes to the viewport and not to the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->tileRect(row).center());
    }
    // Waits for a visible ConfirmDialog with this object name. If several exist, the last visible
    // one is taken. It returns null if none appears in time, so callers must assert on the result.
    ConfirmDialog* dialogNamed(const char* name) const
    {
        ConfirmDialog* found = nullptr;
        test::waitUntil([&] {
            for (auto* d : window->findChildren<ConfirmDialog*>(QString::fromLatin1(name)))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    // Waits for a visible AddToCartDialog and returns it, or returns null if none shows in time.
    AddToCartDialog* variantDialog() const
    {
        AddToCartDialog* found = nullptr;
        test::waitUntil([&] {
            found = window->findChild<AddToCartDialog*>();
            return found && found->isVisible();
        });
        return found;
    }
    // The banner a window shows; it is then taken away so it covers no button.
    static QString takeBanner(QWidget* on)
    {
        QString text;
        NotificationBanner* shown = nullptr;
        test::waitUntil([&] {
            shown = NotificationBanner::current(on);
            text = shown ? shown->message() : QString();
            return !text.isEmpty();
        });
        // The banner is deleted after its text is read. That way it cannot cover the next button
        // and cannot be read again by a later wait.
        delete shown;
        return text;
    }
    // A keyboard-wedge scanner: the code's keys quickly, then Enter, to whatever has the focus.
    void scan(const QString& code)
    {
        // Keys go to the widget that has the focus, or to the screen if nothing has it. A focused
        // search field would therefore take the code as typed text.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : screen();
        test::atScannerPace(code, [target](auto key) { QTest::keyClick(target, key); });
    }
    // Scans a code no product has and says yes: the product form that opens, or null.
    QWidget* createFromScan(const QString& code)
    {
        scan(code);
        ConfirmDialog* ask = dialogNamed("createProductDialog");
        if (!ask)
            return nullptr;
        QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
        QWidget* form = nullptr;
        test::waitUntil([&] {
            form = window->findChild<QWidget*>(QStringLiteral("productFormDialog"));
            return form && form->isVisible();
        });
        return form && form->isVisible() ? form : nullptr;
    }

    // Clicks the centre of the first cell of the cart row, which opens that line's dialog.
    void openLine(int row)
    {
        auto* cart = find<RecordTableView>("stockCart");
        QTest::mouseClick(cart->viewport(), Qt::LeftButton, {},
            cart->visualRect(cart->model()->index(row, 0)).center());
    }
};

TEST_F(StockAdjustmentTest, TilesShowCostStockAndTheCartCountOfEveryVariant)
{
    open();
    // The tile shows the cost of $3 and not Soap's price of 1, because this is a stock adjustment.
    EXPECT_EQ(tileData("Soap", ProductGridModel::PriceRole), QStringLiteral("$3"))
        << "the cost, not the price";
    EXPECT_EQ(tileData("Soap", ProductGridModel::StockRole), QStringLiteral("Qty:10"));
    EXPECT_TRUE(tileData("Rice", ProductGridModel::LowStockRole).toBool()) << "3 of at least 5";
    EXPECT_FALSE(tileData("Soap", ProductGridModel::LowStockRole).toBool());

    tapTile("Soap");
    tapTile("Soap");
    ASSERT_TRUE(test::waitUntil([&] { return !stock().items().empty(); }));
    // Soap was tapped twice, giving one line with a quantity of 2, so its badge is 2. Rice has no
    // line, so its badge is 0.
    EXPECT_EQ(tileData("Soap", ProductGridModel::BadgeRole).toDouble(), 2.0);
    EXPECT_EQ(tileData("Rice", ProductGridModel::BadgeRole).toDouble(), 0.0);
    const auto tea = tiles()->gridModel()->product(rowOf("Tea"));
    // Variant 51 is added with 1.5 and variant 52 with 2. Tea's one badge adds both lines, giving
    // 3.5.
    stock().addToCart(tea, (*tea->variants)[0], nullptr, 1.5);
    stock().addToCart(tea, (*tea->variants)[1], nullptr, 2.0);
    EXPECT_EQ(tileData("Tea", ProductGridModel::BadgeRole).toDouble(), 3.5)
        << "the sum over the product's variants";

    // Narrow windows: the cart alone, the tiles in the picker opened from the app bar.
    window->resize(1000, 800);
    ASSERT_TRUE(test::waitUntil([&] { return find<QWidget>("pickProducts")->isVisible(); }));
    // Below the wide layout the grid is hidden. The products are reached through the
    // `pickProducts` button in the app bar.
    EXPECT_FALSE(tiles()->isVisible());
    click("pickProducts");
    ASSERT_TRUE(test::waitUntil([&] { return tiles("stockPickerTiles")->isVisible(); }));
    EXPECT_EQ(window->focusWidget(), find<QWidget>("searchProduct"))
        << "the picker opens with its search holding the keyboard";
    EXPECT_TRUE(find<QWidget>("createProduct")->isVisible());
    tapTile("Rice", "stockPickerTiles");
    // Tapping Rice in the picker adds a fourth line: Soap, Tea 51, Tea 52 and Rice.
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 4; }));
    EXPECT_EQ(tileData("Rice", ProductGridModel::BadgeRole).toDouble(), 1.0);
    click("pickerDone");
    ASSERT_TRUE(test::waitUntil([&] { return find<QWidget>("stockCart")->isVisible(); }));
    // The total reads "(6.5) $14". The quantity is 2 + 1.5 + 2 + 1 = 6.5, and the cost is 2 × 3 +
    // 3.5 × 2 + 1 × 1 = 14.
    EXPECT_EQ(find<QLabel>("cartTotal")->text(), QStringLiteral("(6.5) $14"));

    // The picker's own arrow leads back to the cart; the screen's, which leaves the
    // adjustment, is not offered meanwhile.
    click("pickProducts");
    ASSERT_TRUE(test::waitUntil([&] { return find<QWidget>("pickerBack")->isVisible(); }));
    // While the picker is open, the screen's own back button is hidden. Pressing it would leave
    // the adjustment.
    EXPECT_FALSE(screen()->findChild<AppBar*>()->backButton()->isVisible());
    click("pickerBack");
    ASSERT_TRUE(test::waitUntil([&] { return find<QWidget>("stockCart")->isVisible(); }));
    EXPECT_EQ(navigator()->currentRoute(), Routes::stockAdjustment);
    EXPECT_EQ(stock().items().size(), 4u) << "the cart is kept";
    EXPECT_TRUE(screen()->findChild<AppBar*>()->backButton()->isVisible());
}

TEST_F(StockAdjustmentTest, TheVariantDialogAsksForAVariantAndAQuantityAboveZero)
{
    open();
    tapTile("Tea");
    AddToCartDialog* dialog = variantDialog();
    ASSERT_TRUE(dialog);
    // Tea has two variants, so the dialog starts with none chosen and waits for the user to pick
    // one.
    EXPECT_FALSE(dialog->chosenVariant()) << "two variants: none chosen";
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // Confirming with no variant chosen gives this banner. The dialog stays open and no line is
    // added.
    EXPECT_EQ(takeBanner(dialog), QStringLiteral("Please select variant"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(stock().items().empty());

    // Row index 1 is the second variant, id 52. The line checked below carries that id.
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("variantRow_1")), Qt::LeftButton);
    ASSERT_TRUE(dialog->chosenVariant());
    auto* quantity = dialog->findChild<QLineEdit*>(QStringLiteral("quantityField"));
    // Each entry pairs a rejected quantity with the banner it must raise. The checks cover zero,
    // empty and negative input, input that is not a number, and numbers above 999,999,999,999,
    // whether written plain or with grouping commas.
    const std::pair<const char*, const char*> refused[]
        = {{"0", "Quantity should be greater than 0"}, {"", "Quantity should be greater than 0"},
            {"-2", "Quantity should be greater than 0"}, {"abc", "Enter a valid number"},
            {"1.2.3", "Enter a valid number"},
            {"1000000000000", "The number is too large (at most 999,999,999,999)"},
            {"9,007,199,254,740,993", "The number is too large (at most 999,999,999,999)"}};
    for (const auto& [bad, reason] : refused) {
        quantity->setText(QString::fromLatin1(bad));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        EXPECT_EQ(takeBanner(dialog), QString::fromUtf8(reason)) << bad;
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_TRUE(stock().items().empty());
    quantity->setText(QStringLiteral("2.5"));
    QTest::keyClicks(
        dialog->findChild<QWidget*>(QStringLiteral("noteField")), QStringLiteral("dented"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 1; }));
    const Stock& line = *stock().items()[0];
    EXPECT_EQ(line.variantId, 52);
    EXPECT_EQ(line.quantity, 2.5);
    EXPECT_EQ(line.note, QStringLiteral("dented"));
    // The cost is 2.0 because variant 52 has no cost of its own, so Tea's cost is used.
    EXPECT_EQ(line.cost, 2.0) << "the variant has no cost: the product's";

    // The next opening starts afresh, and a second add of the same variant raises its line.
    tapTile("Tea");
    AddToCartDialog* again = variantDialog();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->chosenVariant());
    // The dialog opens again with no variant chosen and a quantity of "1". That 1 is what raises
    // the existing line from 2.5 to 3.5.
    EXPECT_EQ(again->quantityText(), QStringLiteral("1"));
    QTest::mouseClick(again->findChild<QWidget*>(QStringLiteral("variantRow_1")), Qt::LeftButton);
    QTest::mouseClick(again->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return stock().items()[0]->quantity == 3.5; }));
    EXPECT_EQ(stock().items().size(), 1u);
}

TEST_F(StockAdjustmentTest, AnUnknownCodeOffersToCreateTheProductWhichLandsInTheCart)
{
    // Only the shared catalogue knows this barcode, not the store. It is used below to fill in the
    // new product's form.
    backend.addGlobalProduct(
        Json {{"name", "Angkor Beer"}, {"barcode", "8850002"}, {"price", 1.5}, {"cost", 1.0}});
    open();
    // Tapping a tile, a chip or the cart leaves the keys to the scanner.
    tapTile("Soap");
    QTest::mouseClick(find<QWidget>("categoryChip"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !stock().items().empty(); }));
    openLine(0);
    ConfirmDialog* lineDialog = dialogNamed("cartLineDialog");
    ASSERT_TRUE(lineDialog);
    QTest::mouseClick(lineDialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !window->findChild<ConfirmDialog*>(QStringLiteral("cartLineDialog")); }));
    // The cart is emptied so that the product created below ends up as the only line.
    stock().clearCart();
    scan(QStringLiteral("8850001"));
    ConfirmDialog* ask = dialogNamed("createProductDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("createProductQuestion"))->text(),
        QStringLiteral("No product has the barcode 8850001. Do you want to create it?"));
    QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !window->findChild<ConfirmDialog*>(QStringLiteral("createProductDialog")); }));
    // When the create question is declined, the barcode is never looked up in the shared
    // catalogue.
    EXPECT_TRUE(requestsTo("GET", "/api/products/get-global-by-barcode").empty())
        << "\"no\" ends the flow";
    EXPECT_TRUE(stock().items().empty());

    // Known to the shared catalogue: the form starts from its product.
    QWidget* form = createFromScan(QStringLiteral("8850002"));
    ASSERT_TRUE(form);
    // Returns the form's field widget with the given object name.
    auto field = [&](const char* name) {
        return form->findChild<TextFieldWidget*>(QString::fromLatin1(name));
    };
    EXPECT_EQ(field("product_name")->text(), QStringLiteral("Angkor Beer"));
    EXPECT_EQ(field("product_barcode")->text(), QStringLiteral("8850002"));
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("scan_barcode"))->isVisible())
        << "a mart's new product can take its code from a scanner";
    backend.clearRequests();
    QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 1; }));
    const Stock& line = *stock().items()[0];
    EXPECT_EQ(line.product->name, QStringLiteral("Angkor Beer"));
    // A positive back-end id shows that the form saved the product online before adding it to the
    // cart.
    EXPECT_GT(line.productId.value_or(0), 0) << "saved on the back end";
    EXPECT_EQ(line.quantity, 1.0);
    EXPECT_EQ(line.operation, QStringLiteral("add"));
    ASSERT_TRUE(test::waitUntil([&] { return rowOf("Angkor Beer") >= 0; }))
        << "the tiles are loaded again";
    const auto reloads = requestsTo("GET", "/api/products");
    ASSERT_FALSE(reloads.empty());
    // After the save, the tiles are reloaded with no search in the query, so the new product is
    // included.
    EXPECT_EQ(QUrlQuery(QString::fromStdString(reloads.back().rawQuery))
                  .queryItemValue(QStringLiteral("search")),
        QString());
}

TEST_F(StockAdjustmentTest, OnlyAUserWhoMayCreateProductsIsOfferedToCreateOne)
{
    QStringList permissions = test::allPermissions();
    // Removing only `create_product` from the permissions should suppress both ways of creating a
    // product: after a scan and from the picker.
    permissions.removeAll(QStringLiteral("create_product"));
    open(true, permissions);
    // The focus is put on the screen so the scan is not typed into the search field.
    screen()->setFocus();
    scan(QStringLiteral("8850001"));
    // Without the permission, an unknown code only brings up a banner and no create question.
    EXPECT_EQ(takeBanner(window.get()), QStringLiteral("Product not found"));
    EXPECT_FALSE(window->findChild<ConfirmDialog*>(QStringLiteral("createProductDialog")));
    window->resize(1000, 800);
    ASSERT_TRUE(test::waitUntil([&] { return find<QWidget>("pickProducts")->isVisible(); }));
    click("pickProducts");
    ASSERT_TRUE(test::waitUntil([&] { return tiles("stockPickerTiles")->isVisible(); }));
    EXPECT_FALSE(find<QWidget>("createProduct")->isVisible());
}

// Without a back end the new product is kept on the terminal and counted by its uuid.
class OfflineStockAdjustmentTest : public StockAdjustmentTest {
protected:
    // Skips the catalogue and the sign-in of `StockTest::SetUp` and starts offline instead. So
    // `soapId` and the other ids stay 0 here.
    void SetUp() override
    {
        CustomerTest::SetUp();
        startOffline();
    }
};

TEST_F(OfflineStockAdjustmentTest, AnUnknownCodeIsCreatedOnTheTerminalAndCounted)
{
    // `false` tells `open` not to wait for tiles, since no back end is there to send them.
    open(false);
    screen()->setFocus(); // not in the search field, which would take the keys
    QWidget* form = createFromScan(QStringLiteral("8850999"));
    ASSERT_TRUE(form);
    auto field = [&](const char* name) {
        // Unlike the online test's helper, this returns the inner line edit, so keys can be typed
        // into it.
        return form->findChild<TextFieldWidget*>(QString::fromLatin1(name))->lineEdit();
    };
    EXPECT_EQ(field("product_barcode")->text(), QStringLiteral("8850999"));
    QTest::keyClicks(field("product_name"), QStringLiteral("Notebook"));
    QTest::keyClicks(field("price"), QStringLiteral("1.25"));
    QTest::keyClicks(field("cost"), QStringLiteral("0.8"));
    QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 1; }));
    const Stock& line = *stock().items()[0];
    EXPECT_EQ(line.product->name, QStringLiteral("Notebook"));
    // The line has no product id because the product exists only on the terminal. The local store
    // records it with the sync type "create".
    EXPECT_FALSE(line.productId) << "not on the back end yet";
    EXPECT_EQ(line.cost, 0.8);
    const Product local
        = test::await(locator.get<ProductStore>().findProductByBarcode(QStringLiteral("8850999")));
    EXPECT_EQ(local.syncType, QStringLiteral("create"));
}

// Every decimal of a line's quantity and cost is shown, so confirming unchanged keeps them.
TEST_F(StockAdjustmentTest, ALineDialogKeepsEveryDecimal)
{
    open();
    tapTile("Soap");
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 1u; }));
    // Sets the cost to 0.0012 and the quantity to 0.125. These have more decimals than the cart's
    // usual display of money and quantities.
    stock().changeQty(*stock().items()[0], 0.0012, std::nullopt, QStringLiteral("add"), 0.125);
    openLine(0);
    const QPointer<ConfirmDialog> line(dialogNamed("cartLineDialog"));
    ASSERT_FALSE(line.isNull());
    EXPECT_EQ(line->findChild<TextFieldWidget*>(QStringLiteral("lineQuantity"))->text(),
        QStringLiteral("0.125"));
    EXPECT_EQ(line->findChild<TextFieldWidget*>(QStringLiteral("lineCost"))->text(),
        QStringLiteral("0.0012"));
    // Confirming without touching anything must keep both values exactly as they were.
    QTest::mouseClick(line->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return line.isNull() || !line->isVisible(); }));
    EXPECT_EQ(stock().items()[0]->quantity, 0.125);
    EXPECT_EQ(stock().items()[0]->cost, 0.0012);
}

// The supplier picker reopens with the search whose results it shows.
TEST_F(StockAdjustmentTest, TheSupplierPickerReopensWithItsLastSearch)
{
    open();
    click("supplierButton");
    ConfirmDialog* picker = dialogNamed("supplierPicker");
    ASSERT_NE(picker, nullptr);
    backend.clearRequests();
    // The typed search has to produce a request with search=Mek before the picker is closed, so
    // the search is known to have been applied.
    QTest::keyClicks(
        picker->findChild<QLineEdit*>(QStringLiteral("supplierSearch")), QStringLiteral("Mek"));
    ASSERT_TRUE(test::waitUntil([&] {
        const auto asked = requestsTo("GET", "/api/suppliers");
        return std::any_of(asked.cbegin(), asked.cend(), [](const auto& request) {
            return request.rawQuery.find("search=Mek") != std::string::npos;
        });
    }));
    // A QPointer is used because the picker may be deleted once it closes.
    const QPointer<ConfirmDialog> first(picker);
    QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("confirmClose")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return first.isNull() || !first->isVisible(); }));
    click("supplierButton");
    picker = dialogNamed("supplierPicker");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->findChild<QLineEdit*>(QStringLiteral("supplierSearch"))->text(),
        QStringLiteral("Mek"));
}

TEST_F(StockAdjustmentTest, CartLinesSupplierCreatedInlineAndSubmit)
{
    open();
    tapTile("Soap");
    tapTile("Soap");
    tapTile("Rice");
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 2u; }));
    // The total is "(3) $7": Soap 2 × 3 plus Rice 1 × 1, with a quantity of 3.
    EXPECT_EQ(find<QLabel>("cartTotal")->text(), QStringLiteral("(3) $7"));

    // The line dialog starts from the line itself: its quantity unformatted, its operation.
    stock().changeQty(*stock().items()[0], std::nullopt, std::nullopt, QStringLiteral("add"), 1250);
    openLine(0);
    ConfirmDialog* line = dialogNamed("cartLineDialog");
    ASSERT_NE(line, nullptr);
    const QPointer<ConfirmDialog> first(line);
    EXPECT_EQ(line->findChild<TextFieldWidget*>(QStringLiteral("lineQuantity"))->text(),
        QStringLiteral("1250"));
    auto* operation = line->findChild<QComboBox*>(QStringLiteral("lineOperation"));
    // The operation is chosen through the combo's item data and not through its text, so this
    // works whatever the display language.
    operation->setCurrentIndex(operation->findData(QStringLiteral("lost")));
    QTest::mouseClick(line->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(
        test::waitUntil([&] { return stock().items()[0]->operation == QStringLiteral("lost"); }));
    EXPECT_EQ(stock().items()[0]->quantity, 1250.0) << "confirming unchanged keeps 1250";
    // The first dialog is gone before the next opens (the next may take its address).
    ASSERT_TRUE(test::waitUntil([&] { return first.isNull() || !first->isVisible(); }));
    openLine(1);
    ConfirmDialog* other = dialogNamed("cartLineDialog");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->findChild<QComboBox*>(QStringLiteral("lineOperation"))->currentData(),
        QStringLiteral("add"))
        << "a new line's own operation, not the one last picked";
    QTest::mouseClick(other->cancelButton(), Qt::LeftButton);
    // Soap goes back to "add" with a quantity of 2, so the submit counts 2 + 1 = 3 items and the
    // stock rises to 12.
    stock().changeQty(*stock().items()[0], std::nullopt, std::nullopt, QStringLiteral("add"), 2);

    // A supplier made from the picker becomes the adjustment's.
    click("supplierButton");
    ConfirmDialog* picker = dialogNamed("supplierPicker");
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("addSupplier")), Qt::LeftButton);
    TextFieldWidget* name = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Several supplier forms may exist, so only a visible one is used. Its name field then
        // gets the new name.
        for (auto* form : window->findChildren<QWidget*>(QStringLiteral("supplierCUScreen")))
            if (form->isVisible())
                name = form->findChild<TextFieldWidget*>(QStringLiteral("nameField"));
        return name != nullptr;
    }));
    QTest::keyClicks(name->lineEdit(), QStringLiteral("Mekong Beverages"));
    QTest::mouseClick(
        name->window()->findChild<QWidget*>(QStringLiteral("saveButton")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] {
        return stock().supplier() && stock().supplier()->name == QStringLiteral("Mekong Beverages");
    }));
    // The supplier saved from the form has a back-end id. The POST below must carry that id as
    // `supplier_id`.
    const qint64 newSupplier = stock().supplier()->id.value_or(0);
    EXPECT_GT(newSupplier, 0);
    // Its details open once the picker has closed.
    ConfirmDialog* view = dialogNamed("supplierView");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->findChild<QLabel*>(QStringLiteral("supplierDetails"))
                    ->text()
                    .contains(QStringLiteral("Mekong Beverages")));
    QTest::mouseClick(view->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(stock().supplier()) << "\"ok\" keeps the supplier";

    backend.clearRequests();
    click("submitAdjustment");
    ConfirmDialog* submit = dialogNamed("submitDialog");
    ASSERT_NE(submit, nullptr);
    EXPECT_EQ(submit->findChild<QLabel*>(QStringLiteral("submitQuestion"))->text(),
        QStringLiteral("Submit the adjustment of 3 items?"));
    QTest::mouseClick(submit->confirmButton(), Qt::LeftButton);
    // A successful submit empties the cart and drops the supplier.
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().empty(); }));
    const auto sent = requestsTo("POST", "/api/stock-adjustment");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().json.at("supplier_id"), newSupplier);
    EXPECT_EQ(sent.front().json.at("items").size(), 2u);
    EXPECT_FALSE(stock().supplier());
    // The tiles show the new stock: 10 soaps and 2 more.
    EXPECT_TRUE(test::waitUntil([&] {
        return rowOf("Soap") >= 0
            && tileData("Soap", ProductGridModel::StockRole) == QStringLiteral("Qty:12");
    })) << tileData("Soap", ProductGridModel::StockRole).toString().toStdString();
}

TEST_F(StockAdjustmentTest, AScannedVariantBarcodeChoosesThatVariant)
{
    // Cola's own barcode and each variant's barcode are all different. A scan of a variant code
    // should preselect that variant, and a scan of the product code should preselect none.
    backend.add(storeId, "products",
        Json {{"uuid", "cola"}, {"name", "Cola"}, {"barcode", "885100"}, {"cost", 0.4}, {"type", 1},
            {"variants",
                Json::array({Json {{"id", 61}, {"name", "Can"}, {"barcode", "885101"}},
                    Json {{"id", 62}, {"name", "Bottle"}, {"barcode", "885102"}}})}});
    open();
    ASSERT_TRUE(test::waitUntil([&] { return rowOf("Cola") >= 0; }));
    // After a tile tap the search field does not have the focus, so the scan goes to the scanner
    // handling.
    tapTile("Soap"); // the keys go to the scanner, not the search field
    // Each pair is a scanned code and the variant id expected to be chosen, or none for the
    // product's own code.
    for (const auto& [code, variant] : {std::pair {"885102", std::optional<qint64>(62)},
             std::pair {"885100", std::optional<qint64>()}}) {
        scan(QString::fromLatin1(code));
        AddToCartDialog* dialog = variantDialog();
        ASSERT_TRUE(dialog) << code;
        const auto chosen = dialog->chosenVariant();
        EXPECT_EQ(chosen ? chosen->id : std::nullopt, variant) << code;
        // The dialog is rejected, and the test waits until it is gone. The next scan then opens a
        // new dialog and does not find this one.
        dialog->reject();
        ASSERT_TRUE(test::waitUntil([&] { return !window->findChild<AddToCartDialog*>(); }));
    }
}

TEST_F(StockAdjustmentTest, SearchingLooksInEveryCategory)
{
    // `displays_on_pos` is set so the category gets a chip on the screen.
    const qint64 drinks
        = backend.add(storeId, "categories", Json {{"name", "Drinks"}, {"displays_on_pos", true}});
    open();
    // Soda is added after `open`, so it first appears when the chip is clicked and the tiles
    // reload.
    backend.add(storeId, "products",
        Json {{"name", "Soda"}, {"cost", 0.5}, {"type", 1}, {"category_id", drinks}});
    QPushButton* chip = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (auto* c : screen()->findChildren<QPushButton*>(QStringLiteral("categoryChip")))
            if (c->text() == QStringLiteral("Drinks"))
                chip = c;
        return chip != nullptr;
    }));
    QTest::mouseClick(chip, Qt::LeftButton);
    // Within Drinks only Soda is shown, so the grid has exactly one row.
    ASSERT_TRUE(test::waitUntil([&] { return tiles()->gridModel()->rowCount() == 1; }));
    QTest::keyClicks(find<QLineEdit>("searchProduct"), QStringLiteral("S"));
    ASSERT_TRUE(test::waitUntil([&] { return rowOf("Soap") >= 0 && rowOf("Soda") >= 0; }))
        << "the search is not kept inside Drinks";
    const auto sent = requestsTo("GET", "/api/products");
    ASSERT_FALSE(sent.empty());
    // The product search is sent without a `category_id`. That is how it finds Soap, which is not
    // in Drinks. The chip stays marked as selected all the same.
    EXPECT_EQ(QUrlQuery(QString::fromStdString(sent.back().rawQuery))
                  .queryItemValue(QStringLiteral("category_id")),
        QString());
    for (auto* c : screen()->findChildren<QPushButton*>(QStringLiteral("categoryChip"))) {
        if (c->text() == QStringLiteral("Drinks")) {
            EXPECT_TRUE(c->property("selected").toBool()) << "the chip stays chosen";
        }
    }
}

TEST_F(StockAdjustmentTest, At1280TheCartKeepsTheNamesReadable)
{
    open();
    window->resize(1280, 800);
    tapTile("Soap");
    const auto tea = tiles()->gridModel()->product(rowOf("Tea"));
    // This adds variant index 1, Black, with a quantity of 1250 and a note. The cart row is
    // expected to read "1,250 x $2", using Tea's cost of 2.
    stock().addToCart(tea, (*tea->variants)[1], nullptr, 1250, QStringLiteral("dented boxes"));
    auto* cart = find<RecordTableView>("stockCart");
    ASSERT_TRUE(
        test::waitUntil([&] { return cart->isVisible() && cart->model()->rowCount() == 2; }));
    auto* model = static_cast<RecordModelBase*>(cart->model());
    const int name = model->columnOf(QStringLiteral("name"));
    const QString line = model->index(1, name).data().toString();
    EXPECT_EQ(line, QStringLiteral("Tea (Black)\n1,250 x $2  ·  Added  ·  dented boxes"));
    // There are 40 pixels to spare beyond the name's text, which leaves room for the product
    // picture next to the name.
    EXPECT_GT(cart->columnWidth(name),
        cart->fontMetrics().horizontalAdvance(QStringLiteral("Tea (Black)")) + 40)
        << "the name and its picture fit";
}

TEST_F(StockAdjustmentTest, TheLineDialogStepsBelowOneAndReadsAGroupedCost)
{
    open();
    tapTile("Soap");
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 1; }));
    // Starting from 2.5, each minus step takes 1 off: 1.5, then 0.5. At 0.5 a further press leaves
    // the value unchanged and the button is disabled.
    stock().changeQty(*stock().items()[0], std::nullopt, std::nullopt, QStringLiteral("add"), 2.5);
    openLine(0);
    ConfirmDialog* line = dialogNamed("cartLineDialog");
    ASSERT_NE(line, nullptr);
    auto* quantity = line->findChild<TextFieldWidget*>(QStringLiteral("lineQuantity"));
    auto* minus = line->findChild<QPushButton*>(QStringLiteral("quantityMinus"));
    for (const char* shown : {"1.5", "0.5", "0.5"}) {
        QTest::mouseClick(minus, Qt::LeftButton);
        EXPECT_EQ(quantity->text(), QString::fromLatin1(shown));
    }
    EXPECT_FALSE(minus->isEnabled());
    // A typed quantity above 1 can be stepped down again.
    quantity->lineEdit()->clear();
    // After typing 3, the minus button is enabled again, and one press gives 2.
    QTest::keyClicks(quantity->lineEdit(), QStringLiteral("3"));
    EXPECT_TRUE(minus->isEnabled());
    QTest::mouseClick(minus, Qt::LeftButton);
    EXPECT_EQ(quantity->text(), QStringLiteral("2"));
    auto* cost = line->findChild<TextFieldWidget*>(QStringLiteral("lineCost"));
    cost->lineEdit()->clear();
    // A cost typed with a grouping comma is shown as typed and read as 1200.5 when confirmed.
    QTest::keyClicks(cost->lineEdit(), QStringLiteral("1,200.5"));
    EXPECT_EQ(cost->text(), QStringLiteral("1,200.5"));
    QTest::mouseClick(line->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return stock().items()[0]->cost == 1200.5; }));
    EXPECT_EQ(stock().items()[0]->quantity, 2.0);
}

// A stock line's quantity past the bound, or a cost that is no number, keeps the dialog open
// with the reason under the field and changes nothing.
TEST_F(StockAdjustmentTest, TheLineDialogRefusesAQuantityPastTheBoundAndACostThatIsNoNumber)
{
    open();
    tapTile("Soap");
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 1; }));
    openLine(0);
    const QPointer<ConfirmDialog> line(dialogNamed("cartLineDialog"));
    ASSERT_FALSE(line.isNull());
    auto* quantity = line->findChild<TextFieldWidget*>(QStringLiteral("lineQuantity"));
    auto* cost = line->findChild<TextFieldWidget*>(QStringLiteral("lineCost"));
    QWindow* window = line->window()->windowHandle();
    // Focuses the field, selects its text and deletes it, then types the new text key by key
    // through the dialog's window.
    const auto typeOver = [window](TextFieldWidget* field, const char* keys) {
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClick(window, Qt::Key_Backspace);
        test::typeAsAPerson(window, QString::fromLatin1(keys));
    };
    // A quantity above 999,999,999,999 and a cost with two points are both refused when confirmed.
    // Each reason is shown under its own field.
    typeOver(quantity, "9,007,199,254,740,993");
    typeOver(cost, "2..5");
    EXPECT_EQ(quantity->text(), QStringLiteral("9,007,199,254,740,993"));
    QTest::mouseClick(line->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(
        quantity->errorText(), QStringLiteral("The number is too large (at most 999,999,999,999)"));
    EXPECT_EQ(cost->errorText(), QStringLiteral("Enter a valid number"));
    ASSERT_FALSE(line.isNull());
    EXPECT_TRUE(line->isVisible()) << "refused: the dialog stays";
    // A refused confirm does not change the line, which keeps the quantity of 1 it got from the
    // tile tap.
    EXPECT_EQ(stock().items()[0]->quantity, 1.0);

    typeOver(quantity, "999,999,999,999");
    typeOver(cost, "2.5");
    QTest::mouseClick(line->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return stock().items()[0]->cost == 2.5; }));
    // 999,999,999,999 is itself accepted, so the bound includes that value.
    EXPECT_EQ(stock().items()[0]->quantity, 999'999'999'999.0);
}

// The terminal reaches the back end through a proxy that can lose answers on the way back.
class LostAnswerStockTest : public StockAdjustmentTest {
protected:
    // Like StockTest, but the app is built on the proxy's URL in English and signs in and picks
    // the store itself. So every request passes through the proxy.
    void SetUp() override
    {
        CustomerTest::SetUp();
        addCatalogue();
        proxy = std::make_unique<test::ResettingProxy>(backend.port());
        usePicker();
        graph.build({proxy->baseUrl(), QStringLiteral("en")});
        ASSERT_TRUE(test::await(users().login(ownerEmail, ownerPassword)).ok());
        chooseStore();
    }
    void TearDown() override
    {
        // The proxy is released only after the base teardown, so it still exists while that
        // teardown runs.
        StockAdjustmentTest::TearDown();
        proxy.reset();
    }
    // Confirms the submission (first the risk of sending again when `resend`) and waits for
    // its dialog to close.
    void submitOnce(bool resend = false)
    {
        click("submitAdjustment");
        if (resend) {
            ConfirmDialog* risk = dialogNamed("resendDialog");
            ASSERT_NE(risk, nullptr);
            QTest::mouseClick(risk->confirmButton(), Qt::LeftButton);
        }
        ConfirmDialog* asked = dialogNamed("submitDialog");
        ASSERT_NE(asked, nullptr);
        const QPointer<ConfirmDialog> dialog(asked);
        QTest::mouseClick(asked->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }))
            << "the dialog closes after an unknown outcome too";
    }
    // Counts the stock records on the back end, the number of adjustment lines it has actually
    // booked.
    size_t booked() const { return backend.records(storeId, "stocks").size(); }

    std::unique_ptr<test::ResettingProxy> proxy;
};

TEST_F(LostAnswerStockTest, ALostAnswerIsCheckedInTheHistoryBeforeAnotherSubmit)
{
    open();
    // The history the adjustment was opened from.
    stock().getStocks(1);
    ASSERT_TRUE(test::waitUntil([&] { return stock().stocksResponse().has_value(); }));
    tapTile("Soap");
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 1; }));

    // Booked, answer lost: the history reloaded after it shows the line, so it is done.
    backend.clearRequests();
    // The next reply to a POST to /api/stock-adjustment is dropped. The back end books the
    // adjustment, but the terminal never hears back.
    proxy->loseAnswers(1, "POST", "/api/stock-adjustment");
    submitOnce();
    // The reloaded history lists the booked line, so the store treats the submit as done and
    // clears the cart. Only one POST was sent.
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().empty(); }));
    EXPECT_EQ(requestsTo("POST", "/api/stock-adjustment").size(), 1u);
    EXPECT_FALSE(requestsTo("GET", "/api/stocks").empty()) << "the history was reloaded";
    EXPECT_EQ(booked(), 1u);

    // Refused, and that answer lost: the history does not show it, the cart stays and the
    // next "submit" only checks the history again while the answer is still owed.
    tapTile("Soap");
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 1; }));
    // The line is changed to "delete" 50. Soap now has 11 in stock after the first booking, so the
    // back end refuses this adjustment.
    stock().changeQty(
        *stock().items()[0], std::nullopt, std::nullopt, QStringLiteral("delete"), 50);
    backend.clearRequests();
    proxy->loseAnswers(1, "POST", "/api/stock-adjustment");
    submitOnce();
    EXPECT_TRUE(showsBanner(QStringLiteral("The connection broke before the server answered, and "
                                           "the stock history does not show this adjustment. "
                                           "Check the stock history before submitting again.")));
    ASSERT_EQ(stock().items().size(), 1u) << "the cart stays";
    EXPECT_EQ(requestsTo("POST", "/api/stock-adjustment").size(), 1u);
    EXPECT_FALSE(requestsTo("GET", "/api/stocks").empty());
    // Once the history has been checked, `mustCheckHistory` clears, while `submissionUnconfirmed`
    // stays true. The next submit therefore goes through the resend risk dialog.
    EXPECT_FALSE(stock().mustCheckHistory()) << "checked: the cashier may send it again";

    // The retry the screen offers, its risk accepted, sends the corrected cart once.
    EXPECT_TRUE(stock().submissionUnconfirmed());
    // The quantity is cut to 2 so the resent adjustment is accepted. After it, two records are
    // booked in all.
    stock().changeQty(*stock().items()[0], std::nullopt, std::nullopt, QStringLiteral("delete"), 2);
    backend.clearRequests();
    submitOnce(true);
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().empty(); }));
    EXPECT_EQ(requestsTo("POST", "/api/stock-adjustment").size(), 1u);
    EXPECT_EQ(booked(), 2u);
}

// Booked, its answer lost, and the history's first page does not show it (the history lists
// another search): Submit does not post the cart again unasked. It asks first, naming the risk;
// declined, nothing is sent. Once the history shows the line, the accepted Submit finds the cart
// booked and sends nothing.
TEST_F(LostAnswerStockTest, ASubmissionTheHistoryDoesNotShowIsSentAgainOnlyWhenTheRiskIsAccepted)
{
    open();
    // The history is loaded with the search "delivery". A page filtered this way does not confirm
    // the lost submission.
    stock().getStocks(1, QStringLiteral("delivery"));
    ASSERT_TRUE(test::waitUntil([&] { return stock().stocksResponse().has_value(); }));
    tapTile("Soap");
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 1; }));
    backend.clearRequests();
    proxy->loseAnswers(1, "POST", "/api/stock-adjustment");
    submitOnce();
    // The adjustment was booked but its reply was lost. Since the filtered history does not show
    // it, the cart stays and a banner asks the user to check the history.
    EXPECT_TRUE(showsBanner(translate("stock_adjustment_check_history")));
    ASSERT_EQ(stock().items().size(), 1u);
    EXPECT_EQ(booked(), 1u);

    click("submitAdjustment");
    ConfirmDialog* risk = dialogNamed("resendDialog");
    ASSERT_NE(risk, nullptr);
    auto* question = risk->findChild<QLabel*>(QStringLiteral("resendQuestion"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), translate("stock_adjustment_resend_risk"));
    QTest::mouseClick(risk->cancelButton(), Qt::LeftButton);
    // Pending events are handled first, so a submit dialog that would follow the declined risk
    // dialog has had its chance to appear.
    test::processPending();
    for (auto* shown : window->findChildren<ConfirmDialog*>(QStringLiteral("submitDialog")))
        EXPECT_FALSE(shown->isVisible()) << "declined: no submission is asked for";
    // The count is still the single POST from the first submit, since the log was not cleared
    // afterwards.
    EXPECT_EQ(requestsTo("POST", "/api/stock-adjustment").size(), 1u);
    EXPECT_EQ(stock().items().size(), 1u);

    // The search is removed from the history parameters, so the next check reads an unfiltered
    // history that shows the booked line.
    stock().getStocksParams().search.reset();
    submitOnce(true);
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().empty(); }));
    // Still one POST: the accepted resend found the cart already booked, sent nothing and cleared
    // the cart.
    EXPECT_EQ(requestsTo("POST", "/api/stock-adjustment").size(), 1u);
    EXPECT_EQ(booked(), 1u);
    EXPECT_FALSE(stock().submissionUnconfirmed());
}

// The filter opens with its search field holding the keyboard: what the clerk types first is
// the search.
TEST_F(StockHistoryTest, TheFilterOpensReadyForTyping)
{
    open();
    ASSERT_TRUE(test::waitUntil([&] { return title() == QStringLiteral("Stocks (20/25)"); }));
    click("searchButton");
    QPointer<ConfirmDialog> dialog;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = window->findChild<ConfirmDialog*>(QStringLiteral("stockFilterDialog"));
        return dialog && dialog->isVisible();
    }));
    // The text is typed into whichever window has the keyboard. It reaching the filter's search
    // field shows that the field has the focus.
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("milk"));
    auto* search = dialog->findChild<QLineEdit*>();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->text(), QStringLiteral("milk"));
    // Escape closes the filter, so the test does not leave it open.
    test::keyThrough(Qt::Key_Escape);
}

// The supplier picker and a cart line's dialog open with their first field holding the
// keyboard: the search typed at once, the quantity replaced by the first digit.
TEST_F(StockAdjustmentTest, ThePickerAndTheLineDialogOpenReadyForTyping)
{
    open();
    click("supplierButton");
    ConfirmDialog* picker = dialogNamed("supplierPicker");
    ASSERT_NE(picker, nullptr);
    // The first keys typed after the picker opens end up in its search field.
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("Gold"));
    EXPECT_EQ(picker->findChild<QLineEdit*>(QStringLiteral("supplierSearch"))->text(),
        QStringLiteral("Gold"));
    const QPointer<ConfirmDialog> shown(picker);
    test::keyThrough(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return shown.isNull() || !shown->isVisible(); }));

    tapTile("Soap");
    ASSERT_TRUE(test::waitUntil([&] { return stock().items().size() == 1u; }));
    openLine(0);
    ConfirmDialog* line = dialogNamed("cartLineDialog");
    ASSERT_NE(line, nullptr);
    // The quantity field starts at 1. A single typed "5" gives "5", so the old text was replaced
    // and not added to.
    test::typeAsAPerson(test::keyboardWindow(), QStringLiteral("5"));
    EXPECT_EQ(line->findChild<TextFieldWidget*>(QStringLiteral("lineQuantity"))->text(),
        QStringLiteral("5"));
    test::keyThrough(Qt::Key_Escape);
}
