#pragma once

#include <QCoro/QCoroTask>

#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/stock.h"

class CurrentContext;
class PagedListBody;
class QLabel;
class QPushButton;
class QToolButton;
class StockStore;

// The stock movements as the history shows them: quantities green for additions and red
// otherwise, an ingredient's row marked as such.
class StockTableModel : public RecordTableModel<Stock> {
public:
    explicit StockTableModel(const CurrentContext& context, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// The stock movement history, page by page, filtered by text and by product or ingredient,
// and the way to a stock adjustment of products or ingredients.
class StockListScreen : public Screen {
    Q_OBJECT
public:
    explicit StockListScreen(QWidget* parent = nullptr);
    // Leaving the history forgets its query and rows: the next visit starts unfiltered.
    ~StockListScreen() override;

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRows();
    void loadMore();
    void adjust(const QString& productType);
    void updateActions();
    QCoro::Task<void> showFilter();

    StockStore& m_store;
    CurrentContext& m_context;
    StockTableModel* m_model;
    RecordTableView* m_view;
    PagedListBody* m_body;
    QPushButton* m_adjustIngredient;
    QPushButton* m_adjustProduct;
    QToolButton* m_search;
    QToolButton* m_refresh;
    QString m_searchText;
    bool m_filterOpen = false;
};
