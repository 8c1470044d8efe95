// Orders, their payments and their kitchen progress.

#include "support/fake_backend/routing.h"

#include <algorithm>
#include <cctype>

namespace test {

namespace {

// What the kitchen still has to make of a line: all of a new line, the rise of a line that
// was there before.
void markNewQuantities(Json& order, const Json* stored)
{
    if (!order.contains("items") || !order["items"].is_array())
        return;
    for (Json& item : order["items"]) {
        double before = 0;
        const std::optional<qint64> id = integer(item, "id");
        if (stored && id && stored->contains("items") && (*stored)["items"].is_array()) {
            for (const Json& old : (*stored)["items"]) {
                if (integer(old, "id") == id)
                    before = number(old, "quantity");
            }
        }
        item["new_quantity"] = std::max(0.0, number(item, "quantity") - before);
    }
}

// Amounts compared exactly, as a back end's database compares them: a total of 4.675 is not
// paid by 4.67 (only the error of adding binary fractions is let pass).
bool unpaid(const Json& order)
{
    return number(order, "received_amount") + 1e-9 < number(order, "total");
}

// What the order has received is the sum of its payments, whatever the client sent; paid in
// full, the order is complete.
void countPayments(Json& order)
{
    double received = 0;
    bool paid = false;
    if (order.contains("payments") && order["payments"].is_array()) {
        for (const Json& payment : order["payments"]) {
            received += number(payment, "amount");
            paid = true;
        }
    }
    order["received_amount"] = received;
    if (paid && !unpaid(order))
        order["status"] = "A";
}

// The number after the store's latest order's: its digits raised by one at the same width,
// after the same prefix ("M01040" is followed by "M01041"); "000001" for a store's first order.
std::string nextOrderNumber(const std::vector<Json>& orders)
{
    for (auto order = orders.rbegin(); order != orders.rend(); ++order) {
        const std::string last = text(*order, "order_number");
        std::size_t digits = last.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(last[digits - 1])))
            --digits;
        if (digits == last.size() || last.size() - digits > 15)
            continue;
        const std::string tail = last.substr(digits);
        const std::string raised = std::to_string(std::stoll(tail) + 1);
        const std::size_t width = std::max(tail.size(), raised.size());
        return last.substr(0, digits) + std::string(width - raised.size(), '0') + raised;
    }
    return "000001";
}

Json storeOrder(Call& call, Json order)
{
    markNewQuantities(order, nullptr);
    order.erase("id");
    const qint64 id = call.state.takeId();
    order["id"] = id;
    const int count = int(call.list("orders").size()) + 1;
    order["order_number"] = nextOrderNumber(call.list("orders"));
    order["waiting_number"] = (count - 1) % 99 + 1;
    if (text(order, "status").empty())
        order["status"] = "P";
    if (!integer(order, "user_id"))
        order["user_id"] = call.userId;
    if (order.contains("items") && order["items"].is_array()) {
        for (Json& item : order["items"]) {
            item["id"] = call.state.takeId();
            item["order_id"] = id;
        }
    }
    if (order.contains("payments") && order["payments"].is_array()) {
        for (Json& payment : order["payments"]) {
            payment["id"] = call.state.takeId();
            payment["order_id"] = id;
        }
    }
    if (auto customerId = integer(order, "customer_id")) {
        if (const Json* customer = findIn(call.list("customers"), *customerId))
            order["customer"] = *customer;
    }
    if (auto tableId = integer(order, "table_id")) {
        if (const Json* table = findIn(call.list("tables"), *tableId))
            order["table"] = *table;
    }
    countPayments(order);
    order = withUser(call, accept(call, std::move(order), nullptr));
    order["store_id"] = call.storeId;
    call.list("orders").push_back(order);
    return order;
}

