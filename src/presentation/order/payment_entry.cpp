/*
 * Turns a cashier's PaymentEntry into a Payment, setting each link's id together with the linked
 * object it was taken from.
 */
#include "presentation/order/payment_entry.h"

#include "domain/entities/order.h"
#include "domain/entities/payment_method.h"
#include "domain/entities/user.h"

Payment paymentFrom(
    PaymentEntry entry, const std::shared_ptr<User>& user, std::shared_ptr<Order> paidLater)
{
    Payment payment;
    payment.amount = entry.amount;
    payment.note = std::move(entry.note);
    if (entry.method) {
        payment.paymentMethodId = entry.method->id;
        payment.paymentMethod = std::move(entry.method);
    }
    // Without a user, both userId and user stay empty.
    payment.userId = user ? user->id : std::nullopt;
    payment.user = user;
    if (paidLater) {
        payment.orderId = paidLater->id;
        payment.order = std::move(paidLater);
    }
    return payment;
}
