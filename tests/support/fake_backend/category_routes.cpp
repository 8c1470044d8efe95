// Categories: the plain collection, answered with each category's kitchen printer and the
// number of its products, as the back end computes them.

#include "support/fake_backend/routing.h"

namespace test {

// Works on a copy: counts the products whose category_id equals this category's id (zero when the
// category has no id) and embeds the printer named by printer_id, or null when it is unset or not
// found.
Json categoryWithDetails(Call& call, Json category)
{
    const std::optional<qint64> id = integer(category, "id");
    qint64 products = 0;
    for (const Json& product : call.list("products"))
        products += id && integer(product, "category_id") == id ? 1 : 0;
    category["products_count"] = products;
    const Json* printer = nullptr;
    if (auto printerId = integer(category, "printer_id"))
        printer = findIn(call.list("printers"), *printerId);
    category["printer"] = printer ? *printer : Json();
    return category;
}

void categoryRoutes(FakeBackend::Impl& impl)
{
    route(impl, "GET", "/api/categories", [](Call& call) {
        Json data = Json::array();
        for (const Json& category : call.list("categories"))
            data.push_back(categoryWithDetails(call, category));
        reply(call, Json {{"data", data}});
    });
    route(impl, "POST", "/api/categories", [](Call& call) {
        // The stored record gets neither the count nor the printer; they are added only to the
        // answer.
        Json stored = accept(call, call.body, "categories");
        reply(call, Json {{"data", categoryWithDetails(call, stored)}});
    });
    route(impl, "PUT", R"(/api/categories/(\d+))", [](Call& call) {
        Json* record = findIn(call.list("categories"), call.pathId());
        if (!record)
            return fail(call, 404, "Not found.");
        // Drops any printer kept on the stored record, so the printer in the answer comes only
        // from printer_id.
        record->erase("printer");
        reply(call, categoryWithDetails(call, mergeInto(*record, call.body)));
    });
    route(impl, "DELETE", R"(/api/categories/(\d+))", [](Call& call) {
        reply(call, Json {{"success", removeFrom(call.list("categories"), call.pathId())}});
    });
}

} // namespace test
