#pragma once

#include <memory>

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/customer.h"

class CustomerStore;
class QLineEdit;
class QToolButton;

// The customers of the sale screen's picker: picture, name, then e-mail and phone.
class CustomerPickModel : public RecordTableModel<Customer> {
public:
    explicit CustomerPickModel(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// Chooses the customer of the sale: a search over the customer store's list for the sale (each
// edit asks again) and a list that follows the store's answer. Shown in a ScreenDialog, it
// resolves with the customer of the tapped row; the add button asks the sale screen to create
// one, which the sale screen hands back with chooseCreated.
class CustomerPicker : public Screen {
    Q_OBJECT
public:
    // What the picker ends with.
    struct Choice {
        std::shared_ptr<Customer> customer;
        bool created = false; // made with the add button, not a row of the list
    };

    CustomerPicker(CustomerStore& customers, const QString& search, QWidget* parent = nullptr);

    // Ends the picker with a customer created from it.
    void chooseCreated(std::shared_ptr<Customer> customer);

signals:
    void createRequested();
    void searchEdited(const QString& text);

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;

private:
    void showCustomers();
    void choose(Choice choice);

    CustomerStore& m_customers;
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
