#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/json/json.h"
#include "domain/entities/pagination.h"

// One permission of a store role; `name` is what permission checks compare.
struct StorePermission {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> displayName;

    static StorePermission fromJson(const Json& j);
    Json toJson() const;
};

// A staff role in a store: "owner", "admin", "manager", "sale" or "chef".
struct StoreRole {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> displayName;
    std::optional<std::vector<std::shared_ptr<StorePermission>>> permissions;

    static StoreRole fromJson(const Json& j);
    Json toJson() const;

    bool isOwner() const;
};

using StoreRolesResponse = DataResponse<StoreRole>;
