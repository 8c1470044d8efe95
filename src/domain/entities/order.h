#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/json/json.h"
#include "core/theme/color_roles.h"
#include "domain/entities/customer.h"
#include "domain/entities/order_status.h"
#include "domain/entities/pagination.h"
#include "domain/entities/payment_method.h"
#include "domain/entities/product.h"
#include "domain/entities/table_model.h"
#include "domain/entities/user.h"

struct Currency;
struct Order;

// One line of an order.
struct OrderItem {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> barcode;
    std::optional<double> price;
    std::optional<double> quantity;
    std::optional<double> newQuantity; // still to be cooked; printed on kitchen tickets
    std::optional<double> completedQuantity;
    std::optional<double> deliveredQuantity;
    std::optional<double> total;
    std::optional<qint64> productId;
    std::optional<qint64> variantId;
    std::optional<QString> uuid; // the product's uuid
    std::optional<QString> note;
    std::optional<QString> printerAddress; // printer of the product's category
    std::optional<qint64> printerPort;
    std::shared_ptr<Product> product;
    std::shared_ptr<Variant> variant;

    static OrderItem fromJson(const Json& j);
    Json toJson() const;

    // total = price x quantity to the cent, each 0 when absent.
    void calculate();
    // Identifies a cart line: product id, product uuid, variant uuid and note.
    QString checkKey() const;
    bool isCompleted() const;
    QString getFormatedQuantity() const;
    QString getFormatedNewQuantity() const;
    QString getFormatedPrice(const Currency* currency) const;
};

// A payment taken for an order; one without id has not reached the back end yet.
struct Payment {
    std::optional<qint64> id;
    std::optional<QString> uuid;
    std::optional<double> amount;
    std::optional<QString> note;
    std::optional<qint64> orderId;
    std::optional<qint64> userId;
    std::optional<qint64> paymentMethodId; // absent for cash
    std::shared_ptr<PaymentMethod> paymentMethod;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::shared_ptr<User> user;
    std::shared_ptr<Order> order;

    static Payment fromJson(const Json& j);
    // Writes both dates in display form ("dd/MM/yyyy HH:mm:ss"), absent ones as "".
    Json toJson() const;
};

// A sale: its lines, payments, discount, tax and the totals that follow from them.
struct Order {
    std::optional<double> subtotal;
    std::optional<QString> title;
    std::optional<QString> discountType; // "percentage" or "flat"
    std::optional<qint64> discountPercentage;
    std::optional<double> discount;
    std::optional<double> total;
    std::optional<double> receivedAmount;
    std::optional<OrderStatus> status;
    // A status letter that names no status this version knows: shown as no status and
    // written back as it came, so that nothing is lost. Ignored once `status` is set.
    std::optional<QString> unknownStatus;
    std::optional<qint64> customerId;
    std::optional<qint64> userId;
    std::optional<qint64> storeId;
    std::optional<qint64> tableId;
    std::optional<QString> updatedAt;
    std::optional<QString> createdAt;
    std::optional<qint64> id;
    std::optional<QString> orderNumber;
    std::optional<qint64> waitingNumber;
    std::optional<QString> uuid;
    std::optional<qint64> personCount;
    std::optional<QString> note;
    std::optional<bool> showNoteInReceipt;
    std::shared_ptr<Customer> customer;
    std::shared_ptr<User> user;
    std::shared_ptr<TableModel> table;
    std::optional<std::vector<std::shared_ptr<Payment>>> payments;
    std::optional<std::vector<std::shared_ptr<OrderItem>>> items;
    std::optional<qint64> supplierId;
    std::optional<QString> taxType; // "added" or "included"
    std::optional<QString> taxName;
    std::optional<double> taxRate;
    std::optional<double> taxAmount;
    std::optional<bool> allowOfflineUsage;
    // Kept on this terminal only: the back end's message when it refused to take the order
    // from a push (empty when it gave none). Never sent.
    std::optional<QString> syncError;

    static Order fromJson(const Json& j);
    Json toJson() const;
    // A copy that shares nothing the order holds: its own lines and payments, and its own
    // copies of the records the order, its lines and its payments point at (customer, user,
    // table; product, variant; method, user, order). What those point at in turn (a product's
    // category) stays shared. Every value stays as it is, where a copy through the JSON form
    // would write a payment's dates in display form.
    Order deepCopy() const;

    // Recomputes the line totals, subtotal, received amount, discount, tax and total, each
    // rounded to the cent as it is computed.
    void calculate();
    double getDiscountPrice() const;

    QString getDisplayDiscount(const Currency* currency) const;
    QString getFormatedSubtotal(const Currency* currency) const;
    QString getFormatedTotal(const Currency* currency) const;
    QString getFormatedReceivedAmount(const Currency* currency) const;
    QString getFormatedTaxAmount(const Currency* currency) const;
    QString formattedCreatedAt() const;

    bool isPaid() const;
    // What is still owed; negative when overpaid.
    double getReceivable() const;
    bool isPending() const;
    bool isCooking() const;
    bool isCompleted() const;
    bool isItemsCompleted() const;
    QString getStatusText() const;
    // The colour role of the status where a list shows it; none for an unknown status.
    std::optional<ColorRole> statusColorRole() const;
    std::vector<std::shared_ptr<Payment>> getUnsyncPayments() const;
    bool hasUnsyncPayments() const;
};

// A page of orders with the sums of the listed orders and the back end's totals.
struct OrdersResponse : PagedResponse<Order, false> {
    std::optional<double> subtotal;
    std::optional<double> discount;
    std::optional<double> total;
    std::optional<double> receivedAmount;
    std::optional<double> ordersTotalAll;
    std::optional<double> ordersTotalUnpaid;
    std::optional<qint64> ordersCountAll;

    static OrdersResponse fromJson(const Json& j);
    Json toJson() const;

    // Adds every listed order's sums to the response's (not reset first).
    void calculateTotal();
};

using SendTempOrdersResponse = SendTempResponse<Order>;
