#pragma once

#include <initializer_list>

#include <QStringList>

#include "domain/entities/store.h"

namespace test {

// Texts of plain ASCII literals.
inline QStringList names(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* name : list)
        result << QString::fromLatin1(name);
    return result;
}

// Every permission name the back end hands out.
inline QStringList allPermissions()
{
    return names({"adjust_stock", "create_category", "create_order", "create_product",
        "create_table", "create_user", "delete_category", "delete_currency", "delete_customer",
        "delete_ingredient", "delete_product", "delete_supplier", "delete_table", "delete_user",
        "kitchen_display", "update_category", "update_customer", "update_ingredient",
        "update_product", "update_setting", "update_store", "update_supplier", "update_table",
        "update_user", "view_category", "view_currency", "view_customer", "view_order",
        "view_product", "view_report", "view_supplier", "view_table", "view_user"});
}

// A store of the given type where the user holds exactly these permissions.
inline StoreModel storeOf(const char* storeType, const QStringList& permissions)
{
    StoreModel store;
    store.storeType = QString::fromLatin1(storeType);
    store.permissions.emplace();
    for (const QString& name : permissions) {
        auto permission = std::make_shared<StorePermission>();
        permission->name = name;
        store.permissions->push_back(permission);
    }
    return store;
}

} // namespace test
