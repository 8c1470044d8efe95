// The demo's open orders: what a restaurant kitchen and a coffee counter are working on when the
// demo starts, in every kitchen state, placed minutes to an hour before the start.

#include "support/fake_backend/demo_seed.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include <QDateTime>

#include "support/fake_backend/fake_backend.h"

namespace test {

namespace {

// A menu item as the seeded lines name it: its name and unit price are copied into every line
// record and multiplied by the quantity, with nothing linking it to the products seedDemo adds.
struct Dish {
    const char* name;
    double price;
};

// One ordered dish; completed and delivered are counts out of quantity, written unchanged into the
// open orders, while seedPastSales reads only the dish and quantity.
struct Line {
    Dish dish;
    double quantity;
    double completed;
    double delivered;
};

// An open order to seed: status is written as given, minutesAgo sets created_at and the order's
// place in numbering, and table, when non-null, is matched by name against the store's tables.
struct DemoOrder {
    const char* status;
    int minutesAgo;
    const char* table; // restaurants
    std::vector<Line> lines;
};

// Local time the given number of minutes back, in the back end's date-time text; 90 at 12:00:00
// gives 10:30:00 the same day.
std::string minutesBeforeNow(int minutes)
{
    return QDateTime::currentDateTime()
        .addSecs(-60 * minutes)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

Json orderRecord(const DemoOrder& demo, int number, const Json& user, qint64& lineId)
{
    Json items = Json::array();
    double subtotal = 0;
    for (const Line& line : demo.lines) {
        const double total = line.dish.price * line.quantity;
        subtotal += total;
        // The line id doubles as the nested product's id; no product of the store is looked up.
        const qint64 id = ++lineId;
        items.push_back(Json {{"id", id}, {"name", line.dish.name}, {"price", line.dish.price},
            {"quantity", line.quantity}, {"completed_quantity", line.completed},
            {"delivered_quantity", line.delivered}, {"total", total},
            {"product", Json {{"id", id}, {"name", line.dish.name}, {"image_url", nullptr}}}});
    }
    // Six digits zero-padded: number 3 becomes "000003", which with its terminator fits the
    // buffer.
    char orderNumber[16];
    std::snprintf(orderNumber, sizeof(orderNumber), "%06d", number);
    const double tax = subtotal * 0.1;
    return Json {{"order_number", orderNumber}, {"waiting_number", number}, {"status", demo.status},
        {"created_at", minutesBeforeNow(demo.minutesAgo)}, {"user_id", user["id"]}, {"user", user},
        {"subtotal", subtotal}, {"discount", 0.0}, {"tax_type", "added"}, {"tax_name", "VAT"},
        {"tax_rate", 10.0}, {"tax_amount", tax}, {"total", subtotal + tax},
        {"received_amount", 0.0}, {"items", std::move(items)}};
}

// Oldest first: the back end answers the newest first.
void addOrders(FakeBackend& backend, qint64 storeId, std::vector<DemoOrder> orders,
    const std::vector<Json>& waiters, qint64& lineId)
{
    // Larger minutesAgo first, so the oldest order gets number 1: in the restaurant the 95-minute
    // order is 1 and the 1-minute order is 14. std::sort is not stable, so two orders of the same
    // age would be numbered in no set order.
    std::sort(orders.begin(), orders.end(),
        [](const DemoOrder& a, const DemoOrder& b) { return a.minutesAgo > b.minutesAgo; });
    // Numbering starts again at 1 for each store.
    int number = 0;
    for (const DemoOrder& demo : orders) {
        ++number;
        // Waiters rotate by number modulo their count; with two given, order 1 goes to the second
        // and order 2 to the first.
        Json record = orderRecord(demo, number, waiters[number % waiters.size()], lineId);
        if (demo.table) {
            // Scans all the store's tables, so they must be seeded before this runs; if two share
            // a name the last one read wins, and with no match the order gets no table fields.
            for (const Json& table : backend.records(storeId, "tables")) {
                if (table["name"] == demo.table) {
                    record["table_id"] = table["id"];
                    record["table"] = table;
                }
            }
        }
        backend.add(storeId, "orders", std::move(record));
    }
}

} // namespace

void seedOpenOrders(
    FakeBackend& backend, qint64 restaurantId, qint64 coffeeId, const std::vector<Json>& waiters)
{
    // One counter for both stores: the restaurant's 25 lines take 900001 to 900025 and the coffee
    // counter's continue from 900026.
    qint64 lineId = 900000;
    const Dish rice {"Fried Rice", 3.5};
    const Dish lokLak {"Beef Lok Lak", 5.5};
    const Dish amok {"Fish Amok", 6.0};
    const Dish latte {"Iced Latte (Large)", 3.0};
    const Dish coconut {"Fresh Coconut", 1.75};
    // The list is not in time order; addOrders sorts it before numbering.
    addOrders(backend, restaurantId,
        {
            {"P", 2, "Table 1", {{amok, 2, 0, 0}, {coconut, 2, 0, 0}}},
            {"P", 4, "Table 6", {{lokLak, 1, 0, 0}, {rice, 2, 0, 0}, {latte, 1, 0, 0}}},
            {"P", 7, "Table 3", {{rice, 1, 0, 0}}},
            {"K", 9, "Table 2", {{lokLak, 2, 1, 0}, {coconut, 2, 2, 2}}},
            {"K", 12, "Table 5", {{amok, 1, 0, 0}, {rice, 3, 2, 1}, {latte, 2, 2, 0}}},
            {"K", 16, "Table 8", {{lokLak, 4, 4, 2}, {amok, 2, 2, 2}}},
            {"K", 21, "Table 4", {{rice, 2, 2, 2}, {coconut, 3, 3, 3}}},
            {"K", 25, "Table 7", {{amok, 1, 0, 0}, {lokLak, 1, 1, 0}}},
            {"B", 38, "Table 2", {{rice, 2, 2, 2}, {latte, 2, 2, 2}}},
            {"B", 52, "Table 6", {{lokLak, 1, 1, 1}}},
            {"P", 1, "Table 4", {{latte, 2, 0, 0}}},
            {"K", 6, "Table 1", {{coconut, 1, 0, 0}, {rice, 1, 1, 0}}},
            {"A", 80, "Table 3", {{amok, 2, 2, 2}}},
            {"C", 95, "Table 5", {{rice, 1, 0, 0}}},
        },
        waiters, lineId);

    const Dish coffeeLatte {"Latte (Large)", 3.25};
    const Dish cappuccino {"Cappuccino", 2.75};
    const Dish americano {"Iced Americano", 2.25};
    const Dish matcha {"Matcha Latte", 3.5};
    const Dish croissant {"Butter Croissant", 2.0};
    // Coffee orders pass a null table, so no table lookup is done for them.
    addOrders(backend, coffeeId,
        {
            {"K", 1, nullptr, {{coffeeLatte, 2, 0, 0}, {croissant, 1, 0, 0}}},
            {"K", 3, nullptr, {{americano, 1, 0, 0}}},
            {"K", 4, nullptr, {{cappuccino, 2, 1, 0}, {matcha, 1, 0, 0}}},
            {"K", 6, nullptr, {{matcha, 2, 2, 0}, {croissant, 2, 2, 0}}},
            {"B", 8, nullptr, {{coffeeLatte, 1, 1, 0}}},
            {"K", 9, nullptr, {{americano, 3, 2, 0}, {cappuccino, 1, 1, 0}}},
            {"P", 11, nullptr, {{coffeeLatte, 1, 0, 0}, {americano, 1, 0, 0}}},
            {"K", 13, nullptr, {{croissant, 4, 1, 0}}},
            {"B", 15, nullptr, {{matcha, 1, 1, 0}, {cappuccino, 1, 1, 0}}},
            {"K", 18, nullptr, {{coffeeLatte, 3, 3, 0}}},
            {"A", 40, nullptr, {{americano, 2, 2, 2}}},
        },
        waiters, lineId);
}

namespace {

// A past mart sale: hoursAgo places it back from now within its week, lines give the goods,
// discountPercent comes off the subtotal before tax, and payments may be empty or split across
// methods.
struct Sale {
    int hoursAgo;
    std::vector<Line> lines;
    int customer; // index into the store's customers, -1 for a walk-in sale
    double discountPercent;
    // Payments as (amount in dollars, method id or 0 for cash, note)
    std::vector<std::tuple<double, int, const char*>> payments;
};

} // namespace

// Each of the twenty sales is written twice, a week apart, as accepted orders numbered 1 to 40
// across both weeks. Totals, tax, payments and ids are all derived from the sale and its running
// number.
void seedPastSales(FakeBackend& backend, qint64 martId, const std::vector<Json>& cashiers)
{
    const Dish water {"Mineral Water 500ml", 0.5};
    const Dish coffee {"Iced Coffee Can", 1.25};
    const Dish juice {"Orange Juice (Large)", 2.5};
    const Dish chips {"Potato Chips", 1.0};
    const Dish chocolate {"Chocolate Bar", 1.2};
    const Dish soap {"Dish Soap", 2.75};
    const Dish towels {"Paper Towels (6 rolls)", 9.0};
    const std::vector<Json> customers = backend.records(martId, "customers");
    const std::vector<Sale> sales = {
        {170, {{water, 6, 0, 0}, {chips, 2, 0, 0}}, -1, 0, {{5.5, 0, ""}}},
        {150, {{towels, 2, 0, 0}, {soap, 1, 0, 0}}, 0, 10, {{20, 1, ""}}},
        {130, {{coffee, 4, 0, 0}}, -1, 0, {{5.5, 0, "Paid 22,550 riel"}}},
        {120, {{juice, 2, 0, 0}, {chocolate, 3, 0, 0}}, 1, 0, {{4, 0, ""}}},
        {100, {{soap, 2, 0, 0}, {water, 12, 0, 0}}, 2, 0, {{10, 2, ""}, {3.2, 0, "Riel"}}},
        {80, {{towels, 1, 0, 0}}, -1, 0, {{9.9, 0, ""}}},
        {72, {{chips, 5, 0, 0}, {coffee, 2, 0, 0}}, 0, 5, {}},
        {60, {{juice, 4, 0, 0}}, -1, 0, {{11, 1, ""}}},
        {50, {{water, 24, 0, 0}}, 1, 0, {{6.6, 0, "Paid 27,060 riel"}}},
        {40, {{chocolate, 10, 0, 0}, {chips, 4, 0, 0}}, 2, 0, {{10, 0, ""}}},
        {30, {{towels, 3, 0, 0}, {soap, 3, 0, 0}}, 0, 15, {{25, 2, ""}}},
        {26, {{coffee, 6, 0, 0}}, -1, 0, {{8.25, 0, ""}}},
        {20, {{juice, 1, 0, 0}, {water, 2, 0, 0}}, -1, 0, {{5, 0, "Change given in riel"}}},
        {16, {{soap, 1, 0, 0}}, 1, 0, {}},
        {12, {{towels, 2, 0, 0}, {chips, 2, 0, 0}}, 2, 0, {{15, 1, ""}, {7, 0, ""}}},
        {9, {{chocolate, 2, 0, 0}, {coffee, 1, 0, 0}}, -1, 0, {{3.96, 0, ""}}},
        {6, {{water, 6, 0, 0}, {juice, 2, 0, 0}}, 0, 0, {{5, 0, "Paid 20,500 riel"}}},
        {4, {{chips, 3, 0, 0}}, -1, 0, {{3.3, 2, ""}}},
        {2, {{towels, 1, 0, 0}, {soap, 2, 0, 0}, {water, 4, 0, 0}}, 1, 10, {{10, 0, ""}}},
        {1, {{coffee, 2, 0, 0}, {chocolate, 1, 0, 0}}, -1, 0, {{4, 0, ""}}},
    };
    // Indexed by a payment's method id, so ids must be 0 to 2; 0 maps to null for cash.
    const Json methods[]
        = {nullptr, Json {{"id", 1}, {"title", "ABA Bank"}}, Json {{"id", 2}, {"title", "Card"}}};
    int number = 0;
    // Two weeks of the same trade, the older week first: more than one page of orders.
    for (int week = 1; week >= 0; --week)
        for (const Sale& sale : sales) {
            ++number;
            // Three cashiers rotate by number: order 1 goes to the second, order 3 to the first.
            const Json& cashier = cashiers[number % cashiers.size()];
            Json items = Json::array();
            double subtotal = 0;
            for (const Line& line : sale.lines) {
                const double total = line.dish.price * line.quantity;
                subtotal += total;
                items.push_back(Json {{"name", line.dish.name}, {"price", line.dish.price},
                    {"quantity", line.quantity}, {"total", total}});
            }
            // For the second sale, 18 of towels plus 2.75 of soap gives 20.75; 10% off is 2.075,
            // tax on the rest 1.8675 and the total 20.5425.
            const double discount = subtotal * sale.discountPercent / 100;
            const double tax = (subtotal - discount) * 0.1;
            const double total = subtotal - discount + tax;
            // 168 hours make a week: the first sale of the older week lies 170 + 168 = 338 hours,
            // or 20280 minutes, back.
            const std::string created = minutesBeforeNow(60 * (sale.hoursAgo + 168 * week));
            Json payments = Json::array();
            // Sum of the payments; a sale with none records 0 received.
            double received = 0;
            for (const auto& [amount, method, note] : sale.payments) {
                received += amount;
                // An empty note is stored as null, and method 0 leaves payment_method_id null.
                Json payment {{"amount", amount}, {"note", *note ? Json(note) : Json()},
                    {"created_at", created}, {"user_id", cashier["id"]}, {"user", cashier},
                    {"payment_method_id", method ? Json(method) : Json()},
                    {"payment_method", methods[method]}};
                // Ten ids per order: the second payment of order 5 gets 800051.
                payment["id"] = 800000 + number * 10 + qint64(payments.size());
                payments.push_back(std::move(payment));
            }
            char orderNumber[16];
            // Order 1 becomes "M01001".
            std::snprintf(orderNumber, sizeof(orderNumber), "M%05d", 1000 + number);
            char uuid[40];
            // Only the last group varies: the number zero-padded to twelve digits.
            std::snprintf(uuid, sizeof(uuid), "6d0e3c1a-5b7f-4c2e-9a10-%012d", number);
            Json order {{"order_number", orderNumber}, {"uuid", uuid}, {"status", "A"},
                {"created_at", created}, {"user_id", cashier["id"]}, {"user", cashier},
                {"subtotal", subtotal},
                {"discount_type", sale.discountPercent > 0 ? Json("percentage") : Json()},
                {"discount_percentage",
                    sale.discountPercent > 0 ? Json(qint64(sale.discountPercent)) : Json()},
                {"discount", discount}, {"tax_type", "added"}, {"tax_name", "VAT"},
                {"tax_rate", 10.0}, {"tax_amount", tax}, {"total", total},
                {"received_amount", received}, {"items", std::move(items)},
                {"payments", std::move(payments)}};
            // A walk-in index of -1, or one past the customer list, leaves the order without a
            // customer.
            if (sale.customer >= 0 && std::size_t(sale.customer) < customers.size()) {
                order["customer_id"] = customers[std::size_t(sale.customer)]["id"];
                order["customer"] = customers[std::size_t(sale.customer)];
            }
            backend.add(martId, "orders", std::move(order));
        }
}

} // namespace test
