#include "domain/entities/product.h"

#include "core/json/record_members.h"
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

template <class Members> void ProductIngredient::writeMembers(Members& out) const
{
    out.put("id", id);
    out.put("ingredient_name", ingredientName);
    out.put("product_id", productId);
    out.put("variant_id", variantId);
    out.put("ingredient_id", ingredientId);
    out.put("quantity", quantity);
    out.put("created_at", createdAt);
    out.put("updated_at", updatedAt);
    out.putWhenSet("product", product);
    out.putWhenSet("variant", variant);
    out.putWhenSet("ingredient", ingredient);
}

template void ProductIngredient::writeMembers(json::TreeMembers&) const;
template void ProductIngredient::writeMembers(json::TextMembers&) const;

Json ProductIngredient::toJson() const
{
    json::TreeMembers members;
    writeMembers(members);
    return members.take();
}

QString ProductIngredient::keyCheck() const
{
    return entity::joinKey(
        {entity::keyPart(productId), entity::keyPart(variantId), entity::keyPart(ingredientId)});
}

namespace {

template <class Object> Variant readVariant(const Object& j)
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

} // namespace

Variant Variant::fromJson(const Json& j)
{
    return readVariant(j);
}

Variant Variant::fromJson(const json::Parsed& j)
{
    return readVariant(j);
}

template <class Members> void Variant::writeMembers(Members& out) const
{
    out.put("id", id);
    out.put("uuid", uuid);
    out.put("name", name);
    out.put("barcode", barcode);
    out.put("price", price);
    out.put("cost", cost);
    out.put("qty_conversion", qtyConversion);
    out.put("quantity", quantity);
    out.put("is_sale", isSale);
    out.put("is_purchase", isPurchase);
    out.putWhenSet("product_ingredients", productIngredients);
}

template void Variant::writeMembers(json::TreeMembers&) const;
template void Variant::writeMembers(json::TextMembers&) const;

Json Variant::toJson() const
{
    json::TreeMembers members(11);
    writeMembers(members);
    return members.take();
}

namespace {

template <class Object> Product readProduct(const Object& j)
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

} // namespace

Product Product::fromJson(const Json& j)
{
    return readProduct(j);
}

Product Product::fromJson(const json::Parsed& j)
{
    return readProduct(j);
}

template <class Members> void Product::writeMembers(Members& out) const
{
    out.put("id", id);
    out.put("name", name);
    out.put("description", description);
    out.put("image", image);
    out.put("image_upload", imageUpload);
    out.put("image_url", imageUrl);
    out.put("barcode", barcode);
    out.put("price", price);
    out.put("cost", cost);
    out.put("quantity", quantity);
    out.put("notify_quantity", notifyQuantity);
    out.put("status", status);
    out.put("type", type);
    out.put("created_at", createdAt);
    out.put("updated_at", updatedAt);
    out.put("deleted_at", deletedAt);
    out.put("uuid", uuid);
    out.put("store_id", storeId);
    out.put("user_id", userId);
    out.put("category_id", categoryId);
    out.put("extract_from_id", extractFromId);
    out.put("items_per_box", itemsPerBox);
    out.put("category", category);
    out.put("extract_from", extractFrom);
    out.put("sync_type", syncType);
    out.putWhenSet("variants", variants);
    out.putWhenSet("product_ingredients", productIngredients);
}

template void Product::writeMembers(json::TreeMembers&) const;
template void Product::writeMembers(json::TextMembers&) const;

Json Product::toJson() const
{
    json::TreeMembers members(27);
    writeMembers(members);
    return members.take();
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
