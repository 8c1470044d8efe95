/*
 * Converts users and the sign-in and registration answers between JSON and structs, and formats a
 * user's balance and contact line. UsersResponse::search filters one page already loaded, without
 * asking the back end.
 */
#include "domain/entities/user.h"

#include "core/format/numbers.h"
#include "domain/entities/currency.h"
#include "domain/entities/entity_helpers.h"

User User::fromJson(const Json& j)
{
    User u;
    // The id, status and telegram_user_id are read with readIntText, while the other entities in
    // this folder use readInt.
    u.id = json::readIntText(j, "id");
    u.balance = json::readNumber(j, "balance");
    u.name = json::readText(j, "name");
    u.email = json::readText(j, "email");
    u.password = json::readText(j, "password");
    u.hasPassword = json::readBool(j, "has_password");
    u.phone = json::readText(j, "phone");
    u.status = json::readIntText(j, "status");
    u.createdAt = json::readText(j, "created_at");
    u.uuid = json::readText(j, "uuid");
    u.telegramUserId = json::readIntText(j, "telegram_user_id");
    u.storeRole = json::readShared<StoreRole>(j, "store_role");
    return u;
}

Json User::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["balance"] = json::write(balance);
    j["name"] = json::write(name);
    j["email"] = json::write(email);
    j["password"] = json::write(password);
    j["has_password"] = json::write(hasPassword);
    j["phone"] = json::write(phone);
    j["status"] = json::write(status);
    j["created_at"] = json::write(createdAt);
    j["uuid"] = json::write(uuid);
    j["telegram_user_id"] = json::write(telegramUserId);
    json::writeWhenSet(j, "store_role", storeRole);
    return j;
}

QString User::getFormatedBalance() const
{
    // A fresh currency with only the "$" symbol, so the balance always shows in dollars, whatever
    // currency the store uses.
    Currency dollar = Currency::makeNew();
    dollar.symbol = QStringLiteral("$");
    return helpers::getAmountWithCurrency(balance, &dollar);
}

QString User::getEmailPhone() const
{
    return entity::emailPhone(email, phone);
}

std::vector<std::shared_ptr<User>> UsersResponse::search(const QString& query) const
{
    // The query is lowered once, and each field is lowered as it is compared, so case never
    // matters. Example: "ANN" becomes "ann" and finds a user named "Joanna".
    const QString needle = query.toLower();
    std::vector<std::shared_ptr<User>> found;
    // Without a loaded list there is nothing to search, so the result is empty.
    if (!data)
        return found;
    for (const auto& user : *data) {
        const auto matches = [&](const std::optional<QString>& field) {
            // An absent name, email or phone is searched as empty text.
            return field.value_or(QString()).toLower().contains(needle);
        };
        if (matches(user->name) || matches(user->email) || matches(user->phone))
            found.push_back(user);
    }
    return found;
}

LoginResponse LoginResponse::fromJson(const Json& j)
{
    // The sign-in answer nests its user under "data", where the registration answer uses "user".
    return {json::readText(j, "token"), json::readShared<User>(j, "data")};
}

Json LoginResponse::toJson() const
{
    Json j = Json::object();
    j["token"] = json::write(token);
    json::writeWhenSet(j, "data", data);
    return j;
}

RegisterResponse RegisterResponse::fromJson(const Json& j)
{
    return {json::readText(j, "token"), json::readShared<User>(j, "user")};
}

Json RegisterResponse::toJson() const
{
    Json j = Json::object();
    j["token"] = json::write(token);
    json::writeWhenSet(j, "user", user);
    return j;
}
