#pragma once

#include "domain/entities/report.h"
#include "domain/params/report_params.h"
#include "presentation/report/report_list_screen.h"

// Sales per customer for the filter (dates, search, all or unpaid orders); a row opens that
// customer's orders under the same filter (walk-in sales as customer 0).
class ReportByCustomersScreen : public ReportListScreen {
    Q_OBJECT
public:
    explicit ReportByCustomersScreen(QWidget* parent = nullptr);
    ~ReportByCustomersScreen() override;

protected:
    void showRows() override;
    int heldRows() const override;
    bool hasNextPage() const override;
    qint64 currentPage() const override;
    void load(std::optional<qint64> page) override;
    void writeFilter(ReportFilterField field) override;
    void replaceQuery() override;
    std::vector<TotalWidget::Entry> totals() const override;
    void rowActivated(int row) override;

private:
    ReportRowModel<ReportByCustomer>* m_rows;
};

// What each customer still owes, with the count and the unpaid total above the list; a row
// opens that customer's unpaid orders. The report starts empty at each visit.
class ReportByCustomersUnpaidScreen : public ReportListScreen {
    Q_OBJECT
public:
    explicit ReportByCustomersUnpaidScreen(QWidget* parent = nullptr);
    ~ReportByCustomersUnpaidScreen() override;

protected:
    void showRows() override;
    int heldRows() const override;
    bool hasNextPage() const override;
    qint64 currentPage() const override;
    void load(std::optional<qint64> page) override;
    void writeFilter(ReportFilterField field) override;
    void replaceQuery() override;
    QString summary() const override;
    void rowActivated(int row) override;

private:
    ReportRowModel<ReportByCustomerUnpaid>* m_rows;
};

// Sales per day with profit and unpaid amount; a row opens the orders of that one day.
class ReportByDatesScreen : public ReportListScreen {
    Q_OBJECT
public:
    explicit ReportByDatesScreen(QWidget* parent = nullptr);
    ~ReportByDatesScreen() override;

protected:
    void showRows() override;
    int heldRows() const override;
    bool hasNextPage() const override;
    qint64 currentPage() const override;
    void load(std::optional<qint64> page) override;
    void writeFilter(ReportFilterField field) override;
    void replaceQuery() override;
    std::vector<TotalWidget::Entry> totals() const override;
    void rowActivated(int row) override;

private:
    ReportRowModel<ReportByDate>* m_rows;
};

// Sales per employee with profit and unpaid amount; a row opens that employee's orders.
class ReportByUsersScreen : public ReportListScreen {
    Q_OBJECT
public:
    explicit ReportByUsersScreen(QWidget* parent = nullptr);
    ~ReportByUsersScreen() override;

protected:
    void showRows() override;
    int heldRows() const override;
    bool hasNextPage() const override { return false; }
    qint64 currentPage() const override { return 0; }
    void load(std::optional<qint64> page) override;
    void writeFilter(ReportFilterField field) override;
    void replaceQuery() override;
    std::vector<TotalWidget::Entry> totals() const override;
    void rowActivated(int row) override;

private:
    ReportRowModel<ReportByUser>* m_rows;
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
    void writeFilter(ReportFilterField field) override;
    void replaceQuery() override;

private:
    std::vector<std::shared_ptr<ReportStock>> lines() const;
    ReportPageParams& query();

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
