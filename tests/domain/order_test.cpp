/*
 * Checks the order model. calculate() turns line prices, discount, tax and payments into subtotal,
 * discount, tax amount, total and received amount, each held to the cent, and isPaid and
 * getReceivable read those results. Other tests cover the one-letter status codes with their text
 * and colour role, the key and completion of order lines, and which payments are still unsynced.
 * They also cover how a JSON copy fills in absent values, a deep copy that shares no nested object
 * with its source, and OrdersResponse adding a page of orders into its own sums.
 */
#include <gtest/gtest.h>

#include "domain/entities/currency.h"
#include "domain/entities/order.h"
#include "support/json_text.h"

namespace {

using test::parse;

// Parses the literal and reads an Order, letting json::JsonReadError reach the caller.
Order order(const char* text)
{
    return Order::fromJson(parse(text));
}

TEST(OrderCalculate, TotalsDiscountAndTax)
{
    // Each case lists the amounts calculate() must leave, then whether the order is paid and what
    // is still to receive.
    struct Case {
        const char* name;
        const char* order;
        double subtotal, discount, total, taxAmount, received;
        bool paid;
        double receivable;
    };
    // Shared by the first three cases: lines of 5 × 2 and 3.5 × 1 make a subtotal of 13.5, and one
    // payment of 10 is received.
    const char* lines = R"("items":[{"price":5.0,"quantity":2.0},{"price":3.5,"quantity":1.0}],)"
                        R"("payments":[{"amount":10.0}],)";
    // With tax added, 10% off 13.5 is 1.35, leaving 12.15. Then 10% of that is 1.215, rounded up
    // to 1.22, so the total is 13.37 and 3.37 is still owed.
    const std::string added = std::string("{") + lines
        + R"("discount_type":"percentage","discount_percentage":10,"tax_rate":10,)"
          R"("tax_type":"added"})";
    // With tax included, the total stays 12.15, and the tax is the share it already holds: 12.15 ×
    // 10 / 110 = 1.1045, rounded to 1.1.
    const std::string included = std::string("{") + lines
        + R"("discount_type":"percentage","discount_percentage":10,"tax_rate":10,)"
          R"("tax_type":"included"})";
    // A flat discount takes the held amount as it is, 13.5 − 2.5 = 11.0, with no tax since neither
    // rate nor type is given.
    const std::string flat = std::string("{") + lines + R"("discount_type":"flat","discount":2.5})";
    // The discount is capped at the subtotal. Without items a held 2.0 becomes 0, a flat 6 on 4.0
    // becomes 4.0, and 150% counts as 100%, each leaving a total of 0 that counts as paid. A
    // percentage of 0 keeps the held discount. Half cents round up: 11.385 to 11.39, 0.925 to
    // 0.93, 0.175 to 0.18, and 2.35 × 0.45 = 1.0575 to 1.06. A rate of 0 keeps a held tax of 1.5
    // out of the total, and with no tax type, 10% of 4 gives 0.4 that is not added.
    const std::vector<Case> cases = {
        {"tax added", added.c_str(), 13.5, 1.35, 13.37, 1.22, 10.0, false, 3.37},
        {"tax included is the share the total holds", included.c_str(), 13.5, 1.35, 12.15, 1.1,
            10.0, false, 2.15},
        {"flat keeps the entered amount", flat.c_str(), 13.5, 2.5, 11.0, 0.0, 10.0, false, 1.0},
        {"flat without amount", R"({"discount_type":"flat","items":[{"price":4,"quantity":1}]})",
            4.0, 0.0, 4.0, 0.0, 0.0, false, 4.0},
        {"percentage 0 keeps the held amount",
            R"({"discount_type":"percentage","discount_percentage":0,"discount":1.0,)"
            R"("items":[{"price":4,"quantity":1}]})",
            4.0, 1.0, 3.0, 0.0, 0.0, false, 3.0},
        {"a discount is bounded by the subtotal", R"({"discount":2.0,"total":9.0})", 0.0, 0.0, 0.0,
            0.0, 0.0, true, 0.0},
        {"a flat discount above the subtotal gives it all",
            R"({"discount_type":"flat","discount":6,"items":[{"price":4,"quantity":1}]})", 4.0, 4.0,
            0.0, 0.0, 0.0, true, 0.0},
        {"a percentage above 100 counts 100",
            R"({"discount_type":"percentage","discount_percentage":150,)"
            R"("items":[{"price":4,"quantity":1}]})",
            4.0, 4.0, 0.0, 0.0, 0.0, true, 0.0},
        {"a line of a half cent is rounded up, so a cent less is not paid",
            R"({"items":[{"price":11.385,"quantity":1}],"payments":[{"amount":11.38}]})", 11.39,
            0.0, 11.39, 0.0, 11.38, false, 0.01},
        // Each amount lies just below its half cent as a double, and rounds up all the same.
        {"4.25 with 10% added",
            R"({"tax_rate":10,"tax_type":"added",)"
            R"("items":[{"price":4.25,"quantity":1}],"payments":[{"amount":4.68}]})",
            4.25, 0.0, 4.68, 0.43, 4.68, true, 0.0},
        {"9.25 with 10% added",
            R"({"tax_rate":10,"tax_type":"added",)"
            R"("items":[{"price":9.25,"quantity":1}]})",
            9.25, 0.0, 10.18, 0.93, 0.0, false, 10.18},
        {"5% off 3.5",
            R"({"discount_type":"percentage","discount_percentage":5,)"
            R"("items":[{"price":3.5,"quantity":1}]})",
            3.5, 0.18, 3.32, 0.0, 0.0, false, 3.32},
        {"a weighed line", R"({"items":[{"price":2.35,"quantity":0.45}]})", 1.06, 0.0, 1.06, 0.0,
            0.0, false, 1.06},
        {"rate 0 leaves the tax amount alone",
            R"({"tax_rate":0,"tax_amount":1.5,"tax_type":"added",)"
            R"("items":[{"price":4,"quantity":1}],"payments":[{"amount":4}]})",
            4.0, 0.0, 4.0, 1.5, 4.0, true, 0.0},
        {"unknown tax type keeps the total",
            R"({"tax_rate":10,"items":[{"price":4,"quantity":1}]})", 4.0, 0.0, 4.0, 0.4, 0.0, false,
            4.0},
        {"absent price and quantity count as 0", R"({"items":[{"quantity":3},{}]})", 0.0, 0.0, 0.0,
            0.0, 0.0, true, 0.0},
    };
    // calculate() sets every checked amount, even for an order without items, so each value() here
    // finds one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Order o = order(c.order);
        o.calculate();
        EXPECT_DOUBLE_EQ(o.subtotal.value(), c.subtotal);
        EXPECT_DOUBLE_EQ(o.discount.value(), c.discount);
        EXPECT_DOUBLE_EQ(o.total.value(), c.total);
        EXPECT_DOUBLE_EQ(o.taxAmount.value(), c.taxAmount);
        EXPECT_DOUBLE_EQ(o.receivedAmount.value(), c.received);
        EXPECT_DOUBLE_EQ(o.getReceivable(), c.receivable);
        EXPECT_EQ(o.isPaid(), c.paid);
    }

