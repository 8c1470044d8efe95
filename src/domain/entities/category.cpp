#include "domain/entities/category.h"

#include "domain/entities/entity_helpers.h"
#include "utils/helpers.h"

Category Category::fromJson(const Json& j)
{
    Category c;
    c.id = json::readInt(j, "id");
    c.name = json::readText(j, "name");
    c.description = json::readText(j, "description");
    c.displaysOnPos = json::readBool(j, "displays_on_pos");
    c.createdAt = json::readText(j, "created_at");
    c.updatedAt = json::readText(j, "updated_at");
    c.productsCount = json::readInt(j, "products_count");
    c.printerId = json::readInt(j, "printer_id");
    c.printer = json::readShared<PrinterModel>(j, "printer");
    return c;
}

Json Category::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["name"] = json::write(name);
    j["description"] = json::write(description);
    j["displays_on_pos"] = json::write(displaysOnPos);
    j["created_at"] = json::write(createdAt);
    j["updated_at"] = json::write(updatedAt);
    j["products_count"] = json::write(productsCount);
    j["printer_id"] = json::write(printerId);
    if (printerId)
        j["printer"] = json::write(printer);
    return j;
}

QString Category::formattedCreatedAt() const
{
    return helpers::getFormattedDateTime(createdAt);
}

std::vector<std::shared_ptr<Category>> CategoriesResponse::getCategoriesWithAll() const
{
    std::vector<std::shared_ptr<Category>> list;
    if (!data || data->empty())
        return list;
    auto all = std::make_shared<Category>();
    all->name = QStringLiteral("all");
    list.push_back(all);
    for (const auto& category : *data) {
        if (category && category->displaysOnPos.value_or(false))
            list.push_back(category);
    }
    return list;
}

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
    return entity::emailPhone(email, phone);
}
