/*
 * Checks how report responses are read from JSON. Totals at the top of a response are lenient:
 * they accept numbers written as text and default to zero when absent. Unreadable text for a
 * top-level total leaves it empty, while in stock rows it gives zero. Members of the wrong kind
 * inside listed rows throw JsonReadError, which shows the different strictness of totals and rows.
 */
#include <gtest/gtest.h>

#include "domain/entities/report.h"
#include "support/json_text.h"

namespace {

using test::parse;

TEST(SaleReport, ListsAndProfit)
{
    // profit comes as the text "12.5" and orders_total in a date row as "30"; both read as
    // numbers.
    const auto r = ReportSaleResponse::fromJson(parse(
        R"({"profit":"12.5","dates":[{"date":"2024-05-01","orders_total":"30","orders_count":2}],)"
        R"("customers":null,"products":[],"payment_methods":[{"total_payment":10,)"
        R"("payment_method_id":4,"title":"ABA"}]})"));
    EXPECT_EQ(r.profit, 12.5);
    ASSERT_TRUE(r.dates);
    ASSERT_EQ(r.dates->size(), 1u);
    const auto& day = *r.dates->front();
    EXPECT_EQ(day.date, QStringLiteral("2024-05-01"));
    EXPECT_EQ(day.ordersTotal, 30.0);
    // The date row has no profit member, so it defaults to 0.0.
    EXPECT_EQ(day.profit, 0.0);
    // An absent list and a null list both leave the optional empty, while [] gives a present,
    // empty list.
    EXPECT_FALSE(r.users);
    EXPECT_FALSE(r.customers);
    ASSERT_TRUE(r.products);
    EXPECT_TRUE(r.products->empty());
    EXPECT_EQ(r.paymentMethods->front()->totalPayment, 10.0);

    // An absent profit reads as 0.0, but unreadable text such as "n/a" leaves profit empty.
    EXPECT_EQ(ReportSaleResponse::fromJson(parse("{}")).profit, 0.0);
    EXPECT_FALSE(ReportSaleResponse::fromJson(parse(R"({"profit":"n/a"})")).profit);
    // A date given as a number inside a row throws rather than defaulting.
    EXPECT_THROW(
        ReportSaleResponse::fromJson(parse(R"({"dates":[{"date":5}]})")), json::JsonReadError);
}

TEST(PagedReports, TotalsAreLenientRowsAreStrict)
{
    // Top-level counts and totals may be text ("7", "120") or numbers. The nested customer is read
    // too, with its id given as text.
    const auto customers = ReportByCustomersResponse::fromJson(
        parse(R"({"data":[{"customer_id":5,"orders_total":9.5,"orders_count":3,)"
              R"("customer":{"id":"5","name":"Dara"}}],"meta":{"current_page":1,"last_page":4},)"
              R"("orders_total":"120","orders_total_unpaid":20,"orders_count":"7"})"));
    EXPECT_EQ(customers.ordersCount, 7);
    EXPECT_EQ(customers.ordersTotal, 120.0);
    EXPECT_EQ(customers.ordersTotalUnpaid, 20.0);
    EXPECT_EQ(customers.meta->lastPage, 4);
    EXPECT_EQ(customers.data->front()->customer->name, QStringLiteral("Dara"));

    // A count given as text is accepted at the top of each paged report.
    EXPECT_EQ(ReportByDatesResponse::fromJson(parse(R"({"orders_count":"7"})")).ordersCount, 7);
    EXPECT_EQ(ReportByUsersResponse::fromJson(parse(R"({"orders_count":7})")).ordersCount, 7);
    EXPECT_EQ(
        ReportByCustomersUnpaidResponse::fromJson(parse(R"({"orders_count":"7"})")).ordersCount, 7);
    // Inside data rows the same leniency does not hold: a text count, a text user_id or a user
    // given as text throws.
    for (const char* bad : {R"({"data":[{"orders_count":"7"}]})", R"({"data":[{"user_id":"1"}]})",
             R"({"data":[{"user":"Ann"}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ReportByUsersResponse::fromJson(parse(bad)), json::JsonReadError);
    }
    // The unpaid customers report is strict about row counts in the same way.
    EXPECT_THROW(
        ReportByCustomersUnpaidResponse::fromJson(parse(R"({"data":[{"orders_count":"7"}]})")),
        json::JsonReadError);
}

TEST(StockReports, RowsDefaultTheirTotalsToZero)
{
    // In stock rows, totals given as text read as numbers, while an absent total_cost and the
    // unreadable "bad" both give 0.0.
    const auto r = ReportStockIngredientsResponse::fromJson(
        parse(R"({"data":[{"total_quantity":"4.5","ingredient_name":"Milk","operation":"use"},)"
              R"({"total_cost":"bad","product_name":"Latte","variant_name":"Large"}]})"));
    ASSERT_EQ(r.data->size(), 2u);
    EXPECT_EQ(r.data->at(0)->totalQuantity, 4.5);
    EXPECT_EQ(r.data->at(0)->totalCost, 0.0);
    EXPECT_EQ(r.data->at(0)->operation, QStringLiteral("use"));
    EXPECT_EQ(r.data->at(1)->totalCost, 0.0);
    EXPECT_EQ(r.data->at(1)->variantName, QStringLiteral("Large"));
    // A number where the row expects operation text throws.
    EXPECT_THROW(ReportStockProductsResponse::fromJson(parse(R"({"data":[{"operation":1}]})")),
        json::JsonReadError);

    // The quantity and the nested product's type are both read from text ("3" and "2").
    const auto product = ReportByProduct::fromJson(
        parse(R"({"name":"Latte","product_id":9,"total_quantity":"3","product":{"type":"2"}})"));
    EXPECT_EQ(product.totalQuantity, 3.0);
    EXPECT_EQ(product.product->type, 2);
}

} // namespace
