/*
 * Builds the frame that the paged report screens share and keeps it in step with the report store.
 * The constructor lays out the summary line, then a column of totals, rows and a footer holding
 * "load_more" and a busy indicator, and wires the store's loading signal to afterRows. Each
 * refresh goes through the subclass's showRows, which ends in placeRows and so in afterRows, where
 * every part's visibility is worked out again from heldRows, hasNextPage and the store's loading
 * flag. start(), a language change and "load_more" skip their load while a request is pending.
 * Filter changes are written straight into the store's query.
 */
#include "presentation/report/report_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/di/service_locator.h"
#include "core/i18n/app_localizations.h"
#include "core/time/clock.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/content_wrapper.h"
#include "core/widgets/list_parts.h"
#include "core/widgets/plain_label.h"
#include "core/widgets/routes.h"
#include "domain/params/report_params.h"
#include "presentation/context/current_context.h"
#include "presentation/order/store/orders_store.h"
#include "presentation/report/store/report_store.h"

ReportListScreen::ReportListScreen(Setup setup, RecordModelBase* model, QWidget* parent)
    : Screen(parent), m_reports(locator.get<ReportStore>()),
      m_context(locator.get<CurrentContext>()), m_clock(locator.get<Clock>()), m_setup(setup),
      m_model(model), m_refreshButton(new QToolButton(this)), m_filterButton(new QToolButton(this)),
      m_summary(plainLabel(QString(), this, Qt::AlignCenter)), m_totalsBox(new QWidget(this)),
      m_loadMore(new QPushButton(this)), m_busy(new BusyIndicator(this))
{
    setObjectName(QString::fromLatin1(setup.objectName));
    showBackButton();
    // The screen takes the model as a child, so the model is destroyed with the screen.
    m_model->setParent(this);

    addReportBarButtons(appBar(), m_refreshButton, m_filterButton);

    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    m_summary->hide();
    m_totalsBox->setObjectName(QStringLiteral("totalsBox"));
    auto* totalsLayout = new QVBoxLayout(m_totalsBox);
    totalsLayout->setContentsMargins(16, 12, 16, 12);
    // m_list is set here, before the connect to its rowActivated signal below.
    m_list = makeReportRowView(m_model, QStringLiteral("reportRows"), this);
    m_loadMore->setObjectName(QStringLiteral("loadMoreButton"));
    m_loadMore->setProperty("variant", QStringLiteral("accent"));
    m_busy->setObjectName(QStringLiteral("loadingIndicator"));
    m_busy->setFixedSize(32, 32);
    m_busy->hide();

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_totalsBox);
    column->addWidget(m_list, 1);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(10, 10, 10, 10);
    footer->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    footer->addWidget(m_busy, 0, Qt::AlignHCenter);
    column->addLayout(footer);
    // Without rows the list steps aside: the indicator stands under the totals, not at the foot.
    column->addStretch(0);
    // The summary stays above an empty report too.
    m_summary->setContentsMargins(8, 8, 8, 8);
    body()->addWidget(m_summary);
    // The content column is wrapped and placed in m_body with no frame, and m_body sits under the
    // summary with stretch 1.
    m_body = new RecordListBody(new ContentWrapper(content), this, RecordListBody::Frame::none);
    m_body->emptyText()->setObjectName(QStringLiteral("noRecordLabel"));
    body()->addWidget(m_body, 1);

    watchErrors(m_reports.errorStore());
    connect(&m_reports, &ReportStore::loadingChanged, this, &ReportListScreen::afterRows);
    // The row views format amounts with the primary currency when they are built, so a currency
    // change places the rows again.
    connect(&m_context, &CurrentContext::primaryCurrencyChanged, this, [this] { showRows(); });
    // Refresh restarts from page 1 and, unlike "load_more", does not check whether a request is
    // pending.
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { load(1); });
    connect(m_filterButton, &QToolButton::clicked, this, [this] { detach(openFilter()); });
    connect(m_list, &RecordTableView::rowActivated, this, [this](int row) { rowActivated(row); });
    connect(m_loadMore, &QPushButton::clicked, this, [this] {
        // One page at a time: a second press while a page loads asks for nothing.
        if (!m_reports.loading())
            load(currentPage() + 1);
    });
}

void ReportListScreen::start()
{
    showRows();
    // The texts are set here and not in the constructor; retranslate also ends by placing the
    // rows.
    retranslate();
    if (!m_reports.loading())
        load(std::nullopt);
}

