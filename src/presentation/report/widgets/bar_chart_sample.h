#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "constants/app_theme.h"
#include "domain/entities/currency.h"
#include "domain/entities/report.h"

class QBarSeries;
class QChart;
class QLabel;

// What the "charts" module provides: the chart itself, drawn by Qt Charts in its own widget.
class BarChartPlot {
public:
    virtual ~BarChartPlot() = default;
    // The chart's widget, a child of the parent it was made with.
    virtual QWidget* widget() = 0;
    virtual void setRows(
        const std::vector<std::shared_ptr<ReportByDate>>& rows, std::shared_ptr<Currency> currency)
        = 0;
    virtual QBarSeries* series() const = 0;
    virtual QChart* chart() const = 0;
    virtual QString toolTipText(int set, int index) const = 0;
    // The text of the tooltip shown over a touched bar; empty when none is shown.
    virtual QString shownToolTip() const = 0;
};

// The module's entry "pos_charts_bar_chart": a new chart in the colours given, under parent.
using BarChartPlotEntry = BarChartPlot*(QWidget* parent, QColor total, QColor unpaid);

// The sale report's bar chart: one group per report date at positions 0, 1, 2, ... in the
// order received, the day's order total in blue beside its unpaid part in red. Values are
// labelled on the right only; touching (hovering) a bar shows the date and the bar's amount.
// The chart comes from the "charts" module, loaded when the first chart is made; without it a
// line says that the chart is not available.
class BarChartSample : public QWidget {
    Q_OBJECT
public:
    // The bars keep their colours in both themes.
    static inline const QColor totalColor = roleColor(ColorRole::chartTotal, false);
    static inline const QColor unpaidColor = roleColor(ColorRole::chartUnpaid, false);

    explicit BarChartSample(QWidget* parent = nullptr);

    void setRows(
        const std::vector<std::shared_ptr<ReportByDate>>& rows, std::shared_ptr<Currency> currency);

    // Null without the module.
    QBarSeries* series() const;
    QChart* chart() const;
    // The tooltip of a bar: the date, a blank and the amount; set 0 is the total, 1 unpaid.
    QString toolTipText(int set, int index) const;
    // The tooltip shown over the bar last touched or pointed at; empty when none is shown.
    QString shownToolTip() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    BarChartPlot* m_plot = nullptr; // its widget is a child of this one
    QLabel* m_missing = nullptr;
};
