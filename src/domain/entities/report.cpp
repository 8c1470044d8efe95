/*
 * Reads each report answer from JSON; nothing here writes one back. Row readers fill plain
 * records, and the sales summary gathers five row lists. The paged answers take their page from
 * PagedResponse::fromJson and then read the extra totals that sit beside the page in the same
 * object. Missing keys leave fields absent except where a fallback value is passed.
 */
#include "domain/entities/report.h"

ReportByPaymentMethod ReportByPaymentMethod::fromJson(const Json& j)
{
    // The brace order follows the member order: total, method id, then title. Reordering the
    // members in report.h would put these values in the wrong fields.
    return {json::readNumber(j, "total_payment"), json::readInt(j, "payment_method_id"),
        json::readText(j, "title")};
}

ReportByUser ReportByUser::fromJson(const Json& j)
{
    ReportByUser r;
    r.userId = json::readInt(j, "user_id");
    r.ordersTotal = json::readNumber(j, "orders_total");
    r.profit = json::readNumber(j, "profit");
    r.ordersTotalUnpaid = json::readNumber(j, "orders_total_unpaid");
    r.ordersCount = json::readInt(j, "orders_count");
    r.user = json::readShared<User>(j, "user");
    return r;
}

ReportByCustomer ReportByCustomer::fromJson(const Json& j)
{
    ReportByCustomer r;
    r.customerId = json::readInt(j, "customer_id");
    r.ordersTotal = json::readNumber(j, "orders_total");
    r.ordersTotalUnpaid = json::readNumber(j, "orders_total_unpaid");
    r.ordersCount = json::readInt(j, "orders_count");
    r.customer = json::readShared<Customer>(j, "customer");
    return r;
}

ReportByCustomerUnpaid ReportByCustomerUnpaid::fromJson(const Json& j)
{
    ReportByCustomerUnpaid r;
    r.customerId = json::readInt(j, "customer_id");
    r.ordersTotalUnpaid = json::readNumber(j, "orders_total_unpaid");
    r.ordersCount = json::readInt(j, "orders_count");
    r.customer = json::readShared<Customer>(j, "customer");
    return r;
}

ReportByDate ReportByDate::fromJson(const Json& j)
{
    ReportByDate r;
    // Profit alone is given 0.0 as a fallback, so a day without a profit key reads as zero while
    // missing totals and counts stay absent.
    r.profit = json::readNumber(j, "profit", 0.0);
    r.customerId = json::readInt(j, "customer_id");
    r.ordersTotal = json::readNumber(j, "orders_total");
    r.ordersTotalUnpaid = json::readNumber(j, "orders_total_unpaid");
    r.ordersCount = json::readInt(j, "orders_count");
    r.date = json::readText(j, "date");
    return r;
}

ReportByProduct ReportByProduct::fromJson(const Json& j)
{
    ReportByProduct r;
    r.name = json::readText(j, "name");
    r.productId = json::readInt(j, "product_id");
    r.totalQuantity = json::readNumber(j, "total_quantity");
    // The name is read from the row itself, independently of the nested product, so it can be
    // present when "product" is not.
    r.product = json::readShared<Product>(j, "product");
    return r;
}

ReportStock ReportStock::fromJson(const Json& j)
{
    ReportStock r;
    r.totalQuantity = json::readNumberOr(j, "total_quantity");
    r.totalCost = json::readNumberOr(j, "total_cost");
    r.productName = json::readText(j, "product_name");
    r.variantName = json::readText(j, "variant_name");
    r.ingredientName = json::readText(j, "ingredient_name");
    r.operation = json::readText(j, "operation");
    return r;
}

ReportSaleResponse ReportSaleResponse::fromJson(const Json& j)
{
    ReportSaleResponse r;
    // As in the per-day rows, a missing profit reads as 0.0.
    r.profit = json::readNumber(j, "profit", 0.0);
    r.paymentMethods = json::readSharedList<ReportByPaymentMethod>(j, "payment_methods");
    r.users = json::readSharedList<ReportByUser>(j, "users");
    r.customers = json::readSharedList<ReportByCustomer>(j, "customers");
    r.dates = json::readSharedList<ReportByDate>(j, "dates");
    r.products = json::readSharedList<ReportByProduct>(j, "products");
    return r;
}

ReportByCustomersResponse ReportByCustomersResponse::fromJson(const Json& j)
{
    ReportByCustomersResponse r;
    // Assigning through the base reference copies only the page part of the freshly read
    // PagedResponse into r. The extra totals stay empty until the lines below fill them from the
    // same top-level object.
    static_cast<PagedResponse&>(r) = PagedResponse::fromJson(j);
    r.ordersTotal = json::readNumber(j, "orders_total");
    r.ordersTotalUnpaid = json::readNumber(j, "orders_total_unpaid");
    // The count is read with readIntText here, while each row's count uses readInt.
    r.ordersCount = json::readIntText(j, "orders_count");
    return r;
}

ReportByCustomersUnpaidResponse ReportByCustomersUnpaidResponse::fromJson(const Json& j)
{
    ReportByCustomersUnpaidResponse r;
    // Same pattern as the customers answer, without the overall paid total.
    static_cast<PagedResponse&>(r) = PagedResponse::fromJson(j);
    r.ordersTotalUnpaid = json::readNumber(j, "orders_total_unpaid");
    r.ordersCount = json::readIntText(j, "orders_count");
    return r;
}

ReportByDatesResponse ReportByDatesResponse::fromJson(const Json& j)
{
    ReportByDatesResponse r;
    static_cast<PagedResponse&>(r) = PagedResponse::fromJson(j);
    r.ordersTotal = json::readNumber(j, "orders_total");
    r.ordersCount = json::readIntText(j, "orders_count");
    r.ordersTotalUnpaid = json::readNumber(j, "orders_total_unpaid");
    return r;
}

ReportByUsersResponse ReportByUsersResponse::fromJson(const Json& j)
{
    ReportByUsersResponse r;
    static_cast<PagedResponse&>(r) = PagedResponse::fromJson(j);
    r.ordersTotal = json::readNumber(j, "orders_total");
    r.ordersCount = json::readIntText(j, "orders_count");
    r.ordersTotalUnpaid = json::readNumber(j, "orders_total_unpaid");
    return r;
}
