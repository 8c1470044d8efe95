/*
 * Converts categories to and from JSON, formats their creation date, and builds the sale screen's
 * list of category filters.
 */
#include "domain/entities/category.h"

#include "core/format/dates.h"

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
    // Read whenever present, but toJson writes it back only while printerId is set, so a printer
    // without a printer id is dropped on a round trip.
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
    // A null data pointer gives the same empty result as an empty list.
    if (!data || data->empty())
        return list;
    // If there are categories but none is shown on the sale screen, the list is this "all" entry
    // alone.
    auto all = std::make_shared<Category>();
    all->name = QStringLiteral("all");
    list.push_back(all);
    for (const auto& category : *data) {
        // Null entries are skipped, and an absent displaysOnPos counts as false; for example,
        // categories marked true, absent and false give "all" plus the first one only.
        if (category && category->displaysOnPos.value_or(false))
            list.push_back(category);
    }
    return list;
}
