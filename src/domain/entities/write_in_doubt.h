#pragma once

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "domain/entities/order.h"

// A sale or a later payment sent to the back end whose outcome this terminal does not know yet:
// written to the local database before it is sent and kept there until the back end's copy
// shows it or the cashier settles it, so a restart neither forgets that it may be taken nor
// takes it a second time under another uuid.
struct WriteInDoubt {
    // What was written: stored as "sale" or "payment".
    enum class Kind { sale, payment };

    // The sale's uuid, or the payment's.
    std::optional<QString> uuid;
    // Absent for a record of another kind than these (written by a later version).
    std::optional<Kind> kind;
    // The account that sent it (whose token it went out with: the one that took the money), and
    // its name as it was then, and the store: a sale comes back only to the same account and
    // store.
    std::optional<qint64> userId;
    std::optional<QString> userName;
    std::optional<qint64> storeId;
    // The sale as it was sent, or the order the payment was taken on.
    std::shared_ptr<Order> order;
    // The payment sent (kind "payment").
    std::shared_ptr<Payment> payment;
    // What the order had received before the payment.
    std::optional<double> receivedBefore;
    // Where a record read back damaged (one that cannot be read whole, or whose lines, totals
    // and payments do not agree) was copied before it was set aside. The record is then kept
    // as this note alone, without a kind, so nothing restores it, until the cashier is told.
    std::optional<QString> setAsideAt;
    // True once the back end's copy of the order was looked at to the end without showing the
    // payment: the order takes a payment again, and that one goes out under this uuid.
    std::optional<bool> notFound;

    static WriteInDoubt fromJson(const Json& j);
    Json toJson() const;

    bool isSale() const { return kind == Kind::sale; }
    bool isPayment() const { return kind == Kind::payment; }
};
