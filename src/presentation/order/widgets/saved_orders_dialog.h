#pragma once

#include <memory>
#include <vector>

#include <QDateTime>

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_list.h"
#include "domain/entities/order.h"

struct Currency;

// The orders saved, in the kitchen or billed but not yet paid: a label (table, else title,
// else customer, else "-"), the total, how long ago the order was made and, for a restaurant,
// its status in its colour.
class SavedOrderModel : public RecordTableModel<Order> {
public:
    SavedOrderModel(std::shared_ptr<Currency> currency, bool withStatus, QDateTime now,
        QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    static QString labelOf(const Order& order);

private:
    std::shared_ptr<Currency> m_currency;
    bool m_withStatus;
    QDateTime m_now;
};

// The saved orders as they were when it opened; a tap on one chooses it.
class SavedOrdersDialog : public ConfirmDialog {
    Q_OBJECT
public:
    SavedOrdersDialog(std::vector<std::shared_ptr<Order>> orders,
        std::shared_ptr<Currency> currency, bool restaurant, QDateTime now, QWidget* parent);

    // The order tapped; null when the dialog was closed.
    const std::shared_ptr<Order>& chosen() const { return m_chosen; }

signals:
    // An order was tapped, before the dialog closes: taken back then, it is the sale that a scan
    // made while the list was open goes into once the list has gone.
    void orderPicked(const std::shared_ptr<Order>& order);

private:
    SavedOrderModel* m_model;
    std::shared_ptr<Order> m_chosen;
};
