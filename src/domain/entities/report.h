/*
 * Declares the rows and answers of the sales, customer, date, user, product and stock reports. Row
 * structs hold one grouped total each, sometimes with the nested record the back end attaches. The
 * answer structs either bundle several row lists, as the sales summary does, or extend a
 * PagedResponse with totals sent beside the page.
 */
#pragma once

// Answers of the report requests. The back end computes every report; these records are
// only read.

#include <memory>
#include <optional>
#include <vector>

#include "core/json/json.h"
#include "domain/entities/customer.h"
#include "domain/entities/pagination.h"
#include "domain/entities/product.h"
#include "domain/entities/user.h"

// One payment method's share of sales. fromJson fills it by brace order, so these three members
// must keep this order.
struct ReportByPaymentMethod {
    std::optional<double> totalPayment;
    std::optional<qint64> paymentMethodId;
    std::optional<QString> title;

    static ReportByPaymentMethod fromJson(const Json& j);
};

// One user's sales totals; user holds the nested user record when the answer carries one.
struct ReportByUser {
    std::optional<qint64> userId;
    std::optional<double> ordersTotal;
    std::optional<double> profit;
    std::optional<double> ordersTotalUnpaid;
    std::optional<qint64> ordersCount;
    std::shared_ptr<User> user;

    static ReportByUser fromJson(const Json& j);
};

// Per-customer totals; unlike ReportByCustomerUnpaid, it also carries the overall total.
struct ReportByCustomer {
    std::optional<qint64> customerId;
    std::optional<double> ordersTotal;
    std::optional<double> ordersTotalUnpaid;
    std::optional<qint64> ordersCount;
    std::shared_ptr<Customer> customer;

    static ReportByCustomer fromJson(const Json& j);
};

struct ReportByCustomerUnpaid {
    std::optional<qint64> customerId;
    std::optional<double> ordersTotalUnpaid;
    std::optional<qint64> ordersCount;
    std::shared_ptr<Customer> customer;

    static ReportByCustomerUnpaid fromJson(const Json& j);
};

// One day's totals; profit reads as 0.0 when missing, unlike the other numbers.
struct ReportByDate {
    std::optional<double> profit;
    std::optional<qint64> customerId;
    std::optional<double> ordersTotal;
    std::optional<double> ordersTotalUnpaid;
    std::optional<qint64> ordersCount;
    std::optional<QString> date; // the day as the back end writes it

    static ReportByDate fromJson(const Json& j);
};

// Quantity sold of one product; the name is read separately from the product record.
struct ReportByProduct {
    std::optional<QString> name;
    std::optional<qint64> productId;
    std::optional<double> totalQuantity;
    std::shared_ptr<Product> product;

    static ReportByProduct fromJson(const Json& j);
};

// One kind of stock movement of a product, variant or ingredient with its totals.
struct ReportStock {
    std::optional<double> totalQuantity;
    std::optional<double> totalCost;
    std::optional<QString> productName;
    std::optional<QString> variantName;
    std::optional<QString> ingredientName;
    std::optional<QString> operation;

    static ReportStock fromJson(const Json& j);
};

// The sales summary: five unpaged row lists next to one profit figure.
struct ReportSaleResponse {
    std::optional<double> profit;
    std::optional<std::vector<std::shared_ptr<ReportByPaymentMethod>>> paymentMethods;
    std::optional<std::vector<std::shared_ptr<ReportByUser>>> users;
    std::optional<std::vector<std::shared_ptr<ReportByCustomer>>> customers;
    std::optional<std::vector<std::shared_ptr<ReportByDate>>> dates;
    std::optional<std::vector<std::shared_ptr<ReportByProduct>>> products;

    static ReportSaleResponse fromJson(const Json& j);
};

// Paged customer rows plus the totals the back end sends beside the page.
struct ReportByCustomersResponse : PagedResponse<ReportByCustomer, false> {
    std::optional<double> ordersTotal;
    std::optional<double> ordersTotalUnpaid;
    std::optional<qint64> ordersCount;

    static ReportByCustomersResponse fromJson(const Json& j);
};

struct ReportByCustomersUnpaidResponse : PagedResponse<ReportByCustomerUnpaid, false> {
    std::optional<double> ordersTotalUnpaid;
    std::optional<qint64> ordersCount;

    static ReportByCustomersUnpaidResponse fromJson(const Json& j);
};

// The field order differs from the customers answer, but fromJson assigns by key, so the order has
// no effect here.
struct ReportByDatesResponse : PagedResponse<ReportByDate, false> {
    std::optional<double> ordersTotal;
    std::optional<qint64> ordersCount;
    std::optional<double> ordersTotalUnpaid;

    static ReportByDatesResponse fromJson(const Json& j);
};

struct ReportByUsersResponse : PagedResponse<ReportByUser, false> {
    std::optional<double> ordersTotal;
    std::optional<qint64> ordersCount;
    std::optional<double> ordersTotalUnpaid;

    static ReportByUsersResponse fromJson(const Json& j);
};

// Adds nothing to the page; fromJson builds the base part through aggregate initialisation of the
// derived struct.
struct ReportStockProductsResponse : PagedResponse<ReportStock, false> {
    static ReportStockProductsResponse fromJson(const Json& j)
    {
        return {PagedResponse::fromJson(j)};
    }
};

// Same shape as the products answer but a separate type, so the two stock reports cannot be passed
// for one another.
struct ReportStockIngredientsResponse : PagedResponse<ReportStock, false> {
    static ReportStockIngredientsResponse fromJson(const Json& j)
    {
        return {PagedResponse::fromJson(j)};
    }
};
