#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/screen.h"
#include "domain/entities/order.h"
#include "presentation/order/payment_entry.h"

class LanguageStore;
class OrdersStore;
class SaleStore;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;
class CurrentContext;
struct Currency;
struct StoreModel;

// A later payment of an order, in the primary currency and, when the store has one, the
// secondary: the two amounts follow each other at the currencies' rates and each shows the
// change it leaves. Opens with what is still owed; the note and the method are the screen's
// and stay between openings. What was entered is `entry()`.
class AddPaymentDialog : public ConfirmDialog {
    Q_OBJECT
public:
    AddPaymentDialog(const Order& order, const StoreModel* store, std::shared_ptr<Currency> primary,
        std::shared_ptr<Currency> secondary, QString& note, std::shared_ptr<PaymentMethod>& method,
        QWidget* parent);

    // The amount in the primary field, when it holds a number; the note (empty when nothing
    // was typed) and the method chosen (none when nothing was).
    PaymentEntry entry() const;
    // Says under the form that a payment needs an amount above 0.
    void showAmountError();

private:
    void primaryEdited(const QString& text);
    void secondaryEdited(const QString& text);
    void showChange();
    QWidget* buildMethods(const StoreModel* store);

    double m_receivable;
    std::shared_ptr<Currency> m_primary;
    std::shared_ptr<Currency> m_secondary;
    QString& m_note;
    std::shared_ptr<PaymentMethod>& m_method;
    QLineEdit* m_primaryField = nullptr;
    QLineEdit* m_secondaryField = nullptr;
    QLabel* m_primaryChange = nullptr;
    QLabel* m_secondaryChange = nullptr;
    QLabel* m_error = nullptr;
};

// One order as the list loaded it: totals, lines, payments and who took them, with a later
// payment while it is not fully paid, its receipt (or invoice, where the store asks for it)
// and, for owners, reopening it in the sale screen. Shows OrdersStore's order; loads nothing.
class OrderDetailScreen : public Screen {
    Q_OBJECT
public:
    explicit OrderDetailScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    void rebuild();
    void addRow(QVBoxLayout* layout, const QString& objectName, const QString& label,
        const QString& value, const char* variant = nullptr);
    void addHeading(QVBoxLayout* layout, const char* key);
    void addDivider(QVBoxLayout* layout);
    QWidget* paymentTile(const Payment& payment, int index);
    QCoro::Task<void> addPayment();
    QCoro::Task<void> showReceipt();
    QCoro::Task<void> shareReceipt(std::shared_ptr<Order> order);
    void printReceipt(const std::shared_ptr<Order>& order);
    void edit();
    std::shared_ptr<Order> shownOrder() const;

    OrdersStore& m_orders;
    // Where the order is reopened, and whether it is being paid there.
    SaleStore& m_sale;
    CurrentContext& m_context;
    LanguageStore& m_language;
    QToolButton* m_menu;
    QMenu* m_actions;
    QWidget* m_card = nullptr;
    QString m_note;
    std::shared_ptr<PaymentMethod> m_method;
    bool m_rebuildPending = false;
};