void ReportListScreen::afterRows()
{
    // The empty text waits until loading is over, so a pending first request shows the indicator,
    // not "no_record_found".
    m_body->showEmpty(heldRows() == 0 && !m_reports.loading());
    // While a request is pending the list ends with the indicator instead of "load_more".
    m_list->setVisible(heldRows() > 0);
    m_busy->setVisible(m_reports.loading());
    m_busy->setRunning(m_reports.loading());
    m_loadMore->setVisible(hasNextPage() && !m_reports.loading());

    // The totals block follows the answer.
    QLayout* box = m_totalsBox->layout();
    // takeAt(0) returns null once the layout is empty. Each item's widget is deleted along with
    // the item, so the previous TotalWidget goes before a new one is added.
    while (QLayoutItem* item = box->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<TotalWidget::Entry> entries = totals();
    // With no totals the box is hidden and stays empty.
    m_totalsBox->setVisible(!entries.empty());
    if (!entries.empty())
        box->addWidget(new TotalWidget(entries, m_totalsBox));
    const QString line = summary();
    m_summary->setVisible(!line.isEmpty());
    m_summary->setText(line);
}

void ReportListScreen::retranslate()
{
    appBar()->setTitle(translate(m_setup.titleKey));
    m_refreshButton->setToolTip(translate("refresh"));
    m_filterButton->setToolTip(translate("filter"));
    m_body->retranslate();
    m_loadMore->setText(translate("load_more"));
    // The rows are placed again so that their texts come from the new language.
    showRows();
}

void ReportListScreen::changeEvent(QEvent* event)
{
    Screen::changeEvent(event);
    // Screen::changeEvent runs first. Only screens whose setup sets reloadsOnLanguageChange ask
    // again, and only when no request is pending.
    if (event->type() == QEvent::LanguageChange && m_setup.reloadsOnLanguageChange
        && !m_reports.loading())
        load(std::nullopt);
}

void ReportListScreen::openOrders(GetOrdersParams params)
{
    // The params are stored in the orders store before navigating, so the order list opens with
    // them as its query.
    locator.get<OrdersStore>().setGetOrdersParams(std::move(params));
    navigate(Routes::orderList);
}

void ReportListScreen::writeFilter(ReportFilterField field)
{
    // query() returns a reference into the store, so each write lands there without setQuery. Only
    // the field named by the dialog is copied from m_filter.
    ReportQuery& held = query();
    switch (field) {
    case ReportFilterField::search:
        held.search = m_filter.search;
        break;
    case ReportFilterField::startDate:
        held.startDate = m_filter.startDate;
        break;
    case ReportFilterField::endDate:
        held.endDate = m_filter.endDate;
        break;
    case ReportFilterField::unpaid:
        // Only the report per customer has the choice, and only it sends it.
        held.unpaid = m_filter.unpaid;
        break;
    }
}

QCoro::Task<void> ReportListScreen::openFilter()
{
    // The screen may be destroyed while the dialog is awaited.
    QPointer self(this);
    QPointer<ReportFilterDialog> dialog
        = new ReportFilterDialog(m_setup.member, m_filter, m_clock, this);
    // The screen is the context of each connection, so the lambdas are dropped if the screen goes
    // first.
    connect(dialog, &ReportFilterDialog::changed, this,
        [this](ReportFilterField field) { writeFilter(field); });
    connect(dialog, &ReportFilterDialog::searchRequested, this, [this] { load(1); });
    connect(dialog, &ReportFilterDialog::presetChosen, this, [this] {
        // Where the dialog has no reset, a preset searches at once.
        if (!m_setup.member.resetButton)
            load(1);
    });
    connect(dialog, &ReportFilterDialog::resetRequested, this, [this] {
        // Reset clears the screen's filter, replaces the store's query with an empty one on page
        // 1, and loads without a page number.
        m_filter.startDate.reset();
        m_filter.endDate.reset();
        m_filter.search = QString();
        m_filter.unpaid.reset();
        ReportQuery fresh;
        fresh.page = 1;
        setQuery(fresh);
        load(std::nullopt);
    });
    co_await dialog->ask();
    // After ask() resumes, the dialog is removed through the event loop, and only if the guarded
    // pointer still holds it.
    if (dialog)
        dialog->deleteLater();
    if (!self)
        co_return;
}
