// The "charts" module: the sale report's bar chart drawn by Qt Charts.

#include <algorithm>
#include <cmath>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QValueAxis>

#include "presentation/report/widgets/bar_chart_sample.h"
#include "utils/helpers.h"

namespace {

constexpr int maxWidth = 900;
constexpr int maxHeight = 250;
constexpr int groupGap = 12;
constexpr int rightLabels = 44;

class ChartsBarChart final : public QWidget, public BarChartPlot {
public:
    ChartsBarChart(QWidget* parent, QColor totalColor, QColor unpaidColor);

    QWidget* widget() override { return this; }
    void setRows(const std::vector<std::shared_ptr<ReportByDate>>& rows,
        std::shared_ptr<Currency> currency) override;
    QBarSeries* series() const override { return m_series; }
    QChart* chart() const override { return m_chart; }
    QString toolTipText(int set, int index) const override;
    QString shownToolTip() const override
    {
        return m_tip->isVisible() ? m_tipText->text() : QString();
    }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();
    void fitBars();
    void showTip(int set, int index);

    QChartView* m_view;
    QChart* m_chart;
    QBarSeries* m_series;
    QBarSet* m_totals;
    QBarSet* m_unpaid;
    QBarCategoryAxis* m_axisX;
    QValueAxis* m_axisY;
    // The tooltip is drawn in the chart itself: the view's own tooltip handling would hide
    // a QToolTip as soon as the pointer rests, since the bars carry no tooltip of their own.
    QGraphicsRectItem* m_tip;
    QGraphicsSimpleTextItem* m_tipText;
    std::vector<QString> m_labels;
    std::shared_ptr<Currency> m_currency;
};

ChartsBarChart::ChartsBarChart(QWidget* parent, QColor totalColor, QColor unpaidColor)
    : QWidget(parent), m_view(new QChartView(this)), m_chart(new QChart), m_series(new QBarSeries),
      m_totals(new QBarSet(QString())), m_unpaid(new QBarSet(QString())),
      m_axisX(new QBarCategoryAxis), m_axisY(new QValueAxis)
{
    m_view->setObjectName(QStringLiteral("saleChartView"));
    m_totals->setColor(totalColor);
    m_totals->setBorderColor(totalColor);
    m_unpaid->setColor(unpaidColor);
    m_unpaid->setBorderColor(unpaidColor);
    m_series->append(m_totals);
    m_series->append(m_unpaid);

    m_chart->addSeries(m_series);
    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false);
    m_chart->setPlotAreaBackgroundVisible(false);
    m_chart->setMargins(QMargins(0, 8, 0, 0));
    m_chart->setAnimationOptions(QChart::SeriesAnimations);
    m_chart->setAnimationDuration(150);
    m_chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));

    // The dates stay off the chart: the bottom axis places the groups but shows nothing.
    m_axisX->setLabelsVisible(false);
    m_axisX->setLineVisible(false);
    m_axisX->setGridLineVisible(false);
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_series->attachAxis(m_axisX);
    m_axisY->setLabelFormat(QStringLiteral("%.0f"));
    m_axisY->setLineVisible(false);
    m_chart->addAxis(m_axisY, Qt::AlignRight);
    m_series->attachAxis(m_axisY);

    m_view->setChart(m_chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setBackgroundBrush(Qt::NoBrush);
    m_view->setMaximumSize(maxWidth, maxHeight);
    m_view->setMinimumHeight(maxHeight);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // At most 900 by 250, centred in the room the report gives the chart.
    auto* row = new QHBoxLayout;
    row->addStretch(0);
    row->addWidget(m_view, 1);
    row->addStretch(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);

    m_tip = new QGraphicsRectItem(m_chart);
    m_tip->setPen(Qt::NoPen);
    m_tip->setBrush(QColor(0x37, 0x47, 0x4f, 235));
    m_tip->setZValue(100);
    m_tip->hide();
    m_tipText = new QGraphicsSimpleTextItem(m_tip);
    m_tipText->setBrush(Qt::white);

    // Pointing at a bar shows its tooltip, leaving it hides it; a touch or a click shows it too.
    connect(m_series, &QBarSeries::hovered, this, [this](bool shown, int index, QBarSet* set) {
        if (shown)
            showTip(set == m_totals ? 0 : 1, index);
        else
            m_tip->hide();
    });
    // A second touch soon after the first arrives as a double click.
    for (auto signal : {&QBarSeries::pressed, &QBarSeries::doubleClicked})
        connect(m_series, signal, this,
            [this](int index, QBarSet* set) { showTip(set == m_totals ? 0 : 1, index); });
    applyPalette();
    setRows({}, nullptr);
}

