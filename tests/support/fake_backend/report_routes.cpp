// Reports, computed from the store's orders and stock movements.

#include "support/fake_backend/routing.h"

#include <algorithm>
#include <map>

namespace test {

namespace {

// Serves the report endpoints of the fake back end, recomputing every answer from the store's
// orders and stock movements on each request. reportOrders picks the orders to count. groupOrders
// folds them into one Group per key (user, customer or day), holding the summed total, unpaid
// remainder, profit and count, and the row builders turn each Group into the back end's row shape.
// addTotals puts sums over all the picked orders beside a paged list. The stock reports group
// movements by name, variant and operation instead of by order.
struct Group {
    double total = 0;
    double unpaid = 0;
    double profit = 0;
    qint64 count = 0;
};

// Profit is the order total minus, for each item, its quantity times its product's current "cost".
// Example: total 100, one item of quantity 3 whose product costs 10, and one item with an unknown
// product, gives 100 - 30 - 0 = 70.
double orderProfit(Call& call, const Json& order)
{
    double cost = 0;
    // An order without an "items" array costs nothing, so its whole total counts as profit.
    if (order.contains("items") && order["items"].is_array()) {
        for (const Json& item : order["items"]) {
            double unitCost = 0;
            if (auto id = integer(item, "product_id")) {
                if (const Json* product = findIn(call.list("products"), *id))
                    unitCost = number(*product, "cost");
            }
            cost += unitCost * number(item, "quantity");
        }
    }
    return number(order, "total") - cost;
}

std::vector<Json> reportOrders(Call& call)
{
    // queryInt gives nullopt for an absent or unreadable parameter, so that filter is dropped
    // rather than matching nothing.
    const auto customerId = call.queryInt("customer_id");
    const auto userId = call.queryInt("user_id");
    return filtered(call.list("orders"), [&](const Json& o) {
        // Orders of status "C" never count. An order lacking the member gives nullopt, which never
        // equals a set filter.
        return inDateRange(call, o) && text(o, "status") != "C"
            && (!customerId || integer(o, "customer_id") == customerId)
            && (!userId || integer(o, "user_id") == userId);
    });
}

// std::map keeps the keys sorted, so rows come out by ascending user id, customer id or
// "yyyy-MM-dd" day, which sorts by date. Each order's unpaid part is clamped at zero, so an
// overpaid order cannot offset another: total 50 with 80 received adds 0, not -30.
template <class Key>
std::map<Key, Group> groupOrders(
    Call& call, const std::vector<Json>& orders, const std::function<Key(const Json&)>& keyOf)
{
    std::map<Key, Group> groups;
    for (const Json& o : orders) {
        // operator[] makes a zeroed Group the first time a key appears.
        Group& g = groups[keyOf(o)];
        g.total += number(o, "total");
        g.unpaid += std::max(0.0, number(o, "total") - number(o, "received_amount"));
        g.profit += orderProfit(call, o);
        g.count += 1;
    }
    return groups;
}

// With unpaidOnly the row leaves out "orders_total". "customer" is null when the id is not in the
// store's customers.
Json customerRow(Call& call, qint64 id, const Group& g, bool unpaidOnly)
{
    Json row = {{"customer_id", id}};
    if (!unpaidOnly)
        row["orders_total"] = g.total;
    row["orders_total_unpaid"] = g.unpaid;
    row["orders_count"] = g.count;
    const Json* customer = findIn(call.list("customers"), id);
    row["customer"] = customer ? *customer : Json();
    return row;
}

Json userRow(Call& call, qint64 id, const Group& g)
{
    // Users come from the shared state, not the store's collections, and are answered in their
    // public form. "user" is null for an unknown id, such as the 0 that orders without a user_id
    // are grouped under.
    const Json* user = call.state.findUser(id);
    return Json {{"user_id", id}, {"orders_total", g.total}, {"profit", g.profit},
        {"orders_total_unpaid", g.unpaid}, {"orders_count", g.count},
        {"user", user ? call.state.publicUser(*user) : Json()}};
}

Json dateRow(const std::string& day, const Group& g)
{
    // Day rows carry a null "customer_id".
    return Json {{"profit", g.profit}, {"customer_id", nullptr}, {"orders_total", g.total},
        {"orders_total_unpaid", g.unpaid}, {"orders_count", g.count}, {"date", day}};
}

// Sums every order passed in, not only the page's rows, so rows dropped after grouping still count
// here. The count is answered as text, not as a number.
void addTotals(Json& answer, const std::vector<Json>& orders, bool withTotal)
{
    double total = 0;
    double unpaidTotal = 0;
    for (const Json& o : orders) {
        total += number(o, "total");
        unpaidTotal += std::max(0.0, number(o, "total") - number(o, "received_amount"));
    }
    if (withTotal)
        answer["orders_total"] = total;
    answer["orders_total_unpaid"] = unpaidTotal;
    answer["orders_count"] = std::to_string(orders.size());
}

// A movement is an ingredient's when it has an integer "ingredient_id". `ingredients` chooses
// which kind is reported, and the other kind is skipped.
Json stockReport(Call& call, bool ingredients)
{
    std::map<std::string, Json> rows;
    for (const Json& s : call.list("stocks")) {
        if (!inDateRange(call, s))
            continue;
        const bool isIngredient = integer(s, "ingredient_id").has_value();
        if (isIngredient != ingredients)
            continue;
        // The name comes from the nested "ingredient" or "product" object, and is empty when that
        // object is absent.
        const std::string name = ingredients ? text(s.value("ingredient", Json::object()), "name")
                                             : text(s.value("product", Json::object()), "name");
        // The search is matched against the name only.
        if (!matchesSearch(Json {{"name", name}}, call.query("search")))
            continue;
        const std::string variant = text(s.value("variant", Json::object()), "name");
        // The same name and variant under different operations gives separate rows. A movement
        // without a variant keys as "name||operation".
        const std::string key = name + "|" + variant + "|" + text(s, "operation");
        Json& row = rows[key];
        // The first movement of a key builds the row. The name of the other kind and an empty
        // variant are answered as null.
        if (row.is_null())
            row = Json {{"total_quantity", 0.0}, {"total_cost", 0.0},
                {"product_name", ingredients ? Json() : Json(name)},
                {"variant_name", variant.empty() ? Json() : Json(variant)},
                {"ingredient_name", ingredients ? Json(name) : Json()},
                {"operation", text(s, "operation")}};
        // get<double> holds because the sums start as 0.0.
        row["total_quantity"] = row["total_quantity"].get<double>() + number(s, "quantity");
        row["total_cost"] = row["total_cost"].get<double>() + number(s, "total_cost");
    }
    std::vector<Json> list;
    for (auto& [key, row] : rows)
        list.push_back(row);
    // Paging comes after grouping, so the per-page size counts rows, not movements.
    return paged(call, list);
}

} // namespace

void reportRoutes(FakeBackend::Impl& impl)
{
    // One answer holds every part of the sale report, each worked out from the same filtered
    // orders.
    route(impl, "GET", "/api/report/sale", [](Call& call) {
        const std::vector<Json> orders = reportOrders(call);
        double profit = 0;
        // Cash has no payment method: its title is null, as the back end answers.
        std::map<std::optional<qint64>, std::pair<Json, double>> methods;
        std::map<qint64, std::pair<Json, double>> products;
        for (const Json& o : orders) {
            profit += orderProfit(call, o);
            for (const Json& p : o.value("payments", Json::array())) {
                // The optional key sorts nullopt first, so payments without a method id lead the
                // list. Each payment overwrites the title, so the last payment seen names the row.
                auto& m = methods[integer(p, "payment_method_id")];
                m.first = p.contains("payment_method") && p["payment_method"].is_object()
                    ? Json(text(p["payment_method"], "title"))
                    : Json();
                m.second += number(p, "amount");
            }
            for (const Json& item : o.value("items", Json::array())) {
                // Items without a product_id are pooled under 0. The entry keeps the last item
                // seen, and its "name" is what the row answers.
                auto& entry = products[integer(item, "product_id").value_or(0)];
                entry.first = item;
                entry.second += number(item, "quantity");
            }
        }
        Json answer = {{"profit", profit}};
        Json methodRows = Json::array();
        for (const auto& [id, m] : methods)
            methodRows.push_back(Json {{"total_payment", m.second},
                {"payment_method_id", id ? Json(*id) : Json()}, {"title", m.first}});
        answer["payment_methods"] = methodRows;
        Json users = Json::array();
        // Orders without a user_id are grouped under 0 and still listed.
        for (const auto& [id, g] : groupOrders<qint64>(
                 call, orders, [](const Json& o) { return integer(o, "user_id").value_or(0); }))
            users.push_back(userRow(call, id, g));
        answer["users"] = users;
        Json customers = Json::array();
        for (const auto& [id, g] : groupOrders<qint64>(call, orders,
                 [](const Json& o) { return integer(o, "customer_id").value_or(0); })) {
            // Key 0 holds the orders without a customer, which this list leaves out.
            if (id)
                customers.push_back(customerRow(call, id, g, false));
        }
        answer["customers"] = customers;
        Json dates = Json::array();
        // Days come out oldest first here, unlike /by-dates, which reverses them.
        for (const auto& [day, g] : groupOrders<std::string>(
                 call, orders, [](const Json& o) { return dayOf(text(o, "created_at")); }))
            dates.push_back(dateRow(day, g));
        answer["dates"] = dates;
        Json productRows = Json::array();
        for (const auto& [id, entry] : products) {
            // "product" is null when the id matches no product of the store, as with the pooled 0.
            const Json* product = findIn(call.list("products"), id);
            productRows.push_back(Json {{"name", text(entry.first, "name")}, {"product_id", id},
                {"total_quantity", entry.second}, {"product", product ? *product : Json()}});
        }
        answer["products"] = productRows;
        reply(call, answer);
    });
    // by-customers-unpaid always keeps only customers with something unpaid and drops
    // "orders_total". by-customers does the filtering only for "unpaid=true" and still answers the
    // totals.
    const auto customersReport = [](bool unpaidOnly) {
        return [unpaidOnly](Call& call) {
            // Orders without a customer are dropped before both the grouping and the totals.
            std::vector<Json> orders = filtered(reportOrders(call),
                [](const Json& o) { return integer(o, "customer_id").has_value(); });
            const bool onlyUnpaid = unpaidOnly || call.query("unpaid") == "true";
            std::vector<Json> rows;
            for (const auto& [id, g] : groupOrders<qint64>(call, orders,
                     [](const Json& o) { return integer(o, "customer_id").value_or(0); })) {
                if (onlyUnpaid && g.unpaid <= 0)
                    continue;
                const Json row = customerRow(call, id, g, unpaidOnly);
                // The search is matched against the customer record, not against the row's sums.
                if (matchesSearch(row.value("customer", Json::object()), call.query("search")))
                    rows.push_back(row);
            }
            Json answer = paged(call, rows);
            // The totals include customers skipped by the unpaid filter or by the search.
            addTotals(answer, orders, !unpaidOnly);
            reply(call, answer);
        };
    };
    route(impl, "GET", "/api/report/by-customers", customersReport(false));
    route(impl, "GET", "/api/report/by-customers-unpaid", customersReport(true));
    route(impl, "GET", "/api/report/by-dates", [](Call& call) {
        const std::vector<Json> orders = reportOrders(call);
        std::vector<Json> rows;
        for (const auto& [day, g] : groupOrders<std::string>(
                 call, orders, [](const Json& o) { return dayOf(text(o, "created_at")); }))
            rows.push_back(dateRow(day, g));
        // Newest day first.
        std::reverse(rows.begin(), rows.end());
        Json answer = paged(call, rows);
        addTotals(answer, orders, true);
        reply(call, answer);
    });
    route(impl, "GET", "/api/report/by-users", [](Call& call) {
        const std::vector<Json> orders = reportOrders(call);
        std::vector<Json> rows;
        for (const auto& [id, g] : groupOrders<qint64>(
                 call, orders, [](const Json& o) { return integer(o, "user_id").value_or(0); }))
            rows.push_back(userRow(call, id, g));
        // Users come out by ascending id, with 0 first when some orders have no user.
        Json answer = paged(call, rows);
        addTotals(answer, orders, true);
        reply(call, answer);
    });
    // Product movements and ingredient movements are served by the same grouping, split by the
    // flag.
    route(impl, "GET", "/api/report/stock-products",
        [](Call& call) { reply(call, stockReport(call, false)); });
    route(impl, "GET", "/api/report/stock-ingredients",
        [](Call& call) { reply(call, stockReport(call, true)); });
}

} // namespace test
