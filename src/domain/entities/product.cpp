/*
 * Lists the members of recipe lines, variants and products once, and adds the display and sync
 * helpers of a product. Each listMembers template is handed a member visitor whose calls give the
 * JSON key, the field and how the value is read. Each list is followed by a
 * JSON_RECORD_FROM_MEMBER_LIST line whose number equals the count of members listed: 11, 11 and
 * 28. Products hold variants and recipe lines, and recipe lines can point back at a product or
 * variant, so the three lists refer to one another.
 */
#include "domain/entities/product.h"

#include "core/format/dates.h"
#include "core/format/numbers.h"
#include "core/json/record_members.h"
#include "core/widgets/number_text.h"
#include "domain/entities/currency.h"
#include "domain/entities/entity_helpers.h"

namespace {

// A price is a number a price field takes: a larger one in an answer refuses the record, and a
// price that cannot be read (missing, null, not a number, past the bound in a kept copy) is
// absent, never 0, so that nothing is sold at a price nobody set.
constexpr json::Within productPriceBound {FormParts::largestFieldNumber};

} // namespace

template <class Members> void ProductIngredient::listMembers(Members& m)
{
    using R = ProductIngredient;
    m.integer("id", &R::id);
    m.text("ingredient_name", &R::ingredientName);
    m.integer("product_id", &R::productId);
    m.integer("variant_id", &R::variantId);
    m.integer("ingredient_id", &R::ingredientId);
    m.numberOr("quantity", &R::quantity);
    m.text("created_at", &R::createdAt);
    m.text("updated_at", &R::updatedAt);
    m.recordIfObject("product", &R::product, json::Absent::leftOut);
    m.recordIfObject("variant", &R::variant, json::Absent::leftOut);
    m.recordIfObject("ingredient", &R::ingredient, json::Absent::leftOut);
}

JSON_RECORD_FROM_MEMBER_LIST(ProductIngredient, 11)

QString ProductIngredient::keyCheck() const
{
    // Absent ids still take their place in the key. Product 5 with ingredient 9 and no variant
    // gives "5-null-9", while its variant 3 gives "5-3-9", so the two lines never share a key.
    return entity::joinKey(
        {entity::keyPart(productId), entity::keyPart(variantId), entity::keyPart(ingredientId)});
}

template <class Members> void Variant::listMembers(Members& m)
{
    using R = Variant;
    m.integer("id", &R::id);
    m.text("uuid", &R::uuid);
    m.text("name", &R::name);
    m.text("barcode", &R::barcode);
    // Variant prices take the same bound as product prices, so an over-large variant price is
    // handled as a product's would be.
    m.number("price", &R::price, productPriceBound);
    m.number("cost", &R::cost);
    m.number("qty_conversion", &R::qtyConversion);
    m.number("quantity", &R::quantity);
    m.boolText("is_sale", &R::isSale);
    m.boolText("is_purchase", &R::isPurchase);
    m.list("product_ingredients", &R::productIngredients, json::Absent::leftOut);
}

JSON_RECORD_FROM_MEMBER_LIST(Variant, 11)

template <class Members> void Product::listMembers(Members& m)
{
    using R = Product;
    m.integerText("id", &R::id);
    m.text("name", &R::name);
    m.text("description", &R::description);
    m.textUnlessObject("image", &R::image);
    m.text("image_upload", &R::imageUpload);
    m.text("image_url", &R::imageUrl);
    m.text("barcode", &R::barcode);
    m.number("price", &R::price, productPriceBound);
    m.number("cost", &R::cost, 0.0);
    m.number("quantity", &R::quantity, 0.0);
    m.number("notify_quantity", &R::notifyQuantity);
    m.integerText("status", &R::status, 0);
    m.integerText("type", &R::type, 1);
    m.text("created_at", &R::createdAt);
    m.text("updated_at", &R::updatedAt);
    m.text("deleted_at", &R::deletedAt);
    m.text("uuid", &R::uuid);
    m.integerText("store_id", &R::storeId);
    m.integerText("user_id", &R::userId);
    m.integerText("category_id", &R::categoryId);
    m.integerText("extract_from_id", &R::extractFromId);
    m.number("items_per_box", &R::itemsPerBox);
    m.record("category", &R::category);
    m.record("extract_from", &R::extractFrom);
    m.text("sync_type", &R::syncType);
    m.textWhenSet("sync_error", &R::syncError);
    m.list("variants", &R::variants, json::Absent::leftOut);
    m.list("product_ingredients", &R::productIngredients, json::Absent::leftOut);
}

JSON_RECORD_FROM_MEMBER_LIST(Product, 28)

QString Product::getFormatedQuantity() const
{
    // Only type 2 shows a dash. Type 1, any other number and an absent type all show the formatted
    // stock.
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
    // Decided by entity::isSyncMark on syncType alone; no other field plays a part.
    return entity::isSyncMark(syncType);
}

std::vector<qint64> Product::getIngredientIds() const
{
    std::vector<qint64> ids;
    // An absent recipe gives an empty list, not an error.
    if (!productIngredients)
        return ids;
    for (const auto& line : *productIngredients)
        ids.push_back(line ? line->ingredientId.value_or(0) : 0);
    return ids;
}
