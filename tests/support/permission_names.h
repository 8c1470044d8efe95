#pragma once

#include <array>

namespace test {

// Every permission name the back end hands out, in its order: the fake back end numbers them
// from 1 in this order, and a test that wants every right takes them all. A new permission goes
// here and nowhere else.
inline constexpr auto permissionNames = std::to_array<const char*>({
    "adjust_stock",
    "create_category",
    "create_order",
    "create_product",
    "create_table",
    "create_user",
    "delete_category",
    "delete_currency",
    "delete_customer",
    "delete_ingredient",
    "delete_product",
    "delete_supplier",
    "delete_table",
    "delete_user",
    "kitchen_display",
    "update_category",
    "update_customer",
    "update_ingredient",
    "update_product",
    "update_setting",
    "update_store",
    "update_supplier",
    "update_table",
    "update_user",
    "view_category",
    "view_currency",
    "view_customer",
    "view_order",
    "view_product",
    "view_report",
    "view_supplier",
    "view_table",
    "view_user",
});

} // namespace test
