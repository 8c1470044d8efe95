#pragma once

#include <memory>
#include <optional>

#include <QString>

struct Order;
struct Payment;
struct PaymentMethod;
struct User;

// What the cashier entered for a payment: the amount in the primary currency (none when the
// field holds no number), the note and the method (none when nothing was chosen; "CASH" chosen
// is the method without an id).
struct PaymentEntry {
    std::optional<double> amount;
    std::optional<QString> note;
    std::shared_ptr<PaymentMethod> method;
};

// The one way a payment is made from what a payment form returned, taken by `user`. Nothing
// chosen in the method list is the "CASH" entry the list shows as marked, and the payment goes
// out without a method; a method chosen (also "CASH") goes out as it is. `paidLater` is the
// order a later payment pays, given as a copy of its own; the sale's own payment names none,
// as it goes out inside its order. It gets no uuid and no time here.
Payment paymentFrom(
    PaymentEntry entry, const std::shared_ptr<User>& user, std::shared_ptr<Order> paidLater = {});
