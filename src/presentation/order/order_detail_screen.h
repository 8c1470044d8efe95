#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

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
    // The later payment's note and method, kept from the form between openings.
    QString m_note;
    std::shared_ptr<PaymentMethod> m_method;
    bool m_rebuildPending = false;
};