// The payments the order holds and those of `sent` it does not hold yet (by id or uuid), each
// new one with an id of its own: a payment taken is never dropped nor counted twice.
Json joinedPayments(Call& call, const Json& stored, const Json& sent)
{
    Json payments = stored.contains("payments") && stored["payments"].is_array()
        ? stored["payments"]
        : Json::array();
    if (!sent.contains("payments") || !sent["payments"].is_array())
        return payments;
    for (Json payment : sent["payments"]) {
        const std::optional<qint64> id = integer(payment, "id");
        const std::string uuid = text(payment, "uuid");
        const bool held = std::any_of(payments.begin(), payments.end(), [&](const Json& known) {
            return (id && integer(known, "id") == id)
                || (!uuid.empty() && text(known, "uuid") == uuid);
        });
        if (held)
            continue;
        payment["id"] = call.state.takeId();
        payment["order_id"] = stored["id"];
        if (text(payment, "created_at").empty())
            payment["created_at"] = currentTime();
        payments.push_back(std::move(payment));
    }
    return payments;
}

// A saved order posted again (billed or paid later) is the same order with its changes: it
// keeps its id, numbers and payments; new lines and payments get ids of their own.
Json restoreOrder(Call& call, Json& stored, Json order)
{
    markNewQuantities(order, &stored);
    for (const char* key : {"id", "order_number", "waiting_number", "created_at"})
        order[key] = stored[key];
    if (order.contains("items") && order["items"].is_array()) {
        for (Json& entry : order["items"]) {
            if (!integer(entry, "id"))
                entry["id"] = call.state.takeId();
            entry["order_id"] = stored["id"];
        }
    }
    order["payments"] = joinedPayments(call, stored, order);
    if (!integer(order, "user_id"))
        order["user_id"] = stored["user_id"];
    countPayments(order);
    stored = withUser(call, accept(call, std::move(order), nullptr));
    stored["store_id"] = call.storeId;
    return stored;
}

