// The demo's past: six weeks of paid and unpaid sales in every store, with customers, staff
// and payment methods, and the stock movements of the shop's products and the restaurant's
// ingredients, so the reports open on a shop that has been trading.

#include "support/fake_backend/demo_seed.h"

#include <cstdio>

#include <QDateTime>

#include "support/fake_backend/fake_backend.h"

namespace test {

namespace {

// A fixed sequence, so every start of the demo shows the same history.
class Dice {
public:
    // A linear congruential step on 64-bit unsigned state, which wraps on overflow; the bits above
    // bit 33 are taken modulo sides, giving 0 to sides - 1.
    int roll(int sides)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((m_state >> 33) % static_cast<unsigned long long>(sides));
    }

private:
    // Every Dice starts from this same state, so each call of the seeding functions, for any
    // store, draws the same sequence.
    unsigned long long m_state = 20240601ULL;
};

// The given hour and minute on the day daysAgo days before today, in the text form the records
// use.
std::string moment(int daysAgo, int hour, int minute)
{
    const QDateTime at(QDate::currentDate().addDays(-daysAgo), QTime(hour, minute));
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// Today's sales lie before now, an hour and a half apart.
std::string earlierToday(int n)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Sale n is placed 90 minutes times (n + 1) before now: at 10:00, sale 0 lands at 08:30 and
    // sale 1 at 07:00. When that falls before midnight, it moves to 00:0n today instead: at 01:00,
    // sale 1 would be 22:00 yesterday and becomes 00:01.
    QDateTime at = now.addSecs(-90 * 60 * (n + 1));
    if (at.date() != now.date())
        at = QDateTime(now.date(), QTime(0, n));
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

double numberOrZero(const Json& record, const char* key)
{
    // A missing or non-numeric field counts as 0.
    return record.contains(key) && record[key].is_number() ? record[key].get<double>() : 0.0;
}

} // namespace

void seedSalesHistory(
    FakeBackend& backend, qint64 storeId, const std::vector<Json>& staff, int firstNumber, int days)
{
    Dice dice;
    // Regulars who buy now and then, beside the customers the store started with.
    const char* const regulars[][3] = {{"Sok Dara", "012 345 001", "dara.sok@example.com"},
        {"Heng Sreyneang", "017 222 310", ""}, {"Pich Rithy", "092 410 778", "rithy@example.com"},
        {"Mao Sothea", "085 600 123", ""}, {"Ly Chenda", "011 909 808", "chenda.ly@example.com"},
        {"Ouk Vibol", "016 707 404", ""}};
    // A regular with an empty email string gets a null email; the regulars are added before the
    // customers are read back, so sales can go to them too.
    for (const auto& regular : regulars)
        backend.add(storeId, "customers",
            Json {{"name", regular[0]}, {"phone", regular[1]},
                {"email", *regular[2] ? Json(regular[2]) : Json()}, {"address", "Phnom Penh"},
                {"status", 1}, {"store_id", storeId}, {"sync_type", nullptr}});
    const std::vector<Json> products = backend.records(storeId, "products");
    const std::vector<Json> customers = backend.records(storeId, "customers");
    const Json methods = Json::array(
        {Json(), Json {{"id", 1}, {"title", "ABA Bank"}}, Json {{"id", 2}, {"title", "Card"}}});
    // Inside this function, this counter hides the helper of the same name; it numbers both orders
    // and payments: with firstNumber 100, the first order is "000101" and its payment id is
    // 900101.
    int numberOrZero = firstNumber;
    // Covers days + 1 days, from the oldest to today, which uses earlierToday instead of a random
    // hour.
    for (int day = days; day >= 0; --day) {
        // 3 to 8 sales a day, each with 1 to 3 lines of 1 to 3 units.
        const int orders = 3 + dice.roll(6);
        for (int n = 0; n < orders; ++n) {
            Json items = Json::array();
            double subtotal = 0;
            const int lines = 1 + dice.roll(3);
            for (int l = 0; l < lines; ++l) {
                const Json& product
                    = products[static_cast<size_t>(dice.roll(static_cast<int>(products.size())))];
                const double quantity = 1 + dice.roll(3);
                const double price = test::number(product, "price");
                subtotal += price * quantity;
                items.push_back(Json {{"product_id", product["id"]}, {"name", product["name"]},
                    {"price", price}, {"quantity", quantity}, {"total", price * quantity},
                    {"completed_quantity", quantity}, {"delivered_quantity", quantity}});
            }
            // Tax is 10 per cent added on top: a subtotal of 20 gives a tax of 2 and a total of
            // 22.
            const double total = subtotal * 1.1;
            // Every past sale is closed ("A"); some were sold on credit and are not paid yet.
            const bool unpaid = dice.roll(7) == 0;
            // About one sale in seven is unpaid, and half of those are half paid: for a total of
            // 22, received is 11 or 0.
            const bool partly = unpaid && dice.roll(2) == 0;
            const double received = unpaid ? (partly ? total / 2 : 0.0) : total;
            const Json& user
                = staff[static_cast<size_t>(dice.roll(static_cast<int>(staff.size())))];
            char orderNumber[16];
            std::snprintf(orderNumber, sizeof(orderNumber), "%06d", ++numberOrZero);
            Json order {{"order_number", orderNumber}, {"status", "A"},
                {"created_at",
                    day > 0 ? moment(day, 8 + dice.roll(12), dice.roll(60)) : earlierToday(n)},
                {"user_id", user["id"]}, {"user", user}, {"subtotal", subtotal}, {"discount", 0.0},
                {"tax_type", "added"}, {"tax_name", "VAT"}, {"tax_rate", 10.0},
                {"tax_amount", subtotal * 0.1}, {"total", total}, {"received_amount", received},
                {"items", std::move(items)}};
            // About half the sales are to walk-in customers.
            if (!customers.empty() && dice.roll(2) == 0) {
                const Json& customer
                    = customers[static_cast<size_t>(dice.roll(static_cast<int>(customers.size())))];
                order["customer_id"] = customer["id"];
                order["customer"] = customer;
            }
            // Only sales with money received get a payments array; a wholly unpaid sale has none.
            if (received > 0) {
                // The first method is null, so about a third of payments have no payment method id
                // and no payment_method field.
                const Json& method = methods[static_cast<size_t>(dice.roll(3))];
                // Taken at the till by the seller when the sale was made, as the back end
                // keeps it: its own id, who took it and when.
                Json payment {{"id", 900000 + numberOrZero}, {"amount", received},
                    {"payment_method_id", method.is_null() ? Json() : method["id"]},
                    {"user_id", user["id"]}, {"user", user}, {"created_at", order["created_at"]}};
                if (!method.is_null())
                    payment["payment_method"] = method;
                order["payments"] = Json::array({payment});
            }
            backend.add(storeId, "orders", std::move(order));
        }
    }
}

void seedStockHistory(FakeBackend& backend, qint64 storeId, bool ingredients, int days,
    const std::vector<Json>& staff)
{
    Dice dice;
    // Who booked a movement, and the deliveries' suppliers and notes, from a die of their own
    // so that the movements stay the same.
    Dice people;
    const std::vector<Json> suppliers = backend.records(storeId, "suppliers");
    const char* const losses[] = {"Broken in storage", "Past its date", "Count difference"};
    const std::vector<Json> items
        = backend.records(storeId, ingredients ? "ingredients" : "products");
    const char* const productOperations[] = {"sale", "sale", "sale", "add", "defective", "lost"};
    const char* const ingredientOperations[] = {"use", "use", "use", "add", "defective", "delete"};
    // Each day, every item has a one-in-three chance of a movement.
    for (int day = days; day >= 0; --day) {
        for (const Json& item : items) {
            if (dice.roll(3) != 0)
                continue;
            // Sales or uses make up half the draws; each of the other three operations comes up
            // one time in six.
            const char* operation
                = (ingredients ? ingredientOperations : productOperations)[dice.roll(6)];
            const bool adds = std::string(operation) == "add";
            // Deliveries bring 12 to 47 units, and every other movement 1 to 6.
            const double quantity = adds ? 12 + dice.roll(36) : 1 + dice.roll(6);
            const double cost = numberOrZero(item, "cost");
            Json movement {{"operation", operation}, {"quantity", quantity}, {"cost", cost},
                {"total_cost", quantity * cost}, {"created_at", moment(day, 9 + dice.roll(9), 0)},
                {"note", nullptr}};
            if (ingredients) {
                movement["ingredient_id"] = item["id"];
                movement["ingredient"] = Json {{"id", item["id"]}, {"name", item["name"]}};
            } else {
                movement["product_id"] = item["id"];
                movement["product"] = Json {{"id", item["id"]}, {"name", item["name"]}};
                // For a product with variants, the main die picks one; a missing or empty variants
                // field leaves the movement without a variant.
                const Json variants = item.value("variants", Json::array());
                if (variants.is_array() && !variants.empty()) {
                    const Json& variant = variants[static_cast<size_t>(
                        dice.roll(static_cast<int>(variants.size())))];
                    movement["variant_id"] = variant["id"];
                    movement["variant"] = Json {{"id", variant["id"]}, {"name", variant["name"]}};
                }
            }
            // With no staff, the movement has no user and the second die is not rolled.
            if (!staff.empty()) {
                const Json& user
                    = staff[static_cast<size_t>(people.roll(static_cast<int>(staff.size())))];
                movement["user_id"] = user["id"];
                movement["user"] = user;
            }
            // Only deliveries get a supplier and the "Weekly delivery" note, and only when the
            // store has suppliers; losses get one of three reasons; every other movement keeps a
            // null note.
            if (adds && !suppliers.empty()) {
                const Json& supplier = suppliers[static_cast<size_t>(
                    people.roll(static_cast<int>(suppliers.size())))];
                movement["supplier_id"] = supplier["id"];
                movement["supplier"] = Json {{"id", supplier["id"]}, {"name", supplier["name"]}};
                movement["note"] = "Weekly delivery";
            } else if (std::string(operation) == "defective" || std::string(operation) == "lost"
                || std::string(operation) == "delete") {
                movement["note"] = losses[people.roll(3)];
            }
            backend.add(storeId, "stocks", std::move(movement));
        }
    }
}

} // namespace test
