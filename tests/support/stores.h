#pragma once

#include <initializer_list>

#include <QStringList>

#include "domain/entities/store.h"
#include "support/permission_names.h"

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
    QStringList result;
    for (const char* name : permissionNames)
        result << QString::fromLatin1(name);
    return result;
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
