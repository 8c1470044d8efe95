#pragma once

#include <vector>

#include "core/widgets/screen.h"
#include "core/widgets/total_widget.h"
#include "presentation/report/widgets/report_filter_dialog.h"
#include "presentation/report/widgets/report_rows.h"

class BusyIndicator;
class Clock;
class QLabel;
class QPushButton;
class QToolButton;
class RecordListBody;
class RecordTableView;
class ReportStore;
class CurrentContext;
struct GetOrdersParams;
struct ReportQuery;

// What the paged report screens share: a summary or totals block, the rows of the report, a
// "load_more" button while the back end has a next page (a progress indicator in its place while
// a request is pending), "no_record_found" for an empty answer,
// the refresh and filter buttons, and the filter the screen keeps for its rows' drill-down into
// the order list. A subclass binds it to one report of the report store.
class ReportListScreen : public Screen {
    Q_OBJECT
public:
    const ReportFilterValues& filter() const { return m_filter; }

protected:
    struct Setup {
        const char* objectName;
        const char* titleKey;
        ReportFilterMember member;
        // Asks for the report again when the interface language changes: the back end
        // words some of its texts in the request's language.
        bool reloadsOnLanguageChange = false;
    };
    ReportListScreen(Setup setup, RecordModelBase* model, QWidget* parent);

    // Called by the subclass constructor once its signals are connected: shows what the store
    // holds and asks for the report unless one is loading.
    void start();

    // The report's rows changed in the store: the subclass places them with placeRows.
    virtual void showRows() = 0;
    virtual int heldRows() const = 0;
    // Whether the answer names a next page, and its current page (0 when unknown).
    virtual bool hasNextPage() const = 0;
    virtual qint64 currentPage() const = 0;
    virtual void load(std::optional<qint64> page) = 0;
    // The report's query in the store, which the filter writes in place, and its replacement
    // (telling the store).
    virtual ReportQuery& query() = 0;
    virtual void setQuery(ReportQuery query) = 0;
    // The totals block (or nothing) and the summary line (or nothing).
    virtual std::vector<TotalWidget::Entry> totals() const { return {}; }
    virtual QString summary() const { return {}; }
    virtual void rowActivated(int row) { Q_UNUSED(row) }

    // Places the rows: appended when they continue the rows shown, else replacing them.
    template <class Record>
    void placeRows(ReportRowModel<Record>* model, const std::vector<std::shared_ptr<Record>>& rows)
    {
        const auto& shown = model->records();
        const bool continues = !shown.empty() && rows.size() > shown.size()
            && std::equal(shown.begin(), shown.end(), rows.begin());
        if (continues)
            model->appendRecords(
                std::vector<std::shared_ptr<Record>>(rows.begin() + shown.size(), rows.end()));
        else
            model->setRecords(rows);
        model->refresh();
        afterRows();
    }
    // Opens the order list with a query of its own.
    void openOrders(GetOrdersParams params);

    void retranslate() override;
    void changeEvent(QEvent* event) override;
    RecordModelBase* listModel() const { return m_model; }

    ReportStore& m_reports;
    CurrentContext& m_context;
    Clock& m_clock;
    ReportFilterValues m_filter;
    RecordTableView* m_list;

private:
    // Writes the one changed value of the filter into the report's query, in place.
    void writeFilter(ReportFilterField field);
    void afterRows();
    QCoro::Task<void> openFilter();

    Setup m_setup;
    RecordModelBase* m_model;
    QToolButton* m_refreshButton;
    QToolButton* m_filterButton;
    QLabel* m_summary;
    QWidget* m_totalsBox;
    RecordListBody* m_body = nullptr;
    QPushButton* m_loadMore;
    BusyIndicator* m_busy;
};
