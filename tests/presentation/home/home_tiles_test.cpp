/*
 * Tests homeTiles, which turns a store's type and permissions into an ordered list of home tiles.
 * No screen is built here: results are compared by labelKey, route and colour role.
 */
#include <gtest/gtest.h>

#include "domain/entities/store.h"
#include "presentation/home/home_tiles.h"
#include "support/stores.h"

namespace {

// Keeps the label keys in tile order, so a comparison checks both which tiles appear and their
// order.
QStringList labels(const std::vector<HomeTile>& tiles)
{
    QStringList keys;
    for (const HomeTile& tile : tiles)
        keys << tile.labelKey;
    return keys;
}

} // namespace

TEST(HomeTilesTest, GatesFollowPermissionsAndStoreType)
{
    struct Case {
        const char* type;
        QStringList permissions;
        QStringList expected;
    };
    const QStringList all = test::allPermissions();
    const QStringList adminTiles = test::names(
        {"product_list", "category_list", "customer_list", "sale", "order_list", "stocks",
            "supplier_list", "employee_list", "currency_list", "settings", "printers", "reports"});
    // Taken together, the cases show printers in every list and ingredient_list for restaurant and
    // coffee even with no permissions. An unlisted type such as clothing gets the same tiles as
    // mart.
    const Case cases[] = {
        {"mart", all, adminTiles},
        {"restaurant", all,
            test::names({"product_list", "category_list", "table_list", "ingredient_list",
                "customer_list", "sale", "kitchen_display", "order_list", "stocks", "supplier_list",
                "employee_list", "currency_list", "settings", "printers", "reports"})},
        {"coffee", all,
            test::names({"product_list", "category_list", "ingredient_list", "customer_list",
                "sale", "order_display", "order_list", "stocks", "supplier_list", "employee_list",
                "currency_list", "settings", "printers", "reports"})},
        {"coffee", test::names({"kitchen_display"}),
            test::names({"ingredient_list", "order_display", "printers"})},
        {"coffee", test::names({"view_table"}), test::names({"ingredient_list", "printers"})},
        {"coffee", test::names({"view_report"}),
            test::names({"ingredient_list", "printers", "reports"})},
        {"mart", test::names({"kitchen_display", "view_table"}), test::names({"printers"})},
        {"mart", {}, test::names({"printers"})},
        {"restaurant", {}, test::names({"ingredient_list", "printers"})},
        {"clothing", all, adminTiles},
    };
    for (const Case& c : cases) {
        const StoreModel store = test::storeOf(c.type, c.permissions);
        // The message joins the permissions, so a failing case names its store type and permission
        // set.
        EXPECT_EQ(labels(homeTiles(&store)), c.expected)
            << c.type << " " << c.permissions.join(QLatin1Char(',')).toStdString();
    }
}

TEST(HomeTilesTest, WithoutStoreOnlyPrintersRemain)
{
    // A null store still yields the printers tile.
    EXPECT_EQ(labels(homeTiles(nullptr)), test::names({"printers"}));
}

TEST(HomeTilesTest, EachTileOpensItsRouteInItsGroupColour)
{
    const StoreModel store = test::storeOf("restaurant", test::allPermissions());
    // Every tile for a restaurant with all permissions routes to an absolute path and uses one of
    // four tile colour roles.
    for (const HomeTile& tile : homeTiles(&store)) {
        EXPECT_TRUE(tile.route.startsWith(QLatin1Char('/'))) << tile.labelKey.toStdString();
        EXPECT_TRUE(tile.color == ColorRole::tileBlue || tile.color == ColorRole::tileGreen
            || tile.color == ColorRole::tilePurple || tile.color == ColorRole::tileDeepOrange)
            << tile.labelKey.toStdString();
    }
    const auto tiles = homeTiles(&store);
    // Returns a default HomeTile when the key is absent, so a missing tile fails the equality
    // checks below instead of being skipped.
    const auto find = [&](const char* key) {
        for (const HomeTile& tile : tiles)
            if (tile.labelKey == QLatin1String(key))
                return tile;
        return HomeTile {};
    };
    EXPECT_EQ(find("sale").route, QStringLiteral("/pos"));
    EXPECT_EQ(find("sale").color, ColorRole::tileGreen);
    // The label key and the route name differ: employee_list opens /user_list.
    EXPECT_EQ(find("employee_list").route, QStringLiteral("/user_list"));
    EXPECT_EQ(find("stocks").color, ColorRole::tilePurple);
    EXPECT_EQ(find("table_list").color, ColorRole::tileBlue);
    EXPECT_EQ(find("reports").color, ColorRole::tileDeepOrange);
}
