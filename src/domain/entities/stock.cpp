/*
 * Converts stock movements between the record and JSON and formats them for display. fromJson
 * turns the creation-time text into a QDateTime and toJson turns it back into ISO text. The nested
 * product, variant, user, supplier and ingredient travel as whole records. The fixed list of stock
 * operations also lives here.
 */
#include "domain/entities/stock.h"

#include "core/format/dates.h"
#include "core/format/numbers.h"
#include "domain/entities/entity_helpers.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/supplier.h"

Stock Stock::fromJson(const Json& j)
{
    Stock s;
    s.id = json::readInt(j, "id");
    s.productId = json::readIntText(j, "product_id");
    s.variantId = json::readIntText(j, "variant_id");
    s.ingredientId = json::readIntText(j, "ingredient_id");
    s.operation = json::readText(j, "operation");
    s.quantity = json::readNumber(j, "quantity");
    s.cost = json::readNumber(j, "cost");
    s.totalCost = json::readNumber(j, "total_cost");
    s.note = json::readText(j, "note");
    // Parsing runs only when the key holds text; an absent key leaves createdAt unset without
    // calling parseDateTime.
    if (const auto createdAt = json::readText(j, "created_at"))
        s.createdAt = helpers::parseDateTime(*createdAt);
    s.product = json::readShared<Product>(j, "product");
    s.variant = json::readShared<Variant>(j, "variant");
    s.user = json::readShared<User>(j, "user");
    s.supplier = json::readShared<Supplier>(j, "supplier");
    s.ingredient = json::readShared<Ingredient>(j, "ingredient");
    return s;
}

Json Stock::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["product_id"] = json::write(productId);
    j["variant_id"] = json::write(variantId);
    j["ingredient_id"] = json::write(ingredientId);
    j["operation"] = json::write(operation);
    j["quantity"] = json::write(quantity);
    j["cost"] = json::write(cost);
    j["total_cost"] = json::write(totalCost);
    j["note"] = json::write(note);
    // An absent time is written as a JSON null rather than an empty text, so reading it back
    // leaves createdAt absent again.
    j["created_at"] = createdAt ? json::write(createdAt->toString(Qt::ISODateWithMs)) : Json();
    j["product"] = json::write(product);
    j["variant"] = json::write(variant);
    j["user"] = json::write(user);
    j["supplier"] = json::write(supplier);
    j["ingredient"] = json::write(ingredient);
    return j;
}

QString Stock::checkKey() const
{
    // Builds the key with the same calls and fields as ProductIngredient::keyCheck, so a stock
    // line and a recipe line for one item produce equal keys.
    return entity::joinKey(
        {entity::keyPart(productId), entity::keyPart(variantId), entity::keyPart(ingredientId)});
}

QString Stock::formattedCreatedAt() const
{
    // Empty text, not a placeholder, when no time is set.
    return createdAt ? helpers::getFormattedDateTime(*createdAt) : QString();
}

QString Stock::formatedQuantity() const
{
    return helpers::formatNumber(quantity);
}

const QStringList& stockOperations()
{
    static const QStringList operations
        = {QStringLiteral("add"), QStringLiteral("delete"), QStringLiteral("defective"),
            QStringLiteral("lost"), QStringLiteral("sale"), QStringLiteral("use")};
    return operations;
}
