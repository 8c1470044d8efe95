/*
 * Converts store permissions and store roles between the back end's JSON, which uses snake_case
 * keys such as "display_name", and their structs. A role nests its own permission list, read and
 * written through the StorePermission conversions.
 */
#include "domain/entities/store_role.h"

StorePermission StorePermission::fromJson(const Json& j)
{
    return {json::readInt(j, "id"), json::readText(j, "name"), json::readText(j, "display_name")};
}

Json StorePermission::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["name"] = json::write(name);
    j["display_name"] = json::write(displayName);
    return j;
}

StoreRole StoreRole::fromJson(const Json& j)
{
    StoreRole r;
    r.id = json::readInt(j, "id");
    r.name = json::readText(j, "name");
    r.displayName = json::readText(j, "display_name");
    r.permissions = json::readSharedList<StorePermission>(j, "permissions");
    return r;
}

Json StoreRole::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["name"] = json::write(name);
    j["display_name"] = json::write(displayName);
    json::writeWhenSet(j, "permissions", permissions);
    return j;
}

bool StoreRole::isOwner() const
{
    // An absent name compares unequal to "owner", so a role without a name is never treated as the
    // owner.
    return name == QStringLiteral("owner");
}