void ChartsBarChart::setRows(
    const std::vector<std::shared_ptr<ReportByDate>>& rows, std::shared_ptr<Currency> currency)
{
    m_currency = std::move(currency);
    m_labels.clear();
    QList<qreal> totals;
    QList<qreal> unpaid;
    QStringList categories;
    double lowest = 0;
    double highest = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ReportByDate* row = rows[i].get();
        const double total = row ? row->ordersTotal.value_or(0) : 0;
        const double open = row ? row->ordersTotalUnpaid.value_or(0) : 0;
        totals << total;
        unpaid << open;
        m_labels.push_back(row ? row->date.value_or(QString()) : QString());
        // Categories must differ; the dates themselves are never shown.
        categories << QString::number(i);
        lowest = std::min({lowest, total, open});
        highest = std::max({highest, total, open});
    }
    m_totals->remove(0, m_totals->count());
    m_unpaid->remove(0, m_unpaid->count());
    m_totals->append(totals);
    m_unpaid->append(unpaid);
    m_axisX->clear();
    m_axisX->append(categories);
    m_tip->hide();
    // Amounts are labelled in whole numbers: the steps are whole too (1, 2, 5 times a power of
    // ten), so no two labels read alike. An empty chart has no scale to label.
    const double span = highest > lowest ? highest - lowest : 1;
    double step = std::pow(10.0, std::floor(std::log10(span / 5)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (step * factor * 5 >= span) {
            step *= factor;
            break;
        }
    step = std::max(step, 1.0);
    const double from = std::floor(lowest / step) * step;
    const double to = std::max(from + step, std::ceil(highest / step) * step);
    m_axisY->setRange(from, to);
    m_axisY->setTickType(QValueAxis::TicksDynamic);
    m_axisY->setTickAnchor(0);
    m_axisY->setTickInterval(step);
    m_axisY->setLabelsVisible(!rows.empty());
    fitBars();
}

QString ChartsBarChart::toolTipText(int set, int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_labels.size())
        return {};
    const QBarSet* bars = set == 0 ? m_totals : m_unpaid;
    return m_labels[static_cast<size_t>(index)] + QLatin1Char(' ')
        + helpers::getAmountWithCurrency(bars->at(index), m_currency.get());
}

void ChartsBarChart::showTip(int set, int index)
{
    const QString text = toolTipText(set, index);
    if (text.isEmpty()) {
        m_tip->hide();
        return;
    }
    m_tipText->setText(text);
    m_tipText->setFont(font());
    const QSizeF textSize = m_tipText->boundingRect().size();
    constexpr qreal padX = 8;
    constexpr qreal padY = 4;
    const QSizeF box(textSize.width() + 2 * padX, textSize.height() + 2 * padY);
    m_tip->setRect(QRectF(QPointF(0, 0), box));
    m_tipText->setPos(padX, padY);
    // Centred over the bar (the first of a group stands left of the group's middle), clear
    // of its top, and kept inside the chart.
    const qreal barWidth = m_series->barWidth();
    const qreal x = index + (set == 0 ? -barWidth / 4 : barWidth / 4);
    const QBarSet* bars = set == 0 ? m_totals : m_unpaid;
    const QPointF top
        = m_chart->mapToPosition(QPointF(x, std::max(0.0, bars->at(index))), m_series);
    const QRectF area = m_chart->rect();
    const qreal left = std::clamp(
        top.x() - box.width() / 2, area.left(), std::max(area.left(), area.right() - box.width()));
    const qreal upper = std::clamp(
        top.y() - box.height() - 4, area.top(), std::max(area.top(), area.bottom() - box.height()));
    m_tip->setPos(left, upper);
    m_tip->show();
}

void ChartsBarChart::fitBars()
{
    // 12 pixels between groups whatever the width: the bars take the rest of each group's slot.
    const int groups = std::max(1, static_cast<int>(m_labels.size()));
    const qreal plotWidth = std::max<qreal>(1, m_view->width() - rightLabels);
    const qreal slot = plotWidth / groups;
    // A lone day does not fill the chart with two slabs: a bar is at most 60 pixels wide.
    const qreal width = std::min((slot - groupGap) / slot, 120 / slot);
    m_series->setBarWidth(std::clamp<qreal>(width, 0.05, 0.95));
}

void ChartsBarChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitBars();
}

void ChartsBarChart::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyPalette();
    QWidget::changeEvent(event);
}

void ChartsBarChart::applyPalette()
{
    const QColor text = palette().color(QPalette::WindowText);
    QColor grid = text;
    grid.setAlpha(40);
    m_axisY->setLabelsColor(text);
    m_axisY->setGridLineColor(grid);
    m_axisY->setLabelsFont(font());
}

} // namespace

extern "C" Q_DECL_EXPORT BarChartPlot* pos_charts_bar_chart(
    QWidget* parent, QColor total, QColor unpaid)
{
    return new ChartsBarChart(parent, total, unpaid);
}
