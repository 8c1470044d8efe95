#include "domain/entities/customer.h"

#include "domain/entities/entity_helpers.h"
#include "utils/helpers.h"

Customer Customer::fromJson(const Json& j)
{
    Customer c;
    c.id = json::readIntText(j, "id");
    c.name = json::readText(j, "name");
    c.email = json::readText(j, "email");
    c.phone = json::readText(j, "phone");
    c.address = json::readText(j, "address");
    c.avatar = json::readTextUnlessObject(j, "avatar");
    c.avatarUpload = json::readText(j, "avatar_upload");
    c.avatarUrl = json::readText(j, "avatar_url");
    c.status = json::readIntText(j, "status");
    c.userId = json::readIntText(j, "user_id");
    c.createdAt = json::readText(j, "created_at");
    c.updatedAt = json::readText(j, "updated_at");
    c.deletedAt = json::readText(j, "deleted_at");
    c.uuid = json::readText(j, "uuid");
    c.storeId = json::readIntText(j, "store_id");
    c.syncType = json::readText(j, "sync_type");
    c.user = json::readShared<User>(j, "user");
    return c;
}

Json Customer::toJson() const
{
    Json j = json::objectWithRoom(17);
    j["id"] = json::write(id);
    j["name"] = json::write(name);
    j["email"] = json::write(email);
    j["phone"] = json::write(phone);
    j["address"] = json::write(address);
    j["avatar"] = json::write(avatar);
    j["avatar_upload"] = json::write(avatarUpload);
    j["avatar_url"] = json::write(avatarUrl);
    j["status"] = json::write(status);
    j["user_id"] = json::write(userId);
    j["created_at"] = json::write(helpers::getFormattedDateTime(createdAt));
    j["updated_at"] = json::write(helpers::getFormattedDateTime(updatedAt));
    j["deleted_at"] = json::write(helpers::getFormattedDateTime(deletedAt));
    j["uuid"] = json::write(uuid);
    j["store_id"] = json::write(storeId);
    j["sync_type"] = json::write(syncType);
    json::writeWhenSet(j, "user", user);
    return j;
}

QString Customer::getEmailPhone() const
{
    return entity::emailPhone(email, phone);
}

bool Customer::shouldSync() const
{
    return entity::isSyncMark(syncType);
}

TableModel TableModel::fromJson(const Json& j)
{
    TableModel t;
    t.id = json::readInt(j, "id");
    t.name = json::readText(j, "name");
    t.note = json::readText(j, "note");
    t.personCount = json::readInt(j, "person_count");
    t.status = json::readBool(j, "status");
    t.createdAt = json::readText(j, "created_at");
    t.updatedAt = json::readText(j, "updated_at");
    t.storeId = json::readInt(j, "store_id");
    return t;
}

Json TableModel::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["name"] = json::write(name);
    j["note"] = json::write(note);
    j["person_count"] = json::write(personCount);
    j["status"] = json::write(status);
    j["created_at"] = json::write(createdAt);
    j["updated_at"] = json::write(updatedAt);
    j["store_id"] = json::write(storeId);
    return j;
}

QString TableModel::formattedCreatedAt() const
{
    return helpers::getFormattedDateTime(createdAt);
}
