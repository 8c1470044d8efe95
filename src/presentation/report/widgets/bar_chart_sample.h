#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "domain/entities/currency.h"
#include "domain/entities/report.h"

class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QValueAxis;
class QBarCategoryAxis;

// The sale report's bar chart: one group per report date at positions 0, 1, 2, ... in the
// order received, the day's order total in blue beside its unpaid part in red. Values are
// labelled on the right only; touching (hovering) a bar shows the date and the bar's amount.
class BarChartSample : public QWidget {
    Q_OBJECT
public:
    static inline const QColor totalColor {33, 150, 243};
    static inline const QColor unpaidColor {244, 67, 54};

    explicit BarChartSample(QWidget* parent = nullptr);

    void setRows(
        const std::vector<std::shared_ptr<ReportByDate>>& rows, std::shared_ptr<Currency> currency);

    QBarSeries* series() const { return m_series; }
    QChart* chart() const { return m_chart; }
    // The tooltip of a bar: the date, a blank and the amount; set 0 is the total, 1 unpaid.
    QString toolTipText(int set, int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();
    void fitBars();

    QChartView* m_view;
    QChart* m_chart;
    QBarSeries* m_series;
    QBarSet* m_totals;
    QBarSet* m_unpaid;
    QBarCategoryAxis* m_axisX;
    QValueAxis* m_axisY;
    std::vector<QString> m_labels;
    std::shared_ptr<Currency> m_currency;
};
