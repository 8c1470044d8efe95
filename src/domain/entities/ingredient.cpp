/*
 * Turns an ingredient record into its JSON object and back, key for key, and formats its creation
 * date for display. Reading uses a local helper for the four numeric fields so that it can tell an
 * absent key from one that is present.
 */
#include "domain/entities/ingredient.h"

#include "core/format/dates.h"

Ingredient Ingredient::fromJson(const Json& j)
{
    Ingredient i;
    i.id = json::readInt(j, "id");
    i.name = json::readText(j, "name");
    // A missing or null number stays unset (a form shows it empty, not as 0); a text that
    // does not read as a number counts 0.
    const auto number = [&j](const char* key) -> std::optional<double> {
        if (!json::member(j, key))
            return std::nullopt;
        return json::readNumberOr(j, key);
    };
    i.quantity = number("quantity");
    i.cost = number("cost");
    i.unitsPerBox = number("units_per_box");
    i.unitCapacity = number("unit_capacity");
    i.createdAt = json::readText(j, "created_at");
    i.updatedAt = json::readText(j, "updated_at");
    i.storeId = json::readInt(j, "store_id");
    return i;
}

// Every key is assigned whether its field is set or not, so the object always carries all nine
// keys.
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

// The date is formatted by the same helper that Payment::toJson uses for its dates.
QString Ingredient::getFormattedCreatedAt() const
{
    return helpers::getFormattedDateTime(createdAt);
}
