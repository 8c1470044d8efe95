#pragma once

#include <memory>

#include <QStyledItemDelegate>
#include <QWidget>

#include "core/widgets/record_list.h"
#include "domain/entities/order.h"

struct Currency;
class SaleStore;
class QGridLayout;
class QLabel;
class QPushButton;
class CurrentContext;

// The lines of the sale in progress, one row each. Changes made in place refresh the rows
// that are there (see RecordTableModel::updateRecords), so a long order stays smooth.
class CartLineModel : public RecordTableModel<OrderItem> {
public:
    enum Role {
        AmountRole = Qt::UserRole + 10, // the line's total with the currency
        QuantityRole, // "2 x $1.50"
        NoteRole,
        CookedRole, // "Cooked: 1", empty when the counts are not shown
        DeliveredRole,
        ImageUploadRole,
        ImageUrlRole,
    };

    explicit CartLineModel(QObject* parent = nullptr);

    void setCurrency(std::shared_ptr<Currency> currency);
    // The kitchen's counts: shown for a restaurant order while it is cooking.
    void setShowCounts(bool show);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void refreshAll();

    std::shared_ptr<Currency> m_currency;
    bool m_showCounts = false;
};

// Paints a cart line: the product's picture, the name with the line's total at the far end,
// then the quantity and price, the note, and the kitchen's counts.
class CartLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void pictureLoaded();
};

// The right half of the sale: the cart lines, the totals and the buttons that change or end
// the sale. It shows what the sale store holds and reports the buttons; the sale screen acts.
class CartPanel : public QWidget {
    Q_OBJECT
public:
    CartPanel(SaleStore& sale, CurrentContext& context, QWidget* parent = nullptr);

    void retranslate();
    CartLineModel* lineModel() const { return m_model; }

signals:
    void lineActivated(const std::shared_ptr<OrderItem>& line);
    void saveRequested();
    void discountRequested();
    void clearRequested();
    void billRequested();
    void payRequested();
    // The sale in doubt: sent again as it was, or looked for on the back end.
    void resendRequested();
    void checkRequested();

private:
    QWidget* buildTotals();
    QWidget* buildButtons();
    QWidget* buildDoubtBox();
    void showLines();
    void showTotals();
    void showStore();
    // A sale in doubt offers only to be sent again or checked, and says why.
    void showInDoubt();

    SaleStore& m_sale;
    CurrentContext& m_context;
    CartLineModel* m_model;
    RecordTableView* m_view;
    QLabel* m_empty;
    QLabel* m_subtotalLabel;
    QLabel* m_subtotal;
    QLabel* m_discountLabel;
    QLabel* m_discount;
    QLabel* m_taxLabel;
    QLabel* m_tax;
    QLabel* m_totalLabel;
    QLabel* m_total;
    QPushButton* m_save;
    QPushButton* m_discountButton;
    QPushButton* m_clear;
    QPushButton* m_bill;
    QPushButton* m_payBeside;
    QPushButton* m_payBelow;
    QWidget* m_saleButtons;
    QWidget* m_doubtBox;
    QLabel* m_doubtNotice;
    QPushButton* m_resend;
    QPushButton* m_check;
};
