/*
 * Turns the list filters into JSON objects that toQuery then encodes as query items. Some keys are
 * fixed to null or true whatever the struct holds, and the two order dates are formatted through
 * the shared date helper before they are written.
 */
#include "domain/params/list_params.h"

#include "core/format/dates.h"

Json GetOrdersParams::toJson() const
{
    Json j = Json::object();
    j["search"] = json::write(search);
    j["customer_id"] = json::write(customerId);
    j["user_id"] = json::write(userId);
    j["page"] = json::write(page);
    // Both dates go through getFormattedDate first, so the query carries the helper's date text,
    // not the QDateTime itself.
    j["start_date"] = json::write(helpers::getFormattedDate(startDate));
    j["end_date"] = json::write(helpers::getFormattedDate(endDate));
    j["unpaid"] = json::write(unpaid);
    j["status"] = json::write(status);
    j["order_by"] = json::write(orderBy);
    j["order_dir"] = json::write(orderDir);
    j["items_per_page"] = json::write(itemsPerPage);
    j["screen"] = json::write(screen);
    return j;
}

Json GetProductsParams::toJson() const
{
    Json j = Json::object();
    j["search"] = json::write(search);
    j["page"] = json::write(page);
    j["per_page"] = json::write(perPage);
    j["low_quantity"] = json::write(lowQuantity);
    j["category_id"] = json::write(categoryId);
    j["product_type"] = json::write(productType);
    j["status"] = json::write(status);
    return j;
}

Json GetCustomersParams::toJson() const
{
    Json j = Json::object();
    j["search"] = json::write(search);
    j["page"] = json::write(page);
    j["per_page"] = json::write(perPage);
    return j;
}

Json GetIngredientsParams::toJson() const
{
    Json j = Json::object();
    j["search"] = json::write(search);
    j["page"] = json::write(page);
    // The ingredient list sends no page size, so per_page is always null.
    j["per_page"] = Json();
    return j;
}

Json GetSuppliersParams::toJson() const
{
    Json j = Json::object();
    j["search"] = json::write(search);
    // Supplier lists send neither page nor page size, so only the search text varies.
    j["page"] = Json();
    j["per_page"] = Json();
    return j;
}

Json GetStocksParams::toJson() const
{
    Json j = Json::object();
    j["search"] = json::write(search);
    j["page"] = json::write(page);
    // Stock lists send a page number but never a page size.
    j["per_page"] = Json();
    j["product_id"] = json::write(productId);
    j["product_type"] = json::write(productType);
    return j;
}

Json GetTablesParams::toJson() const
{
    Json j = Json::object();
    // The save flag goes out as a query key like forSale.
    j["save"] = json::write(save);
    j["for_sale"] = json::write(forSale);
    return j;
}

Json GetUsersParams::toJson() const
{
    Json j = Json::object();
    // No search text is ever sent for the user list.
    j["search"] = Json();
    j["ignore_store_users"] = true;
    return j;
}
