/*
 * Checks how catalogue records are read from JSON, written back and copied through their JSON form
 * with json::copyOf. The records are products with their variants and recipe lines, categories,
 * ingredients and suppliers. Some numbers are read leniently and fall back to a default or stay
 * unset. Other fields are strict: a value of the wrong JSON type makes fromJson throw
 * json::JsonReadError for the whole record.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "domain/entities/category.h"
#include "domain/entities/ingredient.h"
#include "domain/entities/product.h"
#include "domain/entities/supplier.h"
#include "support/json_text.h"

namespace {

using test::parse;

TEST(ProductRecord, DefaultsOfMissingNumbers)
{
    // An empty object shows each default: cost, quantity and status 0, type 1, and the price left
    // unset.
    const Product bare = Product::fromJson(parse("{}"));
    EXPECT_FALSE(bare.price) << "a price nobody set is unknown, never 0";
    EXPECT_EQ(bare.cost, 0.0);
    EXPECT_EQ(bare.quantity, 0.0);
    EXPECT_EQ(bare.status, 0);
    EXPECT_EQ(bare.type, 1);
    EXPECT_FALSE(bare.notifyQuantity);
    // A price that cannot be read is unknown, so that nothing is sold at 0 by mistake; so is a
    // kept price past what a price field takes (an answer holding one is refused whole).
    for (const char* unreadable :
        {R"({"price":"abc"})", R"({"price":null})", R"({"price":1e308})", R"({"price":-1e13})"}) {
        EXPECT_FALSE(Product::fromJson(parse(unreadable)).price) << unreadable;
        // Each unreadable price is also put in a one-element variants list, so the nested Variant
        // read is held to the same limit.
        const Json variant = Json {{"variants", Json::array({parse(unreadable)})}};
        EXPECT_FALSE(Product::fromJson(variant).variants->front()->price) << unreadable;
    }
    // Twelve nines lie within the limit and are kept, while 1e308 and -1e13 above lie past it.
    EXPECT_EQ(Product::fromJson(parse(R"({"price":999999999999})")).price, 999'999'999'999.0);
    // Type and status given as text are read as whole numbers, here type 2.
    EXPECT_EQ(Product::fromJson(parse(R"({"type":"2","status":"1"})")).type, 2);

    Product made;
    // A fresh Product after a JSON round trip writes null for unset values, but it leaves out
    // unset lists instead of writing null for them.
    const Json copy = json::copyOf(made).toJson();
    EXPECT_TRUE(copy["price"].is_null());
    EXPECT_EQ(copy["status"], 0);
    EXPECT_EQ(copy["type"], 1);
    EXPECT_TRUE(copy["category"].is_null());
    EXPECT_TRUE(copy["extract_from"].is_null());
    EXPECT_FALSE(copy.contains("variants"));
    EXPECT_FALSE(copy.contains("product_ingredients"));

    const Json variant = json::copyOf(Variant()).toJson();
    EXPECT_TRUE(variant["price"].is_null());
    EXPECT_TRUE(variant["qty_conversion"].is_null());
}

TEST(ProductRecord, DerivedValues)
{
    const Product ingredientBased
        = Product::fromJson(parse(R"({"type":2,"quantity":5,"sync_type":"update"})"));
    // Type 2 shows "-" whatever quantity is stored. The default type shows its quantity with a
    // thousands separator, so 1234.5 gives "1,234.5".
    EXPECT_EQ(ingredientBased.getFormatedQuantity(), QStringLiteral("-"));
    EXPECT_TRUE(ingredientBased.shouldSync());
    const Product ready = Product::fromJson(parse(
        R"({"quantity":1234.5,"product_ingredients":[{"ingredient_id":3},{},{"ingredient_id":9}]})"));
    EXPECT_EQ(ready.getFormatedQuantity(), QStringLiteral("1,234.5"));
    // A recipe line without ingredient_id gives 0, so the list keeps one entry per line, in order.
    EXPECT_EQ(ready.getIngredientIds(), (std::vector<qint64> {3, 0, 9}));
    EXPECT_TRUE(Product().getIngredientIds().empty());
    EXPECT_FALSE(Product().shouldSync());
}

TEST(ProductRecord, VariantsAndRecipeLines)
{
    // Only a JSON boolean or the text "true" sets these flags, so the number 1 leaves isSale
    // false.
    const Variant v = Variant::fromJson(parse(R"({"is_sale":1,"is_purchase":"true"})"));
    EXPECT_FALSE(v.isSale);
    EXPECT_EQ(v.isPurchase, true);

    const auto line = ProductIngredient::fromJson(
        parse(R"({"product_id":7,"ingredient_id":3,"product":"x","variant":5,"ingredient":{}})"));
    // Nested values of the wrong JSON type, a text product or a number variant, are dropped rather
    // than failing. An empty object still makes an Ingredient.
    EXPECT_FALSE(line.product);
    EXPECT_FALSE(line.variant);
    EXPECT_TRUE(line.ingredient);
    EXPECT_EQ(line.quantity, 0.0);
    // The key joins product id, variant id and ingredient id with dashes, writing null for the
    // unset variant.
    EXPECT_EQ(line.keyCheck(), QStringLiteral("7-null-3"));
    EXPECT_EQ(ProductIngredient::fromJson(parse(R"({"quantity":"x"})")).quantity, 0.0);

    // Each of these fails the whole product: a text id in a variant or nested recipe line,
    // variants as an object, a number where a recipe line belongs, and a wrong type for name or
    // category.
    for (const char* bad :
        {R"({"variants":[{"id":"1"}]})", R"({"variants":{}})", R"({"product_ingredients":[1]})",
            R"({"variants":[{"product_ingredients":[{"id":"2"}]}]})", R"({"name":3})",
            R"({"category":"food"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Product::fromJson(parse(bad)), json::JsonReadError);
    }
}

TEST(CategoryRecord, PrinterWrittenOnlyWithItsId)
{
    Category withoutId;
    withoutId.printer = std::make_shared<PrinterModel>();
    // Without printerId, the printer object is neither written nor kept by a JSON copy.
    EXPECT_FALSE(withoutId.toJson().contains("printer"));
    EXPECT_FALSE(json::copyOf(withoutId).printer);

    Category withoutPrinter;
    withoutPrinter.printerId = 4;
    const Json written = withoutPrinter.toJson();
    ASSERT_TRUE(written.contains("printer"));
    // With printerId set, the key is written, as null when no printer object is held.
    EXPECT_TRUE(written["printer"].is_null());

    for (const char* bad :
        {R"({"id":"1"})", R"({"displays_on_pos":1})", R"({"products_count":"3"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Category::fromJson(parse(bad)), json::JsonReadError);
    }
}

TEST(CategoryRecord, SaleScreenFilters)
{
    struct Case {
        const char* response;
        QStringList names;
    };
    // The "all" entry comes first only when at least one category is listed. After it come just
    // the categories with displays_on_pos true, in their order. An absent or empty list gives no
    // entries.
    for (const Case& c : std::vector<Case> {
             {R"({})", {}},
             {R"({"data":[]})", {}},
             {R"({"data":[{"name":"Tea"},{"name":"Cake","displays_on_pos":false}]})",
                 {QStringLiteral("all")}},
             {R"({"data":[{"id":1,"name":"Tea","displays_on_pos":true},{"name":"Cake"},)"
              R"({"id":3,"name":"Rice","displays_on_pos":true}]})",
                 {QStringLiteral("all"), QStringLiteral("Tea"), QStringLiteral("Rice")}},
         }) {
        SCOPED_TRACE(c.response);
        const auto filters = CategoriesResponse::fromJson(parse(c.response)).getCategoriesWithAll();
        QStringList names;
        for (const auto& f : filters)
            names << f->name.value_or(QString());
        EXPECT_EQ(names, c.names);
        if (!filters.empty()) {
            // The leading "all" entry carries no id, which sets it apart from a real category.
            EXPECT_FALSE(filters.front()->id);
        }
    }
}

TEST(IngredientAndSupplier, LenientNumbersAndContact)
{
    const Ingredient i = Ingredient::fromJson(parse(R"({"quantity":"2.5","cost":"n/a"})"));
    EXPECT_EQ(i.quantity, 2.5);
    EXPECT_EQ(i.cost, 0.0) << "a text that is no number counts 0";
    // A missing or null number stays unset, so a form shows it empty and a copy sends null.
    EXPECT_EQ(i.unitsPerBox, std::nullopt);
    EXPECT_EQ(Ingredient::fromJson(parse(R"({"cost":null})")).cost, std::nullopt);
    EXPECT_TRUE(json::copyOf(Ingredient()).toJson()["unit_capacity"].is_null());
    EXPECT_THROW(Ingredient::fromJson(parse(R"({"id":"1"})")), json::JsonReadError);

    const Supplier s = Supplier::fromJson(parse(R"({"email":"","phone":"012"})"));
    // An empty email is skipped, so only the phone is shown, with no separator.
    EXPECT_EQ(s.getEmailPhone(), QStringLiteral("012"));
    EXPECT_THROW(Supplier::fromJson(parse(R"({"store_id":"1"})")), json::JsonReadError);
}

} // namespace