    Order example = order(added.c_str());
    example.calculate();
    // Every amount is held to the cent: the lines of a receipt add up.
    EXPECT_DOUBLE_EQ(
        example.subtotal.value() - example.discount.value() + example.taxAmount.value(),
        example.total.value());
    // Each line keeps its own total too, here 5.0 × 2.
    EXPECT_DOUBLE_EQ(example.items->at(0)->total.value(), 10.0);
}

TEST(OrderCalculate, PaidWhenReceivedCoversTotal)
{
    // An order is paid once the received amount reaches the total; with both absent it counts as
    // paid.
    EXPECT_TRUE(order(R"({"total":10,"received_amount":10})").isPaid());
    EXPECT_TRUE(order(R"({})").isPaid());
    EXPECT_FALSE(order(R"({"total":10,"received_amount":9.99})").isPaid());
    // Overpaying gives a negative receivable: 10 − 12 = −2.
    EXPECT_DOUBLE_EQ(order(R"({"total":10,"received_amount":12})").getReceivable(), -2.0);
}

TEST(OrderItemRecord, CheckKeyAndCompletion)
{
    struct Case {
        const char* item;
        const char* key;
    };
    // The key joins product id, line uuid, variant uuid and note with dashes, writing null for
    // each absent part.
    for (const Case& c : std::vector<Case> {
             {R"({"product_id":12,"uuid":"ab12"})", "12-ab12-null-null"},
             {R"({"product_id":12,"uuid":"ab12","note":"no ice"})", "12-ab12-null-no ice"},
             {R"({"product_id":12,"uuid":"ab12","variant":{"uuid":"v1"}})", "12-ab12-v1-null"},
             {R"({})", "null-null-null-null"},
         }) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(OrderItem::fromJson(parse(c.item)).checkKey(), QString::fromUtf8(c.key));
    }

    struct Done {
        const char* item;
        bool completed;
    };
    // A line is completed when its completed quantity reaches its quantity, as 2.0 of 2 does. Both
    // absent also counts, but 0 beside an absent quantity does not.
    for (const Done& c : std::vector<Done> {
             {R"({"quantity":2,"completed_quantity":2.0})", true},
             {R"({"quantity":2,"completed_quantity":1})", false},
             {R"({})", true},
             {R"({"quantity":2})", false},
             {R"({"completed_quantity":0})", false},
         }) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(OrderItem::fromJson(parse(c.item)).isCompleted(), c.completed);
    }
}

