#pragma once

#include <QPointer>

#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/customer.h"

class CustomerStore;
class PagedListBody;
class QToolButton;
class RecordSearchPage;
class CurrentContext;

// The customers as the list shows them. Rows not yet sent to the back end are marked (light
// red, "unsync") in the narrow list only.
class CustomerTableModel : public RecordTableModel<Customer> {
public:
    explicit CustomerTableModel(QObject* parent = nullptr);

    void setMarkUnsynced(bool mark);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    bool m_markUnsynced = false;
};

// The shop's customers, page by page: a table on a wide window, a list on a narrow one, with
// sync, search and add. Everything shown comes from CustomerStore.
class CustomerListScreen : public Screen {
    Q_OBJECT
public:
    explicit CustomerListScreen(QWidget* parent = nullptr);
    ~CustomerListScreen() override;

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRows();
    void load();
    void loadMore();
    void openSearch();
    void edit(const std::shared_ptr<Customer>& customer);
    void editIfAllowed(int row);
    void addCustomer();

    CustomerStore& m_store;
    CurrentContext& m_context;
    CustomerTableModel* m_model;
    RecordTableView* m_view;
    PagedListBody* m_body;
    QToolButton* m_sync;
    QToolButton* m_search;
    QToolButton* m_refresh;
    QPointer<RecordSearchPage> m_searchPage;
};
