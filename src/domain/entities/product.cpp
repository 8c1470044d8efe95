#include "domain/entities/product.h"

#include "domain/entities/entity_helpers.h"
#include "utils/helpers.h"

ProductIngredient ProductIngredient::fromJson(const Json& j)
{
    ProductIngredient p;
    p.id = json::readInt(j, "id");
    p.ingredientName = json::readText(j, "ingredient_name");
    p.productId = json::readInt(j, "product_id");
    p.variantId = json::readInt(j, "variant_id");
    p.ingredientId = json::readInt(j, "ingredient_id");
    p.quantity = json::readNumberOr(j, "quantity");
    p.createdAt = json::readText(j, "created_at");
    p.updatedAt = json::readText(j, "updated_at");
    p.product = json::readSharedIfObject<Product>(j, "product");
    p.variant = json::readSharedIfObject<Variant>(j, "variant");
    p.ingredient = json::readSharedIfObject<Ingredient>(j, "ingredient");
    return p;
}

Json ProductIngredient::toJson() const
{
    Json j = Json::object();
    j["id"] = json::write(id);
    j["ingredient_name"] = json::write(ingredientName);
    j["product_id"] = json::write(productId);
    j["variant_id"] = json::write(variantId);
    j["ingredient_id"] = json::write(ingredientId);
    j["quantity"] = json::write(quantity);
    j["created_at"] = json::write(createdAt);
    j["updated_at"] = json::write(updatedAt);
    json::writeWhenSet(j, "product", product);
    json::writeWhenSet(j, "variant", variant);
    json::writeWhenSet(j, "ingredient", ingredient);
    return j;
}

QString ProductIngredient::keyCheck() const
{
    return entity::joinKey(
        {entity::keyPart(productId), entity::keyPart(variantId), entity::keyPart(ingredientId)});
}

Variant Variant::fromJson(const Json& j)
{
    Variant v;
    v.id = json::readInt(j, "id");
    v.uuid = json::readText(j, "uuid");
    v.name = json::readText(j, "name");
    v.barcode = json::readText(j, "barcode");
    v.price = json::readNumber(j, "price");
    v.cost = json::readNumber(j, "cost");
    v.qtyConversion = json::readNumber(j, "qty_conversion");
    v.quantity = json::readNumber(j, "quantity");
    v.isSale = json::readBoolText(j, "is_sale");
    v.isPurchase = json::readBoolText(j, "is_purchase");
    v.productIngredients = json::readSharedList<ProductIngredient>(j, "product_ingredients");
    return v;
}

Json Variant::toJson() const
{
    Json j = json::objectWithRoom(11);
    j["id"] = json::write(id);
    j["uuid"] = json::write(uuid);
    j["name"] = json::write(name);
    j["barcode"] = json::write(barcode);
    j["price"] = json::write(price);
    j["cost"] = json::write(cost);
    j["qty_conversion"] = json::write(qtyConversion);
    j["quantity"] = json::write(quantity);
    j["is_sale"] = json::write(isSale);
    j["is_purchase"] = json::write(isPurchase);
    json::writeWhenSet(j, "product_ingredients", productIngredients);
    return j;
}

Product Product::fromJson(const Json& j)
{
    Product p;
    p.id = json::readIntText(j, "id");
    p.name = json::readText(j, "name");
    p.description = json::readText(j, "description");
    p.image = json::readTextUnlessObject(j, "image");
    p.imageUpload = json::readText(j, "image_upload");
    p.imageUrl = json::readText(j, "image_url");
    p.barcode = json::readText(j, "barcode");
    p.price = json::readNumber(j, "price", 0.0);
    p.cost = json::readNumber(j, "cost", 0.0);
    p.quantity = json::readNumber(j, "quantity", 0.0);
    p.notifyQuantity = json::readNumber(j, "notify_quantity");
    p.status = json::readIntText(j, "status", 0);
    p.type = json::readIntText(j, "type", 1);
    p.createdAt = json::readText(j, "created_at");
    p.updatedAt = json::readText(j, "updated_at");
    p.deletedAt = json::readText(j, "deleted_at");
    p.uuid = json::readText(j, "uuid");
    p.storeId = json::readIntText(j, "store_id");
    p.userId = json::readIntText(j, "user_id");
    p.categoryId = json::readIntText(j, "category_id");
    p.extractFromId = json::readIntText(j, "extract_from_id");
    p.itemsPerBox = json::readNumber(j, "items_per_box");
    p.category = json::readShared<Category>(j, "category");
    p.extractFrom = json::readShared<Product>(j, "extract_from");
    p.syncType = json::readText(j, "sync_type");
    p.variants = json::readSharedList<Variant>(j, "variants");
    p.productIngredients = json::readSharedList<ProductIngredient>(j, "product_ingredients");
    return p;
}

Json Product::toJson() const
{
    Json j = json::objectWithRoom(27);
    j["id"] = json::write(id);
    j["name"] = json::write(name);
    j["description"] = json::write(description);
    j["image"] = json::write(image);
    j["image_upload"] = json::write(imageUpload);
    j["image_url"] = json::write(imageUrl);
    j["barcode"] = json::write(barcode);
    j["price"] = json::write(price);
    j["cost"] = json::write(cost);
    j["quantity"] = json::write(quantity);
    j["notify_quantity"] = json::write(notifyQuantity);
    j["status"] = json::write(status);
    j["type"] = json::write(type);
    j["created_at"] = json::write(createdAt);
    j["updated_at"] = json::write(updatedAt);
    j["deleted_at"] = json::write(deletedAt);
    j["uuid"] = json::write(uuid);
    j["store_id"] = json::write(storeId);
    j["user_id"] = json::write(userId);
    j["category_id"] = json::write(categoryId);
    j["extract_from_id"] = json::write(extractFromId);
    j["items_per_box"] = json::write(itemsPerBox);
    j["category"] = json::write(category);
    j["extract_from"] = json::write(extractFrom);
    j["sync_type"] = json::write(syncType);
    json::writeWhenSet(j, "variants", variants);
    json::writeWhenSet(j, "product_ingredients", productIngredients);
    return j;
}

QString Product::getFormatedQuantity() const
{
    if (type == 2)
        return QStringLiteral("-");
    return helpers::formatNumber(quantity);
}

QString Product::getFormatedPrice(const Currency* currency) const
{
    return helpers::getAmountWithCurrency(price, currency);
}

QString Product::formattedCreatedAt() const
{
    return helpers::getFormattedDateTime(createdAt);
}

bool Product::shouldSync() const
{
    return entity::isSyncMark(syncType);
}

std::vector<qint64> Product::getIngredientIds() const
{
    std::vector<qint64> ids;
    if (!productIngredients)
        return ids;
    for (const auto& line : *productIngredients)
        ids.push_back(line ? line->ingredientId.value_or(0) : 0);
    return ids;
}
