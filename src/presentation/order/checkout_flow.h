#pragma once

#include <functional>
#include <memory>

#include <QString>

#include <QCoro/QCoroTask>

#include "presentation/order/payment_entry.h"
#include "presentation/order/store/orders_store.h"

class CurrentContext;
class PrintDispatcher;
class SaleStore;
class TableStore;
struct Order;

// How an attempt to end the sale in the cart went.
enum class CheckoutResult {
    empty, // the cart holds no line: told, nothing sent
    tooLarge, // its total is past what any payment can take: told, nothing sent
    busy, // a sale, or a payment on the order paid, is already on its way: nothing sent
    declined, // the person closed the question asked before saving: nothing sent
    orderChanged, // the order paid is no longer the sale in the cart: told, nothing sent
    inDoubt, // the sale in the cart is in doubt: it is sent again or checked, told, nothing sent
    notStored, // the sale in doubt was checked and is not stored: it is an open sale again
    stillChecking, // checked: the back end may still receive it; told, it stays in doubt
    checkUnreadable, // checked: the back end's orders could not be believed; told, in doubt
    storedOtherwise, // stored, but not as sent: told which order holds what, no receipt
    failed, // not stored: the sale store's error state says why; the sale stays in the cart
    saved, // kept open (pending); a restaurant's kitchen tickets went to the printers
    printed, // billed or paid; the receipt went to the printer
    showReceipt, // billed or paid; the screen offers the receipt (order is the stored sale)
    showInvoice, // paid in a store with the print option; the screen opens the invoice only
};

// Saving, billing and paying the sale in the cart, outside any widget: the status, the insert,
// the reload of the saved orders, the printing and what is told. It goes on when the screen that
// started it is gone and is tested without a window. The screen gives the questions it may ask
// (a title, a table) and the way to tell the person something, and shows what the result asks
// for (the receipt or the invoice). A sale stored with other amounts or another status than
// were sent prints no receipt: the cashier is told which order holds what.
struct CheckoutFlow {
    SaleStore& sale;
    // The restaurant's tables, loaded for the table question.
    TableStore& tables;
    // The signed-in user and the current store: who sells, and where.
    CurrentContext& context;
    PrintDispatcher& printer;
    // The language receipts and kitchen tickets are printed in.
    QString language;

    // Asks a question before the save; false when the person declined.
    using Ask = std::function<QCoro::Task<bool>()>;
    // A translated text for the person; `success` tells good news from a failure.
    using Tell = std::function<void(const QString& text, bool success)>;

    struct Outcome {
        CheckoutResult result = CheckoutResult::failed;
        // The stored sale, when there is one.
        std::shared_ptr<Order> order;
    };

    // Keeps the sale open (pending). An order without a title first asks for the restaurant's table
    // and guests (`askTable`) or for a title (`askTitle`); each question applies its answer.
    QCoro::Task<Outcome> save(Ask askTitle, Ask askTable, Tell tell = {}) const;
    // Sends the sale as billed.
    QCoro::Task<Outcome> bill(Tell tell = {}) const;
    // The one path before the sale in the cart is paid (SaleStore::readyToPay): the order to
    // prefill the payment from, or none with the reason, when a payment on it is on its way or
    // still unknown, or the cart changed meanwhile. pay asks it again itself.
    QCoro::Task<PayReadiness> readyToPay() const;
    // Completes `order` with the payment entered, when `order` is still the sale in the
    // cart, holds lines and is ready to pay (readyToPay); refuses otherwise. The payment is
    // built (paymentFrom) from the entry and the signed-in user, and handed to the insert as a
    // value.
    QCoro::Task<Outcome> pay(
        std::shared_ptr<const Order> order, PaymentEntry entry, Tell tell = {}) const;
    // The sale in doubt sent again exactly as it was first sent; stored, it ends as its first
    // sending would have (saved, or billed or paid with its receipt).
    QCoro::Task<Outcome> resend(Tell tell = {}) const;
    // The sale in doubt judged by the back end's word: stored, it ends as resend does with the
    // stored copy; not stored, it is an open sale again (`notStored`); in doubt, it stays so
    // and the cashier is told why (`stillChecking`, `checkUnreadable`).
    QCoro::Task<Outcome> check(Tell tell = {}) const;

    // What is still to be paid on the sale in the cart: the prefill of the payment.
    double amountDue() const;
    void printReceipt(const Order& order) const;
    // The kitchen tickets of a saved order: one per kitchen printer, of the lines it has not
    // made yet (their "new_quantity"), sent without waiting.
    void printOrderTasks(const Order& order) const;
};
