#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/product.h"

class ProductStore;
class PagedListBody;
class QLabel;
class QPushButton;
class QToolButton;
class CurrentContext;

// The products as the list shows them: unsent rows tinted red on both layouts (with "unsync"
// in the narrow list), the narrow quantity red at or below the product's notify quantity.
class ProductTableModel : public RecordTableModel<Product> {
public:
    ProductTableModel(const CurrentContext& context, QObject* parent = nullptr);

    void setNarrow(bool narrow);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    bool m_narrow = false;
};

// The store's products page by page (the local page first, then the back end's): a table on a
// wide window, a list on a narrow one, with sync, the search and low-quantity filter, add and
// the way to a product's detail.
class ProductListScreen : public Screen {
    Q_OBJECT
public:
    explicit ProductListScreen(QWidget* parent = nullptr);
    // Leaving the list drops its rows and its query: the next visit starts on page 1 unfiltered.
    ~ProductListScreen() override;

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRows();
    void loadMore();
    void addProduct();
    void openDetail(const std::shared_ptr<Product>& product);
    QCoro::Task<void> openFromNarrowList(std::shared_ptr<Product> product);
    QCoro::Task<void> showFilter();

    ProductStore& m_store;
    CurrentContext& m_context;
    ProductTableModel* m_model;
    RecordTableView* m_view;
    RowActionDelegate* m_detail;
    PagedListBody* m_body;
    QToolButton* m_sync;
    QToolButton* m_search;
    QToolButton* m_refresh;
    QToolButton* m_add = nullptr;
    // The filter dialog's state, kept while the list is open.
    QString m_searchText;
    bool m_lowQuantity = false;
    bool m_filterOpen = false;
};
