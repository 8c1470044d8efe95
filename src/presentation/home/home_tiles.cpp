/*
 * Decides which home tiles to show and checks whether a route has a screen. A fixed table pairs
 * each tile, given by its label key, route, colour and icon, with a gate that tests the current
 * store's permissions or type; the table's order is the order of the grid. homeTiles walks the
 * table and keeps the tiles whose gate passes for the given store, and a tile with no gate shows
 * even when there is no store. hasScreen looks the route up in the app's route table.
 */
#include "presentation/home/home_tiles.h"

#include <functional>

#include "core/widgets/routes.h"
#include "domain/entities/store.h"

namespace {

// A null gate marks a tile that is shown in every case, the printers tile being the only one in
// the table.
struct TileRule {
    HomeTile tile;
    std::function<bool(const StoreModel&)> gate;
};

std::function<bool(const StoreModel&)> can(const char* permission)
{
    // The permission name is converted once, when the gate is made, not on each test.
    return [name = QString::fromLatin1(permission)](const StoreModel& s) { return s.can(name); };
}

std::function<bool(const StoreModel&)> canIn(const char* permission, const char* storeType)
{
    // Both the permission and an exact store type are required: a store of type coffee with
    // kitchen_display gets the order display tile but not the kitchen display tile.
    return [name = QString::fromLatin1(permission), type = QString::fromLatin1(storeType)](
               const StoreModel& s) { return s.can(name) && s.storeType == type; };
}

const std::vector<TileRule>& rules()
{
    // The colours group the tiles: lists in blue, selling in green, stock in purple,
    // administration in deep orange.
    constexpr ColorRole blue = ColorRole::tileBlue;
    constexpr ColorRole green = ColorRole::tileGreen;
    constexpr ColorRole purple = ColorRole::tilePurple;
    constexpr ColorRole deepOrange = ColorRole::tileDeepOrange;
    const auto tile
        = [](const char* label, const QString& route, ColorRole color, const char* icon) {
              return HomeTile {QString::fromLatin1(label), route, color, QString::fromLatin1(icon)};
          };
    // Built once on the first call and reused afterwards; the entries appear in the grid in this
    // order.
    static const std::vector<TileRule> table = {
        {tile("product_list", Routes::productList, blue, "list"), can("view_product")},
        {tile("category_list", Routes::categoryList, blue, "category"), can("view_category")},
        {tile("table_list", Routes::tableList, blue, "table"), canIn("view_table", "restaurant")},
        {tile("ingredient_list", Routes::ingredientList, blue, "flask"),
            [](const StoreModel& s) { return s.shouldHaveIngredient(); }},
        {tile("customer_list", Routes::customerList, blue, "people_outline"), can("view_customer")},
        {tile("sale", Routes::pos, green, "shopping_bag"), can("create_order")},
        {tile("kitchen_display", Routes::kitchenDisplay, green, "restaurant"),
            canIn("kitchen_display", "restaurant")},
        {tile("order_display", Routes::coffeeOrderDisplay, green, "coffee_maker"),
            canIn("kitchen_display", "coffee")},
        {tile("order_list", Routes::orderList, green, "shopping_cart"), can("view_order")},
        {tile("stocks", Routes::stockList, purple, "quantity"), can("adjust_stock")},
        {tile("supplier_list", Routes::supplierList, purple, "snowflake"), can("view_supplier")},
        {tile("employee_list", Routes::userList, deepOrange, "people"), can("view_user")},
        {tile("currency_list", Routes::currencyList, deepOrange, "money"), can("view_currency")},
        {tile("settings", Routes::setting, deepOrange, "settings"), can("update_setting")},
        {tile("printers", Routes::printerList, deepOrange, "printer"), nullptr},
        {tile("reports", Routes::report, deepOrange, "line_chart"), can("view_report")},
    };
    return table;
}

} // namespace

std::vector<HomeTile> homeTiles(const StoreModel* store)
{
    std::vector<HomeTile> shown;
    for (const TileRule& rule : rules()) {
        // For a null store every gated tile is dropped: only the printers tile remains.
        const bool allowed = !rule.gate || (store && rule.gate(*store));
        if (allowed)
            shown.push_back(rule.tile);
    }
    return shown;
}

bool hasScreen(const QString& route)
{
    const auto& table = Routes::routes();
    const auto it = table.constFind(route);
    // True only when the route is in the table and its entry converts to true, so a route that is
    // listed but empty counts as having no screen.
    return it != table.cend() && static_cast<bool>(*it);
}