TEST(OrderStatus, TextColourAndKitchenState)
{
    // A letter this version does not know is no status: no text, no colour, neither pending,
    // cooking nor completed; it is written back as it came.
    struct Case {
        const char* order;
        std::optional<OrderStatus> status;
        const char* text;
        std::optional<QRgb> colour;
    };
    // Each known letter gives one status and one colour role, with the same colour in both modes
    // checked. For K, the text is "Cooked" once the item list is present and every line is done,
    // an empty list included. It stays "Cooking" while a line is open or the list is absent.
    // Letters match only exactly and alone, so "p", "PK", an empty string and null give no status.
    for (const Case& c : std::vector<Case> {
             {R"({"status":"P"})", OrderStatus::pending, "Pending", 0xFFFF9800},
             {R"({"status":"K","items":[{"quantity":1}]})", OrderStatus::cooking, "Cooking",
                 0xFF2196F3},
             {R"({"status":"K","items":[]})", OrderStatus::cooking, "Cooked", 0xFF2196F3},
             {R"({"status":"K","items":[{"quantity":1,"completed_quantity":1}]})",
                 OrderStatus::cooking, "Cooked", 0xFF2196F3},
             {R"({"status":"K"})", OrderStatus::cooking, "Cooking", 0xFF2196F3},
             {R"({"status":"B"})", OrderStatus::billed, "Billed", 0xFF9C27B0},
             {R"({"status":"A"})", OrderStatus::completed, "Completed", 0xFF4CAF50},
             {R"({"status":"C"})", OrderStatus::cancelled, "Cancelled", 0xFFF44336},
             {R"({"status":"X"})", std::nullopt, "", std::nullopt},
             {R"({"status":"p"})", std::nullopt, "", std::nullopt},
             {R"({"status":"PK"})", std::nullopt, "", std::nullopt},
             {R"({"status":""})", std::nullopt, "", std::nullopt},
             {R"({"status":null})", std::nullopt, "", std::nullopt},
             {R"({})", std::nullopt, "", std::nullopt},
         }) {
        SCOPED_TRACE(c.order);
        const Order o = order(c.order);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.getStatusText(), QString::fromUtf8(c.text));
        const std::optional<ColorRole> tone = o.statusColorRole();
        EXPECT_EQ(tone.has_value(), c.colour.has_value());
        if (tone && c.colour) {
            EXPECT_EQ(roleColor(*tone, false).rgba(), *c.colour);
            EXPECT_EQ(roleColor(*tone, true).rgba(), *c.colour);
        }
        EXPECT_EQ(o.isPending(), c.status == OrderStatus::pending);
        EXPECT_EQ(o.isCooking(), c.status == OrderStatus::cooking);
        EXPECT_EQ(o.isCompleted(), c.status == OrderStatus::completed);
        // The written status equals the one read, an unknown letter included; an absent one
        // compares as null.
        EXPECT_EQ(o.toJson()["status"], parse(c.order).value("status", Json()));
    }
    // Without an item list, the items do not count as completed.
    EXPECT_FALSE(order(R"({})").isItemsCompleted());
}

TEST(OrderStatus, LettersReadBackAsTheirStatus)
{
    // Each status writes one letter and reads back from it, in both directions.
    for (const auto& [status, letter] : std::vector<std::pair<OrderStatus, const char*>> {
             {OrderStatus::pending, "P"},
             {OrderStatus::cooking, "K"},
             {OrderStatus::billed, "B"},
             {OrderStatus::completed, "A"},
             {OrderStatus::cancelled, "C"},
         }) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(orderStatusLetter(status), QString::fromLatin1(letter));
        EXPECT_EQ(orderStatusOfLetter(QString::fromLatin1(letter)), status);
    }
    const OrderStatus saved[] = {OrderStatus::pending, OrderStatus::cooking, OrderStatus::billed};
    // The letters are joined with commas in the given order, and no statuses give an empty string.
    EXPECT_EQ(orderStatusLetters(saved), QStringLiteral("P,K,B"));
    EXPECT_EQ(orderStatusLetters({}), QString());
}

