// Products, the global barcode look-up and stock movements.

#include "support/fake_backend/routing.h"

#include <algorithm>

namespace test {

namespace {

// Takes the product by value, so the category is added to a copy and the stored product is left
// without it. When category_id names no stored category, the product comes back unchanged.
Json withCategory(Call& call, Json product)
{
    if (auto id = integer(product, "category_id")) {
        if (const Json* category = findIn(call.list("categories"), *id))
            product["category"] = categoryWithDetails(call, *category);
    }
    return product;
}

} // namespace

void productRoutes(FakeBackend::Impl& impl)
{
    // Each filter whose query parameter is absent is skipped; "low_quantity" is on only when it
    // reads "true" or "1".
    route(impl, "GET", "/api/products", [](Call& call) {
        const auto categoryId = call.queryInt("category_id");
        const auto type = call.queryInt("product_type");
        const auto status = call.queryInt("status");
        const bool low = call.query("low_quantity") == "true" || call.query("low_quantity") == "1";
        // Pointers into the store's products list: they are read by the page callback before the
        // reply, while the list is not changed.
        const std::vector<const Json*> products
            = matching(call.list("products"), [&](const Json& p) {
                  if (!matchesSearch(p, call.query("search")))
                      return false;
                  if ((categoryId && integer(p, "category_id") != categoryId)
                      || (type && integer(p, "type") != type)
                      || (status && integer(p, "status") != status))
                      return false;
                  // A product is low when its quantity is at or below notify_quantity: quantity 3
                  // with notify_quantity 5 is kept. Missing fields read as 0, so a product with
                  // neither is kept too (0 <= 0).
                  return !low || number(p, "quantity") <= number(p, "notify_quantity");
              });
        // Only the records that fall on the requested page are copied and given their category.
        reply(call, paged(call, qint64(products.size()), [&](size_t i) {
            return withCategory(call, *products[i]);
        }));
    });
    route(impl, "GET", "/api/products/get-global-by-barcode", [](Call& call) {
        const std::string barcode = call.query("barcode");
        // Searches the shared globalProducts, not the store's own list, and answers the first
        // exact barcode match.
        for (const Json& p : call.state.globalProducts) {
            if (text(p, "barcode") == barcode)
                return reply(call, Json {{"data", p}});
        }
        fail(call, 404, "Product not found.");
    });
    route(impl, "GET", R"(/api/products/(\d+))", [](Call& call) {
        const Json* product = findIn(call.list("products"), call.pathId());
        if (!product)
            return fail(call, 404, "Product not found.");
        reply(call, Json {{"data", withCategory(call, *product)}});
    });
    route(impl, "POST", "/api/products", [](Call& call) {
        // The stored record is the one accept made, without the category; only the answer carries
        // it.
        reply(call, Json {{"data", withCategory(call, accept(call, call.body, "products"))}});
    });
    sendTempRoute(impl, "/api/products/send-temp", "products");
    route(impl, "POST", R"(/api/products/(\d+))", [](Call& call) {
        Json* product = findIn(call.list("products"), call.pathId());
        if (!product)
            return fail(call, 404, "Product not found.");
        // mergeInto replaces each sent top-level key, so the answer and the stored product share
        // every change except the category.
        reply(call, Json {{"data", withCategory(call, mergeInto(*product, call.body))}});
    });
    route(impl, "POST", R"(/api/products/(\d+)/ingredients)", [](Call& call) {
        Json* product = findIn(call.list("products"), call.pathId());
        if (!product)
            return fail(call, 404, "Product not found.");
        // Every line is filed under the product, a variant's lines too.
        const auto file = [&](Json lines) {
            for (Json& line : lines) {
                if (!integer(line, "id"))
                    line["id"] = call.state.takeId();
                line["product_id"] = call.pathId();
            }
            return lines;
        };
        (*product)["product_ingredients"]
            = file(call.body.value("product_ingredients", Json::array()));
        // Each sent variant is matched to a stored variant by id. A sent variant with no stored
        // match is ignored, and a stored variant that is not sent keeps its lines.
        for (const Json& sent : call.body.value("variants", Json::array())) {
            for (Json& variant : (*product)["variants"]) {
                // The first test keeps a stored variant without an id from matching a sent variant
                // without one, since two empty optionals compare equal.
                if (integer(variant, "id") && integer(variant, "id") == integer(sent, "id"))
                    variant["product_ingredients"]
                        = file(sent.value("product_ingredients", Json::array()));
            }
        }
        reply(call, Json {{"data", withCategory(call, *product)}});
    });
    route(impl, "DELETE", R"(/api/products/(\d+))", [](Call& call) {
        removeFrom(call.list("products"), call.pathId());
        reply(call, Json {{"message", "Deleted."}});
    });
    route(impl, "GET", "/api/stocks", [](Call& call) {
        const auto productId = call.queryInt("product_id");
        std::vector<Json> stocks;
        // Movements filtered by product and by a search in note and operation, then reversed so
        // the latest recorded comes first.
        for (const Json& s : call.list("stocks")) {
            if (productId && integer(s, "product_id") != productId)
                continue;
            if (!matchesSearch(s, call.query("search"), {"note", "operation"}))
                continue;
            stocks.push_back(withUser(call, s));
        }
        std::reverse(stocks.begin(), stocks.end());
        reply(call, paged(call, stocks));
    });
    // Two passes: every line is checked before any quantity moves, so a refusal leaves products,
    // ingredients and stocks untouched.
    route(impl, "POST", "/api/stock-adjustment", [](Call& call) {
        // Taking out more than is in stock is refused whole, as the back end does.
        for (const Json& line : call.body.value("items", Json::array())) {
            // Any operation other than "add" takes out. A line is checked against both its product
            // and its ingredient; an absent or unknown id is not checked. With 2 in stock and 3
            // taken out, the whole request is refused.
            if (text(line, "operation") == "add")
                continue;
            for (const char* kind : {"product_id", "ingredient_id"}) {
                const auto id = integer(line, kind);
                const char* list = std::string(kind) == "product_id" ? "products" : "ingredients";
                const Json* record = id ? findIn(call.list(list), *id) : nullptr;
                if (record && number(*record, "quantity") < number(line, "quantity"))
                    return reply(call, Json {{"success", false}, {"message", "Not enough stock."}});
            }
        }
        for (const Json& line : call.body.value("items", Json::array())) {
            Json stock = line;
            // The movement record is a copy of the line, with a new id, the request's supplier,
            // the calling user and the time.
            stock["id"] = call.state.takeId();
            stock["supplier_id"] = call.body.value("supplier_id", Json());
            stock["user_id"] = call.userId;
            stock["created_at"] = currentTime();
            const double quantity = number(line, "quantity");
            const bool adds = text(line, "operation") == "add";
            // Quantity times unit cost: 4 at 2.5 gives a total_cost of 10.
            stock["total_cost"] = quantity * number(line, "cost");
            if (auto id = integer(line, "product_id")) {
                if (Json* product = findIn(call.list("products"), *id)) {
                    // The copy is taken before the quantity changes, so the record shows the
                    // product as it was before this movement.
                    stock["product"] = *product;
                    (*product)["quantity"]
                        = number(*product, "quantity") + (adds ? quantity : -quantity);
                }
            }
            if (auto id = integer(line, "ingredient_id")) {
                if (Json* ingredient = findIn(call.list("ingredients"), *id)) {
                    stock["ingredient"] = *ingredient;
                    (*ingredient)["quantity"]
                        = number(*ingredient, "quantity") + (adds ? quantity : -quantity);
                }
            }
            call.list("stocks").push_back(stock);
        }
        // Reached only when every line passed the check above.
        reply(call, Json {{"success", true}});
    });
}

} // namespace test
