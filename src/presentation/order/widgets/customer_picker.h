#pragma once

#include <memory>

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/customer.h"

class OrderStore;
class QLineEdit;
class QToolButton;

// The customers of the sale screen's picker: picture, name, then e-mail and phone.
class CustomerPickModel : public RecordTableModel<Customer> {
public:
    explicit CustomerPickModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// Chooses the customer of the sale: a search over the order store's customers (each edit asks
// again) and a list that follows the store's answer. Shown over the whole window; a tap on a
// row reports the customer, the add button asks the sale screen to create one.
class CustomerPicker : public Screen {
    Q_OBJECT
public:
    CustomerPicker(OrderStore& orders, const QString& search, QWidget* parent = nullptr);

    // Over the window of parent; it is deleted when it closes.
    static CustomerPicker* open(OrderStore& orders, const QString& search, QWidget* parent);
    void close() { closeScreen(); }

signals:
    void picked(const std::shared_ptr<Customer>& customer);
    void createRequested();
    void searchEdited(const QString& text);

protected:
    void retranslate() override;

private:
    void showCustomers();

    OrderStore& m_orders;
    QLineEdit* m_search;
    QToolButton* m_create;
    CustomerPickModel* m_model;
    RecordTableView* m_view;
};

// The chosen customer: picture, name, e-mail, phone and address, "remove_from_cart" and "ok".
class CustomerCardDialog : public ConfirmDialog {
    Q_OBJECT
public:
    CustomerCardDialog(const Customer& customer, QWidget* parent);

    // True when the customer is to be taken out of the sale.
    QCoro::Task<bool> askRemove();

private:
    bool m_remove = false;
};