TEST(OrderStatus, SetStatusReplacesAnUnknownLetter)
{
    // The unknown letter is kept only while status stays unset. Setting a status writes that
    // status's letter instead, which reads back the same.
    Order o = order(R"({"status":"X"})");
    o.status = OrderStatus::billed;
    EXPECT_EQ(o.toJson()["status"], "B");
    EXPECT_EQ(Order::fromJson(o.toJson()).status, OrderStatus::billed);
}

TEST(OrderPayments, UnsyncedPaymentsAreThoseWithoutId)
{
    // A payment is unsynced while it has no id, and the unsynced list keeps the payments' order.
    const Order o = order(R"({"payments":[{"id":1,"uuid":"a"},{"uuid":"b"},{"uuid":"c"}]})");
    const auto unsynced = o.getUnsyncPayments();
    ASSERT_EQ(unsynced.size(), 2u);
    EXPECT_EQ(unsynced[0]->uuid, QStringLiteral("b"));
    EXPECT_EQ(unsynced[1]->uuid, QStringLiteral("c"));
    EXPECT_TRUE(o.hasUnsyncPayments());
    EXPECT_FALSE(order(R"({})").hasUnsyncPayments());
    EXPECT_FALSE(order(R"({"payments":[{"id":1}]})").hasUnsyncPayments());
}

TEST(OrderRecord, JsonCopyNormalisesAbsentValues)
{
    // A JSON copy fills the tax rate and amount with 0 and the note flag with false. It also
    // rewrites a payment date from year-first to day/month/year and turns absent dates into empty
    // strings.
    const Order copy = json::copyOf(
        order(R"({"payments":[{"created_at":"2024-05-01 10:20:30"},{}],"customer":{"name":"A"}})"));
    EXPECT_EQ(copy.taxRate, 0.0);
    EXPECT_EQ(copy.taxAmount, 0.0);
    EXPECT_EQ(copy.showNoteInReceipt, false);
    EXPECT_EQ(copy.payments->at(0)->createdAt, QStringLiteral("01/05/2024 10:20:30"));
    EXPECT_EQ(copy.payments->at(1)->createdAt, QString());
    EXPECT_EQ(copy.customer->createdAt, QString());

    // Only a JSON boolean or the text "true" sets the note flag, so "yes" is written as false. An
    // absent item list is not written, but allow_offline_usage is written as null.
    const Json written = order(R"({"show_note_in_receipt":"yes"})").toJson();
    EXPECT_EQ(written["show_note_in_receipt"], false);
    EXPECT_FALSE(written.contains("items"));
    EXPECT_TRUE(written["allow_offline_usage"].is_null());
    EXPECT_EQ(order(R"({"show_note_in_receipt":"true"})").showNoteInReceipt, true);

    // Each of these fails the whole order: a text id or discount percentage, a numeric status,
    // items as an object, and text where a payment method object belongs.
    for (const char* bad : {R"({"id":"1"})", R"({"discount_percentage":"10"})", R"({"status":1})",
             R"({"items":{}})", R"({"payments":[{"payment_method":"cash"}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(order(bad), json::JsonReadError);
    }
}

TEST(OrderRecord, DeepCopyKeepsEveryValueAndSharesNoPart)
{
    const Order original
        = order(R"({"uuid":"o-1","customer":{"name":"Dara"},"user":{"name":"Sokha"},
        "table":{"name":"T1"},
        "items":[{"name":"Tea","quantity":2,"product":{"name":"Tea"},"variant":{"name":"Large"}}],
        "payments":[{"uuid":"p-1","amount":5,"created_at":"2024-05-01 10:20:30",
            "payment_method":{"id":3,"title":"ABA"},"user":{"name":"Sokha"},
            "order":{"uuid":"o-1"}},{"uuid":"p-2"}]})");
    const Json before = original.toJson();

    // deepCopy builds each nested object anew without going through JSON, yet it writes the same
    // JSON as the original.
    Order copy = original.deepCopy();
    EXPECT_EQ(copy.toJson(), before);
    // Not through the JSON form: dates and absent values are as they were.
    EXPECT_EQ(copy.payments->at(0)->createdAt, QStringLiteral("2024-05-01 10:20:30"));
    EXPECT_FALSE(copy.payments->at(1)->createdAt);
    EXPECT_FALSE(copy.showNoteInReceipt);

    // Every part of the copy changes; the original stays as it was.
    copy.customer->name = QStringLiteral("changed");
    copy.user->name = QStringLiteral("changed");
    copy.table->name = QStringLiteral("changed");
    OrderItem& line = *copy.items->front();
    line.quantity = 9;
    line.product->name = QStringLiteral("changed");
    line.variant->name = QStringLiteral("changed");
    // Growing and shrinking the copy's lists also leaves the original's lists as they were.
    copy.items->push_back(std::make_shared<OrderItem>());
    Payment& payment = *copy.payments->front();
    payment.amount = 1;
    payment.paymentMethod->title = QStringLiteral("changed");
    payment.user->name = QStringLiteral("changed");
    payment.order->uuid = QStringLiteral("changed");
    copy.payments->pop_back();
    EXPECT_EQ(original.toJson(), before);

    EXPECT_FALSE(Order {}.deepCopy().items) << "an absent list stays absent";
}

