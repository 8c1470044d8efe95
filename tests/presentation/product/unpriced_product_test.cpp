#include "presentation/order/pos_fixture.h"

#include "core/i18n/app_localizations.h"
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

} // namespace
