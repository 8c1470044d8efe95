#include "domain/entities/customer.h"

#include "core/json/record_members.h"
#include "domain/entities/entity_helpers.h"
#include "utils/helpers.h"

namespace {

template <class Object> Customer readCustomer(const Object& j)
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

} // namespace

Customer Customer::fromJson(const Json& j)
{
    return readCustomer(j);
}

Customer Customer::fromJson(const json::Parsed& j)
{
    return readCustomer(j);
}

template <class Members> void Customer::writeMembers(Members& out) const
{
    out.put("id", id);
    out.put("name", name);
    out.put("email", email);
    out.put("phone", phone);
    out.put("address", address);
    out.put("avatar", avatar);
    out.put("avatar_upload", avatarUpload);
    out.put("avatar_url", avatarUrl);
    out.put("status", status);
    out.put("user_id", userId);
    out.put("created_at", helpers::getFormattedDateTime(createdAt));
    out.put("updated_at", helpers::getFormattedDateTime(updatedAt));
    out.put("deleted_at", helpers::getFormattedDateTime(deletedAt));
    out.put("uuid", uuid);
    out.put("store_id", storeId);
    out.put("sync_type", syncType);
    out.putWhenSet("user", user);
}

template void Customer::writeMembers(json::TreeMembers&) const;
template void Customer::writeMembers(json::TextMembers&) const;

Json Customer::toJson() const
{
    json::TreeMembers members(17);
    writeMembers(members);
    return members.take();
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
