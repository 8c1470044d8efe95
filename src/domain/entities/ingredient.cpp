#include "domain/entities/ingredient.h"

#include "core/format/dates.h"

Ingredient Ingredient::fromJson(const Json& j)
{
    Ingredient i;
    i.id = json::readInt(j, "id");
    i.name = json::readText(j, "name");
    i.quantity = json::readNumberOr(j, "quantity");
    i.cost = json::readNumberOr(j, "cost");
    i.unitsPerBox = json::readNumberOr(j, "units_per_box");
    i.unitCapacity = json::readNumberOr(j, "unit_capacity");
    i.createdAt = json::readText(j, "created_at");
    i.updatedAt = json::readText(j, "updated_at");
    i.storeId = json::readInt(j, "store_id");
    return i;
}

Json Ingredient::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["name"] = json::write(name);
    j["quantity"] = json::write(quantity);
    j["cost"] = json::write(cost);
    j["units_per_box"] = json::write(unitsPerBox);
    j["unit_capacity"] = json::write(unitCapacity);
    j["created_at"] = json::write(createdAt);
    j["updated_at"] = json::write(updatedAt);
    j["store_id"] = json::write(storeId);
    return j;
}

QString Ingredient::getFormattedCreatedAt() const
{
    return helpers::getFormattedDateTime(createdAt);
}
