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

// One payment for the sale in progress: the amount in the primary currency or in the second
// one (each field converted into the other as the user types), the change in each, a note and
// the method ("CASH" first). The totals stand above in both currencies. "submit" runs the
// handler the sale screen gives; "close" and any other way out just close, except while that
// handler runs: the payment being sent must not be taken apart under it. The dialog belongs to
// the order it was opened for (`order()`) and writes nowhere: what was entered is `entry()`.
class PaymentDialog : public ConfirmDialog {
    Q_OBJECT
public:
    // Opens with `prefill` in the primary field (and converted, in the second); `methodId` is
    // the method marked first (none: cash).
    PaymentDialog(std::shared_ptr<Order> order, const StoreModel* store,
        std::shared_ptr<Currency> primary, std::shared_ptr<Currency> secondary, double prefill,
        std::optional<qint64> methodId, QWidget* parent);

    // The payment as entered: the first field's amount, the note and the method chosen.
    PaymentEntry entry() const;
    // Why a typed amount cannot be taken ("not_a_number", "number_too_large"), empty when both
    // can.
    QString amountFault() const;
    const std::shared_ptr<Order>& order() const { return m_order; }

public slots:
    void reject() override;

private:
    QWidget* buildTotals(const Order& order, const StoreModel* store);
    QWidget* buildAmounts(double prefill);
    QWidget* buildMethods(const StoreModel* store, std::optional<qint64> methodId);
    void onPrimaryEdited(const QString& text);
    void onSecondaryEdited(const QString& text);
    void showChange();
    QString secondaryText(std::optional<double> amount) const;

    std::shared_ptr<Order> m_order;
    std::shared_ptr<Currency> m_primary;
    std::shared_ptr<Currency> m_secondary;
    double m_total = 0.0;
    QLineEdit* m_primaryField = nullptr;
    QLineEdit* m_secondaryField = nullptr;
    QLabel* m_primaryChange = nullptr;
    QLabel* m_secondaryChange = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QButtonGroup* m_methods = nullptr;
    std::shared_ptr<PaymentMethod> m_method;
};
