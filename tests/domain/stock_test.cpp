/*
 * Checks Stock records read from JSON. The creation time is read from text with a space or a T
 * between date and time, shown as day/month/year, and kept unchanged through a write and a read
 * back. Unreadable time text leaves the time unset, while a number in its place throws. A line
 * built in code writes every key, with each unset one as null.
 */
#include <gtest/gtest.h>

#include "domain/entities/stock.h"

namespace {

// Parses the literal and builds the record; parse and read failures reach the caller as
// exceptions, which the EXPECT_THROW checks rely on.
Stock stock(const char* text)
{
    return Stock::fromJson(json::parse(std::string_view(text)));
}

TEST(StockRecord, CreationTime)
{
    struct Case {
        const char* json;
        const char* shown;
    };
    // Each case pairs the stored text with its displayed form; unreadable or absent text shows as
    // an empty string.
    for (const Case& c : std::vector<Case> {
             {R"({"created_at":"2024-05-01 10:20:30"})", "01/05/2024 10:20:30"},
             {R"({"created_at":"2024-05-01T10:20:30"})", "01/05/2024 10:20:30"},
             {R"({"created_at":"yesterday"})", ""},
             {R"({})", ""},
         }) {
        SCOPED_TRACE(c.json);
        const Stock s = stock(c.json);
        EXPECT_EQ(s.formattedCreatedAt(), QString::fromUtf8(c.shown));
        // Writing and reading back must give the same time, whether it is set or unset.
        EXPECT_EQ(Stock::fromJson(s.toJson()).createdAt, s.createdAt);
    }
    // Fractional seconds and the UTC mark are kept: .250000 gives 250 ms at 10:20:30 UTC.
    const Stock zoned = stock(R"({"created_at":"2024-05-01T10:20:30.250000Z"})");
    ASSERT_TRUE(zoned.createdAt);
    EXPECT_EQ(zoned.createdAt->toUTC().time(), QTime(10, 20, 30, 250));
    EXPECT_EQ(Stock::fromJson(zoned.toJson()).createdAt, zoned.createdAt);
    // A number where time text is expected throws rather than being read as unset, unlike the
    // unreadable string above.
    EXPECT_THROW(stock(R"({"created_at":20240501})"), json::JsonReadError);
}

TEST(StockRecord, IdsKeysAndAdjustmentLine)
{
    const Stock s = stock(R"({"product_id":"12","variant_id":7,"quantity":"2.5"})");
    EXPECT_EQ(s.productId, 12);
    // The key joins the product, variant and ingredient ids with hyphens and writes null for each
    // unset one: 12, 7 and none give 12-7-null.
    EXPECT_EQ(s.checkKey(), QStringLiteral("12-7-null"));
    EXPECT_EQ(s.formatedQuantity(), QStringLiteral("2.5"));
    EXPECT_EQ(stock(R"({"ingredient_id":3})").checkKey(), QStringLiteral("null-null-3"));
    // Unlike product_id, id takes no string form, and nested records given as a string or an array
    // also throw.
    for (const char* bad : {R"({"id":"1"})", R"({"product":"x"})", R"({"supplier":[]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(stock(bad), json::JsonReadError);
    }

    Stock line;
    line.productId = 12;
    line.operation = stockOperations().front();
    line.quantity = 3.0;
    // Keys come in a fixed order with every unset field as null, and the quantity keeps its
    // decimal point.
    EXPECT_EQ(json::dump(line.toJson()),
        QByteArray(R"({"id":null,"product_id":12,"variant_id":null,"ingredient_id":null,)"
                   R"("operation":"add","quantity":3.0,"cost":null,"total_cost":null,"note":null,)"
                   R"("created_at":null,"product":null,"variant":null,"user":null,)"
                   R"("supplier":null,"ingredient":null})"));
}

} // namespace
