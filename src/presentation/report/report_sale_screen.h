#pragma once

#include <QDateTime>
#include <QPointer>

#include "core/widgets/screen.h"
#include "domain/entities/report.h"
#include "domain/entities/user.h"
#include "presentation/report/widgets/report_filter_dialog.h"
#include "presentation/report/widgets/report_rows.h"

class BarChartSample;
class Clock;
class CustomerStore;
class QLabel;
class QToolButton;
class RecordTableView;
class ReportStore;
class CurrentContext;
class UserStore;

// The sale report: a chart of the days' totals and unpaid amounts, then the sales per
// employee, customer, payment method and product, and the profit, for the date range, employee
// and customer of its filter (today, everyone, at first). The filter lives in the screen; the
// refresh button asks for the report without any filter while the filter stays as it is.
class ReportSaleScreen : public Screen {
    Q_OBJECT
public:
    explicit ReportSaleScreen(QWidget* parent = nullptr);

    const ReportFilterValues& filter() const { return m_filter; }

protected:
    void retranslate() override;
    void changeEvent(QEvent* event) override;

private:
    void showReport();
    QCoro::Task<void> openFilter();
    QCoro::Task<void> pickEmployee(QPointer<ReportFilterDialog> dialog);
    QCoro::Task<void> pickCustomer(QPointer<ReportFilterDialog> dialog);
    void search();
    void restyle();

    ReportStore& m_reports;
    CurrentContext& m_context;
    UserStore& m_users;
    CustomerStore& m_customers;
    Clock& m_clock;
    ReportFilterValues m_filter;
    QString m_employeeSearch;
    QString m_customerSearch;

    QToolButton* m_filterButton;
    QToolButton* m_refreshButton;
    BarChartSample* m_chart;
    QLabel* m_legendTotal;
    QLabel* m_legendUnpaid;
    QLabel* m_employeeTitle;
    QLabel* m_customersTitle;
    QLabel* m_paymentTitle;
    QLabel* m_productsTitle;
    QLabel* m_profitTitle;
    QLabel* m_profitValue;
    ReportRowModel<ReportByUser>* m_userRows;
    ReportRowModel<ReportByCustomer>* m_customerRows;
    ReportRowModel<ReportByPaymentMethod>* m_paymentRows;
    ReportRowModel<ReportByProduct>* m_productRows;
    std::vector<RecordTableView*> m_lists;
};
