#pragma once

#include <functional>

#include <QCoro/QCoroTask>

#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/category.h"

class QLabel;
class QPushButton;
class QToolButton;
class RecordSearchPage;
class StoreStore;
class SupplierStore;
class TextFieldWidget;

// The shop's suppliers as one list (not paged): a table on a wide window, a list on a narrow
// one, with search and add.
class SupplierListScreen : public Screen {
    Q_OBJECT
public:
    explicit SupplierListScreen(QWidget* parent = nullptr);
    ~SupplierListScreen() override;

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRows();
    void openSearch();
    void editIfAllowed(int row);
    void addSupplier();

    SupplierStore& m_store;
    StoreStore& m_stores;
    RecordTableModel<Supplier>* m_model;
    RecordTableView* m_view;
    QLabel* m_empty;
    QToolButton* m_search;
    RecordSearchPage* m_searchPage = nullptr;
};

// Creates or edits SupplierStore::supplier(): name, email, phone and address. Opened by route,
// or as a ScreenDialog with an on-saved callback, called with the saved supplier before the
// form closes.
class SupplierCUScreen : public Screen {
    Q_OBJECT
public:
    using OnSaved = std::function<void(const Supplier&)>;

    explicit SupplierCUScreen(OnSaved onSaved = {}, QWidget* parent = nullptr);

    static void openAsDialog(QWidget* parent, OnSaved onSaved);

protected:
    void retranslate() override;

private:
    bool isUpdate() const;
    QCoro::Task<void> save();
    QCoro::Task<void> handleDeleteSupplier();

    SupplierStore& m_store;
    StoreStore& m_stores;
    OnSaved m_onSaved;
    bool m_busy = false;
    QPushButton* m_save;
    TextFieldWidget* m_name;
    TextFieldWidget* m_email;
    TextFieldWidget* m_phone;
    TextFieldWidget* m_address;
    QPushButton* m_delete;
};
