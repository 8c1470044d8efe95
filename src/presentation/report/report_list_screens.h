#pragma once

#include "domain/entities/report.h"
#include "domain/params/report_params.h"
#include "presentation/report/report_list_screen.h"
#include "presentation/report/store/report_store.h"

// The rows of a report's answer; none without one.
template <class Response>
std::vector<std::shared_ptr<typename Response::Element>> reportRowsOf(
    const std::optional<Response>& held)
{
    return held && held->data ? *held->data
                              : std::vector<std::shared_ptr<typename Response::Element>> {};
}

// Where a paged report lives in the report store.
template <class Response> struct ReportSlot {
    const std::optional<Response>& (ReportStore::*response)() const;
    void (ReportStore::*changed)();
    void (ReportStore::*load)(std::optional<qint64>);
    ReportQuery& (ReportStore::*query)();
    void (ReportStore::*setQuery)(ReportQuery);
};

// One paged report of the store on screen, a row per record of its answer. The subclass
// connects nothing and calls start() at the end of its constructor. The next visit starts
// without a filter, on the first page.
template <class Response> class ReportPagesScreen : public ReportListScreen {
protected:
    using Record = typename Response::Element;

    ReportPagesScreen(Setup setup, ReportSlot<Response> slot,
        typename ReportRowModel<Record>::View view, QWidget* parent)
        : ReportListScreen(setup, new ReportRowModel<Record>(std::move(view)), parent),
          m_slot(slot), m_rows(static_cast<ReportRowModel<Record>*>(listModel()))
    {
        connect(&m_reports, m_slot.changed, this, [this] { showRows(); });
    }
    ~ReportPagesScreen() override
    {
        // What is replaced below is for the next visit: this screen no longer follows the store.
        disconnect(&m_reports, nullptr, this, nullptr);
        (m_reports.*m_slot.setQuery)({});
    }

    const std::optional<Response>& response() const { return (m_reports.*m_slot.response)(); }
    std::vector<std::shared_ptr<Record>> rows() const { return reportRowsOf(response()); }
    const std::shared_ptr<Record>& recordAt(int row) const { return m_rows->recordAt(row); }

    void showRows() override { placeRows(m_rows, rows()); }
    int heldRows() const override { return static_cast<int>(rows().size()); }
    bool hasNextPage() const override
    {
        const auto& held = response();
        return held && held->links && held->links->next;
    }
    qint64 currentPage() const override
    {
        const auto& held = response();
        return held && held->meta ? held->meta->currentPage.value_or(0) : 0;
    }
    void load(std::optional<qint64> page) override { (m_reports.*m_slot.load)(page); }
    ReportQuery& query() override { return (m_reports.*m_slot.query)(); }
    void setQuery(ReportQuery fresh) override { (m_reports.*m_slot.setQuery)(std::move(fresh)); }

private:
    ReportSlot<Response> m_slot;
    ReportRowModel<Record>* m_rows;
};

// Sales per customer for the filter (dates, search, all or unpaid orders); a row opens that
// customer's orders under the same filter (walk-in sales as customer 0).
class ReportByCustomersScreen : public ReportPagesScreen<ReportByCustomersResponse> {
    Q_OBJECT
public:
    explicit ReportByCustomersScreen(QWidget* parent = nullptr);

protected:
    std::vector<TotalWidget::Entry> totals() const override;
    void rowActivated(int row) override;
};

// What each customer still owes, with the count and the unpaid total above the list; a row
// opens that customer's unpaid orders. The report starts empty at each visit.
class ReportByCustomersUnpaidScreen : public ReportPagesScreen<ReportByCustomersUnpaidResponse> {
    Q_OBJECT
public:
    explicit ReportByCustomersUnpaidScreen(QWidget* parent = nullptr);
    ~ReportByCustomersUnpaidScreen() override;

protected:
    QString summary() const override;
    void rowActivated(int row) override;
};

// Sales per day with profit and unpaid amount; a row opens the orders of that one day.
class ReportByDatesScreen : public ReportPagesScreen<ReportByDatesResponse> {
    Q_OBJECT
public:
    explicit ReportByDatesScreen(QWidget* parent = nullptr);

protected:
    std::vector<TotalWidget::Entry> totals() const override;
    void rowActivated(int row) override;
};

// Sales per employee with profit and unpaid amount; a row opens that employee's orders. The
// whole report comes in one answer.
class ReportByUsersScreen : public ReportPagesScreen<ReportByUsersResponse> {
    Q_OBJECT
public:
    explicit ReportByUsersScreen(QWidget* parent = nullptr);

protected:
    bool hasNextPage() const override { return false; }
    qint64 currentPage() const override { return 0; }
    std::vector<TotalWidget::Entry> totals() const override;
    void rowActivated(int row) override;
};

// The stock movements of a product (and variant) or ingredient, one group per item with a line
// per kind of movement, coloured by kind, with its cost.
struct StockGroup {
    QString key;
    std::vector<std::shared_ptr<ReportStock>> lines;
};

// Groups lines by key in one pass, groups in the order of their first line.
std::vector<std::shared_ptr<StockGroup>> groupStockLines(
    const std::vector<std::shared_ptr<ReportStock>>& lines, bool ingredients);

class ReportStockScreen : public ReportListScreen {
    Q_OBJECT
protected:
    ReportStockScreen(bool ingredients, QWidget* parent);
    ~ReportStockScreen() override;

    void showRows() override;
    int heldRows() const override;
    bool hasNextPage() const override { return false; }
    qint64 currentPage() const override { return 0; }
    void load(std::optional<qint64> page) override;
    ReportQuery& query() override;
    void setQuery(ReportQuery fresh) override;

private:
    std::vector<std::shared_ptr<ReportStock>> lines() const;

    bool m_ingredients;
    ReportRowModel<StockGroup>* m_rows;
};

class ReportStockProductsScreen : public ReportStockScreen {
    Q_OBJECT
public:
    explicit ReportStockProductsScreen(QWidget* parent = nullptr) : ReportStockScreen(false, parent)
    { }
};

class ReportStockIngredientsScreen : public ReportStockScreen {
    Q_OBJECT
public:
    explicit ReportStockIngredientsScreen(QWidget* parent = nullptr)
        : ReportStockScreen(true, parent)
    { }
};
