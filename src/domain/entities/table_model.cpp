/*
 * Converts restaurant tables between the back end's JSON and the struct, one snake_case key per
 * field. The date helper formats the creation time for display.
 */
#include "domain/entities/table_model.h"

#include "core/format/dates.h"

TableModel TableModel::fromJson(const Json& j)
{
    TableModel t;
    t.id = json::readInt(j, "id");
    t.name = json::readText(j, "name");
    t.note = json::readText(j, "note");
    t.personCount = json::readInt(j, "person_count");
    // The table's status is a true/false flag here, unlike the numeric status of stores.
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
    // The raw created_at text goes to the shared date helper, so tables show their dates like the
    // other entities.
    return helpers::getFormattedDateTime(createdAt);
}
