#pragma once

#include <memory>
#include <optional>

#include "core/widgets/confirm_dialog.h"
#include "presentation/order/checkout_flow.h"

struct Currency;
struct Order;
struct PaymentMethod;
struct StoreModel;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The one payment form: the sale's payment and a later payment on an order already stored.
// The amount in the primary currency or in the second one (each field follows the other at
// the currencies' rates, however its text changed), the change in each against what the order
// still owes (Order::getReceivable), a note and the method ("CASH" first). The sale's form
// shows the order's totals above in both currencies; the later payment's shows what is owed.
//
// It opens with the amount field holding the keyboard and its text selected, so the first
// digit replaces it and Return submits what the field shows. A press on anything that is no
// field (the totals, the space between the methods, a method itself) leaves the keyboard where
// it was. "submit" runs the handler the screen gives; "close" and any other way out just
// close, except while that handler runs: the payment being sent must not be taken apart under
// it. The form belongs to the order it was opened for (`order()`) and writes nowhere: what was
// entered is `entry()`.
class PaymentDialog : public ConfirmDialog {
    Q_OBJECT
public:
    // The sale's payment: opens with `prefill` in the primary field (and converted, in the
    // second); `methodId` is the method marked first (none: cash).
    PaymentDialog(std::shared_ptr<Order> order, const StoreModel* store,
        std::shared_ptr<Currency> primary, std::shared_ptr<Currency> secondary, double prefill,
        std::optional<qint64> methodId, QWidget* parent);

    // A later payment on `order`: opens with what the order still owes and with the note and
    // the method of `remembered` (the entry the screen kept from the last opening).
    static PaymentDialog* later(std::shared_ptr<Order> order, const StoreModel* store,
        std::shared_ptr<Currency> primary, std::shared_ptr<Currency> secondary,
        const PaymentEntry& remembered, QWidget* parent);

    // The payment as entered: the primary field's amount (none when it holds no number or one
    // that cannot be taken), the note (none when empty) and the method chosen (none when
    // nothing was).
    PaymentEntry entry() const;
    // Why a typed amount cannot be taken ("not_a_number", "number_too_large"), empty when both
    // can.
    QString amountFault() const;
    // Says under the form why the amount cannot be taken, or that a payment needs an amount
    // above 0; typing takes the word away.
    void showAmountError();
    const std::shared_ptr<Order>& order() const { return m_order; }

public slots:
    void reject() override;

private:
    enum class Kind { sale, later };
    PaymentDialog(Kind kind, std::shared_ptr<Order> order, const StoreModel* store,
        std::shared_ptr<Currency> primary, std::shared_ptr<Currency> secondary, double prefill,
        std::optional<qint64> methodId, std::shared_ptr<PaymentMethod> method, const QString& note,
        QWidget* parent);

    QWidget* buildTotals(const Order& order, const StoreModel* store);
    QWidget* buildOwed();
    QWidget* buildAmounts(double prefill);
    QWidget* buildMethods(const StoreModel* store, std::optional<qint64> methodId);
    void primaryChanged(const QString& text);
    void secondaryChanged(const QString& text);
    void showChange();
    QString secondaryText(std::optional<double> amount) const;
    std::optional<double> inSecondary(double amount) const;

    Kind m_kind;
    std::shared_ptr<Order> m_order;
    std::shared_ptr<Currency> m_primary;
    std::shared_ptr<Currency> m_secondary;
    // What the order still owes when the form opened: the change is counted against it.
    double m_owed = 0.0;
    QLineEdit* m_primaryField = nullptr;
    QLineEdit* m_secondaryField = nullptr;
    QLabel* m_primaryChange = nullptr;
    QLabel* m_secondaryChange = nullptr;
    QLabel* m_error = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QButtonGroup* m_methods = nullptr;
    std::shared_ptr<PaymentMethod> m_method;
    // One field is being set from the other.
    bool m_following = false;
};