// An order made here (the cart) is sent and stored as the same text as its JSON copy would be:
// copying it without the JSON form changes nothing that goes out.
TEST(OrderRecord, WrittenAsItIsRead)
{
    Order made;
    made.uuid = QStringLiteral("o-2");
    made.total = 4.0;
    auto payment = std::make_shared<Payment>();
    payment->amount = 4.0;
    payment->createdAt = QStringLiteral("2024-05-01 10:20:30");
    made.payments = std::vector {payment};
    // The written form already holds what a JSON copy would fill in, so the two compare equal.
    const Json written = made.toJson();
    EXPECT_EQ(written, json::copyOf(made).toJson());
    EXPECT_EQ(written["tax_rate"], 0.0) << "an absent rate is read as 0";
    EXPECT_EQ(written["tax_amount"], 0.0);
}

TEST(OrderRecord, FormattedAmounts)
{
    Currency riel;
    riel.symbol = QStringLiteral("R");
    riel.position = QStringLiteral("after");
    // Amounts take the currency's symbol and position, here after the number. The absent total
    // shows 0, and 0.129 rounds to 0.13.
    const Order o = order(R"({"subtotal":1234.5,"discount":1,"received_amount":0.129})");
    EXPECT_EQ(o.getFormatedSubtotal(&riel), QStringLiteral("1,234.5R"));
    EXPECT_EQ(o.getDisplayDiscount(&riel), QStringLiteral("1R"));
    EXPECT_EQ(o.getFormatedTotal(&riel), QStringLiteral("0R"));
    EXPECT_EQ(o.getFormatedReceivedAmount(&riel), QStringLiteral("0.13R"));
    // Quantities drop trailing zeros, giving 1.5 and 2.
    const OrderItem item = OrderItem::fromJson(parse(R"({"quantity":1.5,"new_quantity":2})"));
    EXPECT_EQ(item.getFormatedQuantity(), QStringLiteral("1.5"));
    EXPECT_EQ(item.getFormatedNewQuantity(), QStringLiteral("2"));
}

TEST(OrdersResponseRecord, SumsAreAddedAndReadAsReals)
{
    // calculateTotal adds each order's amounts to what the response already holds. The held
    // subtotal 1.0 plus 10 and 5.5 gives 16.5, a missing discount adds nothing, totals give 9 +
    // 5.5 = 14.5, and the received amount is 9. The count and grand total given as text are read
    // as numbers.
    auto r = OrdersResponse::fromJson(
        parse(R"({"data":[{"subtotal":10,"discount":1,"total":9,"received_amount":9},)"
              R"({"subtotal":5.5,"total":5.5}],"subtotal":1.0,"orders_count_all":"7",)"
              R"("orders_total_all":"120.5"})"));
    r.calculateTotal();
    EXPECT_DOUBLE_EQ(r.subtotal.value(), 16.5);
    EXPECT_DOUBLE_EQ(r.discount.value(), 1.0);
    EXPECT_DOUBLE_EQ(r.total.value(), 14.5);
    EXPECT_DOUBLE_EQ(r.receivedAmount.value(), 9.0);
    EXPECT_EQ(r.ordersCountAll, 7);
    EXPECT_EQ(r.ordersTotalAll, 120.5);
    // After calculation, the subtotal is written and reads back.
    EXPECT_TRUE(OrdersResponse::fromJson(r.toJson()).subtotal.has_value());

    OrdersResponse empty;
    // With no orders, the sums stay unset.
    empty.calculateTotal();
    EXPECT_FALSE(empty.subtotal);
    // A top-level total given as a bare number makes the read throw.
    EXPECT_THROW(OrdersResponse::fromJson(parse(R"({"total":3})")), json::JsonReadError);
}

} // namespace
