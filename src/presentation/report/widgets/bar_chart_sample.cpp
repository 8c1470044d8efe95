/*
 * Builds the sale report's chart by asking the optional "charts" module for its
 * "pos_charts_bar_chart" entry and placing the plot it returns in a vertical layout with no
 * margins. When the entry is missing, a centred, word-wrapped label takes the plot's place. Every
 * other method passes the call on to the plot when there is one, and otherwise does nothing or
 * returns null or an empty string, so callers can use the widget in both cases.
 */
#include "presentation/report/widgets/bar_chart_sample.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/i18n/app_localizations.h"
#include "core/modules/optional_module.h"
#include "core/widgets/plain_label.h"

BarChartSample::BarChartSample(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("saleChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (auto* entry
        = optional_module::function<BarChartPlotEntry>("charts", "pos_charts_bar_chart"))
        m_plot = entry(this, totalColor, unpaidColor);
    // A found entry that returns null is handled like a missing module, and the label is shown.
    if (m_plot) {
        layout->addWidget(m_plot->widget());
        return;
    }
    m_missing = plainLabel(QString(), this, Qt::AlignCenter);
    m_missing->setObjectName(QStringLiteral("saleChartMissing"));
    m_missing->setWordWrap(true);
    m_missing->setText(translate("feature_not_installed"));
    layout->addWidget(m_missing);
}

void BarChartSample::setRows(
    const std::vector<std::shared_ptr<ReportByDate>>& rows, std::shared_ptr<Currency> currency)
{
    if (m_plot)
        m_plot->setRows(rows, std::move(currency));
}

QBarSeries* BarChartSample::series() const
{
    return m_plot ? m_plot->series() : nullptr;
}

QChart* BarChartSample::chart() const
{
    return m_plot ? m_plot->chart() : nullptr;
}

QString BarChartSample::toolTipText(int set, int index) const
{
    return m_plot ? m_plot->toolTipText(set, index) : QString();
}

QString BarChartSample::shownToolTip() const
{
    return m_plot ? m_plot->shownToolTip() : QString();
}

void BarChartSample::changeEvent(QEvent* event)
{
    // Only the fallback label holds translated text here, so a language change rewrites just that
    // label.
    if (event->type() == QEvent::LanguageChange && m_missing)
        m_missing->setText(translate("feature_not_installed"));
    QWidget::changeEvent(event);
}