// "status" holds one code or several joined by commas ("P,K,B").
bool hasStatus(const std::string& wanted, const std::string& status)
{
    std::size_t start = 0;
    while (start <= wanted.size()) {
        const std::size_t end = std::min(wanted.find(',', start), wanted.size());
        if (wanted.compare(start, end - start, status) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The kitchen and order displays ask for screen "kitchen": the orders still being worked on.
bool forScreen(const std::string& screen, const Json& order)
{
    if (screen != "kitchen")
        return true;
    const std::string status = text(order, "status");
    return status != "A" && status != "C";
}

} // namespace

void orderRoutes(FakeBackend::Impl& impl)
{
    route(impl, "GET", "/api/orders", [](Call& call) {
        const auto customerId = call.queryInt("customer_id");
        const auto userId = call.queryInt("user_id");
        const std::string status = call.query("status");
        const bool onlyUnpaid = call.query("unpaid") == "true" || call.query("unpaid") == "1";
        std::vector<Json> orders = filtered(call.list("orders"), [&](const Json& o) {
            return matchesSearch(o, call.query("search"), {"order_number", "title", "note"})
                && (!customerId || integer(o, "customer_id") == customerId)
                && (!userId || integer(o, "user_id") == userId)
                && (status.empty() || hasStatus(status, text(o, "status")))
                && (!onlyUnpaid || unpaid(o)) && inDateRange(call, o)
                && forScreen(call.query("screen"), o);
        });
        if (call.query("order_dir") != "asc")
            std::reverse(orders.begin(), orders.end());
        Json answer = paged(call, orders, 20, "items_per_page");
        double sums[4] = {0, 0, 0, 0};
        for (const Json& o : answer["data"]) {
            sums[0] += number(o, "subtotal");
            sums[1] += number(o, "discount");
            sums[2] += number(o, "total");
            sums[3] += number(o, "received_amount");
        }
        double all = 0;
        double allUnpaid = 0;
        for (const Json& o : orders) {
            all += number(o, "total");
            allUnpaid += std::max(0.0, number(o, "total") - number(o, "received_amount"));
        }
        answer["subtotal"] = sums[0];
        answer["discount"] = sums[1];
        answer["total"] = sums[2];
        answer["received_amount"] = sums[3];
        answer["orders_total_all"] = all;
        answer["orders_total_unpaid"] = allUnpaid;
        answer["orders_count_all"] = qint64(orders.size());
        reply(call, answer);
    });
    route(impl, "POST", "/api/orders", [](Call& call) {
        if (const auto id = integer(call.body, "id")) {
            if (Json* stored = findIn(call.list("orders"), *id))
                return reply(call, Json {{"data", restoreOrder(call, *stored, call.body)}});
        }
        // A sale sent again with its uuid (its first answer was lost) is the one stored.
        const std::string uuid = text(call.body, "uuid");
        for (Json& stored : call.list("orders")) {
            if (!uuid.empty() && text(stored, "uuid") == uuid)
                return reply(call, Json {{"data", restoreOrder(call, stored, call.body)}});
        }
        reply(call, Json {{"data", storeOrder(call, call.body)}});
    });
    route(impl, "POST", "/api/orders/send-temp", [](Call& call) {
        Json successes = Json::array();
        Json errors = Json::array();
        for (const Json& order : call.body.value("data", Json::array())) {
            if (refused(call, order)) {
                Json refusal = order;
                refusal["message"] = "The payment amount field is required.";
                errors.push_back(refusal);
                continue;
            }
            const std::string uuid = text(order, "uuid");
            Json* existing = nullptr;
            for (Json& o : call.list("orders")) {
                if (!uuid.empty() && text(o, "uuid") == uuid)
                    existing = &o;
            }
            if (!existing) {
                successes.push_back(storeOrder(call, order));
                continue;
            }
            // An order sent before comes again with the payments taken since.
            (*existing)["payments"] = joinedPayments(call, *existing, order);
            countPayments(*existing);
            successes.push_back(*existing);
        }
        reply(call, Json {{"successes", successes}, {"errors", errors}});
    });
    route(impl, "POST", R"(/api/orders/(\d+)/payments)", [](Call& call) {
        Json* order = findIn(call.list("orders"), call.pathId());
        if (!order)
            return fail(call, 404, "Order not found.");
        // A payment sent again with its uuid (its first answer was lost) is the one recorded.
        const std::string uuid = text(call.body, "uuid");
        if (!uuid.empty() && (*order)["payments"].is_array()) {
            for (const Json& earlier : (*order)["payments"]) {
                if (text(earlier, "uuid") == uuid)
                    return reply(call, Json {{"data", earlier}});
            }
        }
        Json payment = call.body;
        payment["id"] = call.state.takeId();
        payment["order_id"] = call.pathId();
        payment["created_at"] = currentTime();
        if (!(*order)["payments"].is_array())
            (*order)["payments"] = Json::array();
        (*order)["payments"].push_back(payment);
        // Raised rather than counted again: a seeded past sale holds what it received without
        // the payments that made it up.
        (*order)["received_amount"] = number(*order, "received_amount") + number(payment, "amount");
        if (!unpaid(*order))
            (*order)["status"] = "A";
        reply(call, Json {{"data", payment}});
    });
    route(impl, "POST", R"(/api/orders/(\d+)/cooking-update)", [](Call& call) {
        Json* order = findIn(call.list("orders"), call.pathId());
        if (!order)
            return fail(call, 404, "Order not found.");
        if (!text(call.body, "status").empty())
            (*order)["status"] = call.body["status"];
        // "items" maps each line id to its new kitchen quantities.
        const Json changes = call.body.value("items", Json::object());
        if (changes.is_object() && (*order)["items"].is_array()) {
            for (Json& item : (*order)["items"]) {
                const auto change = changes.find(text(item, "id"));
                if (change == changes.end() || !change->is_object())
                    continue;
                for (const char* key : {"completed_quantity", "delivered_quantity"}) {
                    if (change->contains(key) && !(*change)[key].is_null())
                        item[key] = (*change)[key];
                }
            }
        }
        reply(call, Json {{"data", *order}});
    });
    route(impl, "DELETE", R"(/api/orders/(\d+))", [](Call& call) {
        removeFrom(call.list("orders"), call.pathId());
        reply(call, Json {{"message", "Deleted."}});
    });
}

} // namespace test
