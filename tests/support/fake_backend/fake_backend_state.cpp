/*
 * Keeps the fake back end's in-memory accounts and stores: the constructor builds five roles with
 * their permission lists, the add methods give records an id and created_at before storing them,
 * and addStore makes the creator the store's owner in `members`. Users keep their password inside
 * their record; publicUser, staffUser and storeFor build the copies that go out, dropping the
 * password and attaching the role a user holds in a store. No locking happens here: FakeBackend
 * takes `state.mutex` around each call.
 */
#include "support/fake_backend/fake_backend_state.h"

#include <QDateTime>

#include "support/permission_names.h"

namespace test {

namespace {

Json permission(int index)
{
    // The index must lie within permissionNames; ids are index + 1, following the list's order.
    const std::string name = permissionNames[index];
    // The display name swaps underscores for spaces: "view_order" becomes "view order".
    std::string display = name;
    for (char& c : display) {
        if (c == '_')
            c = ' ';
    }
    return Json {{"id", index + 1}, {"name", name}, {"display_name", display}};
}

// Which permissions each role holds, by name prefix; the owner and admin hold all.
bool roleHolds(const std::string& role, const std::string& permissionName)
{
    if (role == "owner" || role == "admin")
        return true;
    if (role == "manager")
        return permissionName != "update_store" && permissionName != "delete_user";
    // rfind from position 0 is a prefix test, so every "view_" permission is held.
    if (role == "sale")
        return permissionName.rfind("view_", 0) == 0 || permissionName == "create_order"
            || permissionName == "create_customer" || permissionName == "update_customer"
            || permissionName == "delete_customer";
    if (role == "chef")
        return permissionName == "kitchen_display" || permissionName == "view_order";
    // An unknown role holds no permission.
    return false;
}

} // namespace

std::string currentTime()
{
    // Local time without a zone, to the second.
    return QDateTime::currentDateTime()
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

State::State()
{
    const char* const roleNames[][2] = {
        {"owner", "Owner"},
        {"admin", "Admin"},
        {"manager", "Manager"},
        {"sale", "Sale"},
        {"chef", "Chef"},
    };
    // Roles get ids 1 to 5 in the table's order.
    qint64 id = 1;
    for (const auto& [name, display] : roleNames) {
        Json permissions = Json::array();
        for (int i = 0; i < int(permissionNames.size()); ++i) {
            if (roleHolds(name, permissionNames[i]))
                permissions.push_back(permission(i));
        }
        roles.push_back(Json {
            {"id", id++}, {"name", name}, {"display_name", display}, {"permissions", permissions}});
    }
    nextId = 100;
}

Json* State::find(std::vector<Json>& list, qint64 id)
{
    for (Json& record : list) {
        // A record without an integer id never matches.
        if (record.contains("id") && record["id"].is_number_integer()
            && record["id"].get<qint64>() == id)
            return &record;
    }
    return nullptr;
}

Json* State::findUserByEmail(const std::string& emailOrPhone)
{
    for (Json& user : users) {
        // The first user whose email or phone equals the text exactly; a user lacking the field
        // compares as null and does not match.
        if (user.value("email", Json()) == emailOrPhone
            || user.value("phone", Json()) == emailOrPhone)
            return &user;
    }
    return nullptr;
}

qint64 State::addUser(Json user, const std::string& password)
{
    if (!user.contains("id") || !user["id"].is_number_integer())
        user["id"] = takeId();
    if (!user.contains("created_at"))
        user["created_at"] = currentTime();
    // Overwrites any "password" in the given record; publicUser removes it from what goes out.
    user["password"] = password;
    users.push_back(user);
    return user["id"].get<qint64>();
}

qint64 State::addStore(Json store, qint64 ownerId)
{
    if (!store.contains("id") || !store["id"].is_number_integer())
        store["id"] = takeId();
    if (!store.contains("created_at"))
        store["created_at"] = currentTime();
    if (!store.contains("status"))
        store["status"] = 1;
    const qint64 id = store["id"].get<qint64>();
    stores.push_back(std::move(store));
    // Replaces any role ownerId already had in that store.
    members[id][ownerId] = "owner";
    return id;
}

std::string State::issueToken(qint64 userId)
{
    // User 7's first token is "7|fake-token-1" plus the suffix; the counter is shared by all
    // users.
    const std::string token
        = std::to_string(userId) + "|fake-token-" + std::to_string(++tokenCounter) + tokenSuffix;
    tokens[token] = userId;
    return token;
}

const Json* State::role(const std::string& name) const
{
    for (const Json& r : roles) {
        // Gives nullptr for an unknown name, so staffUser and storeFor then attach no role.
        if (r["name"] == name)
            return &r;
    }
    return nullptr;
}

Json State::publicUser(const Json& user) const
{
    Json copy = user;
    copy.erase("password");
    // An account may be marked as having no password of its own (signed up elsewhere).
    if (!copy.contains("has_password"))
        copy["has_password"] = true;
    return copy;
}

Json State::staffUser(const Json& user, qint64 storeId) const
{
    Json copy = publicUser(user);
    const auto storeMembers = members.find(storeId);
    if (storeMembers != members.end()) {
        // Expects the user to carry an integer id; a user with no role in the store goes out
        // without "store_role".
        const auto member = storeMembers->second.find(user["id"].get<qint64>());
        if (member != storeMembers->second.end()) {
            if (const Json* r = role(member->second)) {
                Json roleCopy = *r;
                // staffUser strips the permissions from the role; storeFor keeps them and also
                // copies them to the top-level "permissions".
                roleCopy.erase("permissions");
                copy["store_role"] = roleCopy;
            }
        }
    }
    return copy;
}

Json State::storeFor(const Json& store, qint64 userId) const
{
    Json copy = store;
    const auto storeMembers = members.find(store["id"].get<qint64>());
    // A non-member gets the store unchanged, without role or permissions.
    if (storeMembers == members.end())
        return copy;
    const auto member = storeMembers->second.find(userId);
    if (member == storeMembers->second.end())
        return copy;
    if (const Json* r = role(member->second)) {
        copy["role"] = *r;
        copy["permissions"] = (*r)["permissions"];
    }
    return copy;
}

} // namespace test
