/*
 * Converts suppliers between the back end's JSON and the struct, one snake_case key per field. The
 * uuid is written only when set, and the contact line comes from the helper shared with users.
 */
#include "domain/entities/supplier.h"

#include "domain/entities/entity_helpers.h"

Supplier Supplier::fromJson(const Json& j)
{
    Supplier s;
    s.id = json::readInt(j, "id");
    s.uuid = json::readText(j, "uuid");
    s.name = json::readText(j, "name");
    s.phone = json::readText(j, "phone");
    s.email = json::readText(j, "email");
    s.address = json::readText(j, "address");
    s.note = json::readText(j, "note");
    s.createdAt = json::readText(j, "created_at");
    s.updatedAt = json::readText(j, "updated_at");
    // The owning store arrives as a plain id, not as a nested store object.
    s.storeId = json::readInt(j, "store_id");
    return s;
}

Json Supplier::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    // Only when set: a supplier made elsewhere keeps whatever the back end holds.
    if (uuid)
        j["uuid"] = json::write(uuid);
    j["name"] = json::write(name);
    j["phone"] = json::write(phone);
    j["email"] = json::write(email);
    j["address"] = json::write(address);
    j["note"] = json::write(note);
    j["created_at"] = json::write(createdAt);
    j["updated_at"] = json::write(updatedAt);
    j["store_id"] = json::write(storeId);
    return j;
}

QString Supplier::getEmailPhone() const
{
    // Uses the same helper as User::getEmailPhone, so suppliers and users show their contacts in
    // one form.
    return entity::emailPhone(email, phone);
}
