#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QPointer>

#include "core/store/store_action.h"
#include "core/widgets/contact_fields.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/supplier.h"

class QLabel;
class QPushButton;
class QToolButton;
class RecordListBody;
class RecordSearchPage;
class CurrentContext;
class SupplierStore;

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
    CurrentContext& m_context;
    RecordTableModel<Supplier>* m_model;
    RecordTableView* m_view;
    RecordListBody* m_body;
    QToolButton* m_search;
    QToolButton* m_refresh;
    QPointer<RecordSearchPage> m_searchPage;
};

// Creates or edits SupplierStore::supplier(): name, email, phone and address. Opened by route,
// or in a ScreenDialog, which resolves with the saved supplier.
class SupplierCUScreen : public Screen {
    Q_OBJECT
public:
    explicit SupplierCUScreen(QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    bool isUpdate() const;
    QCoro::Task<void> save();
    QCoro::Task<void> handleDeleteSupplier();

    SupplierStore& m_store;
    CurrentContext& m_context;
    FormParts::Writes m_writes;
    QPushButton* m_save;
    std::unique_ptr<ContactFields> m_contact;
    QPushButton* m_delete;
};
