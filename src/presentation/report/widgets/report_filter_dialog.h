#pragma once

#include <memory>
#include <optional>

#include <QDateTime>

#include "core/widgets/confirm_dialog.h"
#include "presentation/report/report_presets.h"

namespace FormParts {
class DateTimeField;
}

class AppBar;
class Clock;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Customer;
struct User;

// Shapes a report screen's two app bar buttons, refresh (F5) and the filter that opens the
// dialog below, and adds them to the bar; the screen connects them and words their tips.
void addReportBarButtons(AppBar* bar, QToolButton* refresh, QToolButton* filter);

// The filter a report screen keeps and its filter dialog shows.
struct ReportFilterValues {
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QString> search; // none until something is typed
    std::optional<bool> unpaid; // none: all orders; true: unpaid only
    std::shared_ptr<User> employee; // sale report only
    std::shared_ptr<Customer> customer; // sale report only
};

// The one value a change in the filter dialog touched: a screen writes only that one into its
// report's query, so the query's other values (a start-up day, an earlier search) stay.
enum class ReportFilterField { search, startDate, endDate, unpaid };

// Which controls a report's filter dialog has.
struct ReportFilterMember {
    bool searchField = true;
    bool paymentsRow = false;
    bool presets = true;
    bool resetButton = true;
    bool pickers = false; // employee and customer rows (sale report)
};

// The report filter: dates by picker or preset, a search text, and for some reports the
// payment choice or the employee and customer. Every change is written into the screen's
// values at once and told through changed(field); only "search", "reset_filter" (and whatever the
// screen does on presetChosen) request the report. Its buttons keep it open; Escape, the close
// button or a click outside it closes it.
class ReportFilterDialog : public ConfirmDialog {
    Q_OBJECT
public:
    ReportFilterDialog(
        ReportFilterMember member, ReportFilterValues& values, Clock& clock, QWidget* parent);

    // Shows the values again (after the screen changed them).
    void refresh();

signals:
    void changed(ReportFilterField field);
    void searchRequested();
    void resetRequested();
    void presetChosen();
    void employeePickRequested();
    void customerPickRequested();

private:
    QPushButton* valueButton(const char* objectName);
    void addRow(QGridLayout* grid, const char* key, QWidget* control);
    FormParts::DateTimeField* dateButton(const char* objectName);
    void setDate(bool start, const QDateTime& day);
    void applyPreset(ReportPreset preset);

    ReportFilterMember m_member;
    ReportFilterValues& m_values;
    Clock& m_clock;
    QLineEdit* m_search = nullptr;
    FormParts::DateTimeField* m_from = nullptr;
    FormParts::DateTimeField* m_to = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_unpaid = nullptr;
    QPushButton* m_employee = nullptr;
    QPushButton* m_customer = nullptr;
};
