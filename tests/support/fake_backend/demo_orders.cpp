// The demo's open orders: what a restaurant kitchen and a coffee counter are working on when the
// demo starts, in every kitchen state, placed minutes to an hour before the start.

#include "support/fake_backend/demo_seed.h"

#include <algorithm>
#include <cstdio>

#include <QDateTime>

#include "support/fake_backend/fake_backend.h"

namespace test {

namespace {

struct Dish {
    const char* name;
    double price;
};

struct Line {
    Dish dish;
    double quantity;
    double completed;
    double delivered;
};

struct DemoOrder {
    const char* status;
    int minutesAgo;
    const char* table; // restaurants
    std::vector<Line> lines;
};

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
        const qint64 id = ++lineId;
        items.push_back(Json {{"id", id}, {"name", line.dish.name}, {"price", line.dish.price},
            {"quantity", line.quantity}, {"completed_quantity", line.completed},
            {"delivered_quantity", line.delivered}, {"total", total},
            {"product", Json {{"id", id}, {"name", line.dish.name}, {"image_url", nullptr}}}});
    }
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
    std::sort(orders.begin(), orders.end(),
        [](const DemoOrder& a, const DemoOrder& b) { return a.minutesAgo > b.minutesAgo; });
    int number = 0;
    for (const DemoOrder& demo : orders) {
        ++number;
        Json record = orderRecord(demo, number, waiters[number % waiters.size()], lineId);
        if (demo.table) {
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
    qint64 lineId = 900000;
    const Dish rice {"Fried Rice", 3.5};
    const Dish lokLak {"Beef Lok Lak", 5.5};
    const Dish amok {"Fish Amok", 6.0};
    const Dish latte {"Iced Latte (Large)", 3.0};
    const Dish coconut {"Fresh Coconut", 1.75};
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

} // namespace test
