#include "presentation/order/pos_fixture.h"

#include "core/i18n/app_localizations.h"
#include "presentation/product/product_list_screen.h"
#include "support/window_input.h"

namespace {

// The sale screen with products whose price could not be read: one without a price, one whose
// price is no number, and the fixture's "Glass", whose only sale variant has none.
class UnpricedProductTest : public PosScreenTest {
protected:
    // A tap as a person makes it: pressed where the tile is drawn, through the window.
    static void tapThrough(ProductGrid* grid, const char* name)
    {
        const int row = rowOf(grid, name);
        ASSERT_GE(row, 0) << name;
        ASSERT_TRUE(test::waitUntil([&] { return !grid->tileRect(row).isEmpty(); }));
        test::clickThrough(grid->viewport(), grid->tileRect(row).center());
    }

    void SetUp() override
    {
        PosScreenTest::SetUp();
        addProduct(Json {
            {"name", "Mystery"}, {"uuid", "mystery"}, {"barcode", "555"}, {"price", nullptr}});
        addProduct(
            Json {{"name", "Riddle"}, {"uuid", "riddle"}, {"barcode", "666"}, {"price", "abc"}});
    }
};

// A scan or a tap of a product without a known price says so and adds nothing; a priced
// product still goes in.
TEST_F(UnpricedProductTest, AProductWithoutAKnownPriceIsNotSold)
{
    auto pos = openPos();
    ASSERT_TRUE(test::waitUntil([&] { return loadedProducts() >= 6; }));
    pos->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pos.get()));
    ProductGrid* grid = child<ProductGrid>(pos.get(), "productGrid");
    const auto told = [](const char* name) {
        return translate("price_unknown", {{QStringLiteral("name"), QString::fromLatin1(name)}});
    };
    struct Case {
        const char* way;
        std::function<void()> act;
        const char* name;
    };
    const Case cases[] = {
        {"a scan of a null price", [] { test::scanThrough(QStringLiteral("555")); }, "Mystery"},
        {"a tap on a null price", [&] { tapThrough(grid, "Mystery"); }, "Mystery"},
        {"a scan of a price that is no number", [] { test::scanThrough(QStringLiteral("666")); },
            "Riddle"},
        {"a tap on a price that is no number", [&] { tapThrough(grid, "Riddle"); }, "Riddle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        c.act();
        EXPECT_EQ(banner(pos.get()), told(c.name));
        EXPECT_TRUE(sale().items().empty());
    }

    // A variant without a price: chosen and added in its dialog, it is refused the same way.
    tapThrough(grid, "Glass");
    AddToCartDialog* dialog = addDialog(pos.get());
    ASSERT_TRUE(dialog);
    test::clickThrough(dialog->confirmButton());
    EXPECT_EQ(banner(pos.get()), told("Glass (Tall)"));
    EXPECT_TRUE(sale().items().empty());

    tapThrough(grid, "Water");
    ASSERT_EQ(sale().items().size(), 1u);
    EXPECT_EQ(sale().items().front()->price, 0.5);
}

// Where a product's price could not be read, its tile, its row in the product list and its
// variant in the sale dialog say the price is unknown instead of showing it as free.
TEST_F(UnpricedProductTest, AnUnknownPriceIsShownAsUnknownNotAsZero)
{
    const QString unknown = QStringLiteral("Price unknown");
    auto pos = openPos();
    ASSERT_TRUE(test::waitUntil([&] { return loadedProducts() >= 6; }));
    ProductGrid* grid = child<ProductGrid>(pos.get(), "productGrid");
    const auto tile = [&](const char* name) {
        return grid->gridModel()
            ->index(rowOf(grid, name), 0)
            .data(ProductGridModel::PriceRole)
            .toString();
    };
    EXPECT_EQ(tile("Mystery"), unknown);
    EXPECT_EQ(tile("Riddle"), unknown);
    EXPECT_TRUE(tile("Water").endsWith(QStringLiteral("0.5"))) << tile("Water").toStdString();

    pos->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pos.get()));
    tapThrough(grid, "Glass");
    AddToCartDialog* dialog = addDialog(pos.get());
    ASSERT_TRUE(dialog);
    QWidget* tall = child<QWidget>(dialog, "variantRow_0");
    ASSERT_TRUE(tall);
    QStringList shown;
    for (const QLabel* label : tall->findChildren<QLabel*>())
        shown << label->text();
    EXPECT_EQ(shown, QStringList {unknown});
    dialog->reject();
    test::processPending();
    pos.reset();

    ProductListScreen list;
    list.resize(1400, 900);
    list.show();
    auto* rows = list.findChild<RecordTableView*>();
    ASSERT_TRUE(rows);
    const auto rowOfName = [&](const QString& name) {
        for (int row = 0; row < rows->model()->rowCount(); ++row)
            for (int column = 0; column < rows->model()->columnCount(); ++column)
                if (rows->model()->index(row, column).data().toString() == name)
                    return row;
        return -1;
    };
    ASSERT_TRUE(test::waitUntil([&] { return rowOfName(QStringLiteral("Mystery")) >= 0; }));
    for (const char* name : {"Mystery", "Riddle"}) {
        QStringList cells;
        const int row = rowOfName(QString::fromLatin1(name));
        for (int column = 0; column < rows->model()->columnCount(); ++column)
            cells << rows->model()->index(row, column).data().toString();
        EXPECT_TRUE(cells.contains(unknown)) << name << ": " << cells.join(u'|').toStdString();
    }
}

} // namespace
