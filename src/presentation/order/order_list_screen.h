#pragma once

#include <optional>

#include <QDate>

#include <QCoro/QCoroTask>

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/form_parts.h"
#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"
#include "domain/entities/order.h"

class BarcodeKeyboardListener;
class OrdersStore;
class ProductStore;
class PagedListBody;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class CurrentContext;

// The orders as the list shows them. The wide table tints an order without a number; the
// narrow list tints an order not yet on the back end or with a payment that is not, and says
// which. The tax column is there only for a store with a tax name and rate.
class OrderTableModel : public RecordTableModel<Order> {
public:
    explicit OrderTableModel(QObject* parent = nullptr);

    void setNarrow(bool narrow);
    void setShowsTax(bool shows);
    void setCurrency(std::shared_ptr<Currency> currency);
    // The rows changed in place (a payment): every cell is asked again.
    void refreshRows();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool shownWhenWide(int column) const override;

private:
    bool m_narrow = false;
    bool m_showsTax = false;
    std::shared_ptr<Currency> m_currency;
};

// The order list's table over `model`, laid out as the screen shows it: the row numbers' and
// the dates' columns as wide as their contents, the detail action in the last column, whose
// delegate is returned. The order list benchmark lays out its table with it too.
RowActionDelegate* shapeOrderTable(RecordTableView* view, OrderTableModel* model);

// Narrows the order list by a text and a date range. Each change goes straight into the
// orders' store's query; "search" loads page 1 with it and closes, "reset_filter" clears the
// text and the dates (nothing a report put there) and loads page 1 at once.
class OrderFilterDialog : public ConfirmDialog {
    Q_OBJECT
public:
    OrderFilterDialog(OrdersStore& orders, QString& search, std::optional<QDate>& from,
        std::optional<QDate>& to, QWidget* parent);

private:
    void showDates();
    void reset();

    OrdersStore& m_orders;
    QString& m_search;
    std::optional<QDate>& m_from;
    std::optional<QDate>& m_to;
    QLineEdit* m_searchField;
    FormParts::DateTimeField* m_fromButton;
    FormParts::DateTimeField* m_toButton;
};

// The store's completed orders, page by page: counts in the title, the back end's totals
// under it, a table on a wide window and a list on a narrow one, orders made here and not yet
// sent marked, with sync, filter, scan search and load more. Everything shown comes from
// OrdersStore; a report screen opens it with its own query already in the store.
class OrderListScreen : public Screen {
    Q_OBJECT
public:
    explicit OrderListScreen(QWidget* parent = nullptr);
    ~OrderListScreen() override;

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> loadOnOpening();
    void showRows();
    void showTotals();
    void loadMore();
    void reload();
    void openDetail(int row);
    QCoro::Task<void> openFilter();

    OrdersStore& m_orders;
    // The sale screen's products: while they load, the list starts no load of its own.
    ProductStore& m_products;
    CurrentContext& m_context;
    OrderTableModel* m_model;
    RecordTableView* m_view;
    QLabel* m_totals;
    PagedListBody* m_body;
    QToolButton* m_sync;
    QToolButton* m_refresh;
    QToolButton* m_filter;
    BarcodeKeyboardListener* m_scanner;
    QString m_search;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
};
