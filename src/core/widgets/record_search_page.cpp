/*
 * Builds a search overlay with a bar (back, query field, clear), a busy indicator and a results
 * table bound to the caller's model. Each change of the query calls the injected search coroutine,
 * either at once or after the settle timer; Enter searches at once. run counts the searches in
 * flight, so the spinner hides only when the last one ends. openOver parents the page to the list,
 * follows the list's resizes through eventFilter and deletes the page once closed is emitted.
 */
#include "core/widgets/record_search_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async/detach.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/record_list.h"
#include "core/widgets/svg_icons.h"

RecordSearchPage::RecordSearchPage(RecordModelBase* model, Search search, QWidget* parent)
    : QWidget(parent), m_search(std::move(search)), m_settle(new QTimer(this)),
      m_back(new QToolButton), m_query(new QLineEdit), m_clear(new QToolButton),
      m_busy(new BusyIndicator), m_results(new RecordTableView)
{
    setObjectName(QStringLiteral("recordSearchPage"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);

    m_back->setObjectName(QStringLiteral("searchBack"));
    m_back->setAutoRaise(true);
    m_back->setText(QString(QChar(0x2190)));
    connect(m_back, &QToolButton::clicked, this, &RecordSearchPage::closed);

    m_query->setObjectName(QStringLiteral("searchQuery"));
    m_query->setFrame(false);
    m_settle->setSingleShot(true);
    m_settle->setInterval(0);
    // The timer reads the field when it fires, so the search always uses the latest text rather
    // than the text at the change that started it.
    connect(m_settle, &QTimer::timeout, this, [this] { detach(run(m_query->text())); });
    connect(m_query, &QLineEdit::textChanged, this, [this](const QString& text) {
        // At interval 0 each change searches directly. Otherwise each change restarts the timer,
        // so only a pause of the whole interval starts a search.
        if (m_settle->interval() > 0)
            m_settle->start();
        else
            detach(run(text));
    });
    connect(m_query, &QLineEdit::returnPressed, this, [this] {
        // Stopping the pending timer keeps Enter from searching the same text twice.
        m_settle->stop();
        detach(run(m_query->text()));
    });

    m_clear->setObjectName(QStringLiteral("searchClear"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(AppIcons::icon(QStringLiteral("close")));
    // Clearing a non-empty query emits textChanged, which then searches with an empty string.
    connect(m_clear, &QToolButton::clicked, m_query, &QLineEdit::clear);

    auto* bar = new QWidget;
    bar->setProperty("appBar", true);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    barLayout->addWidget(m_back);
    barLayout->addWidget(m_query, 1);
    barLayout->addWidget(m_clear);

    m_busy->setObjectName(QStringLiteral("searchBusy"));
    m_busy->setFixedSize(32, 32);
    m_busy->hide();

    m_results->setObjectName(QStringLiteral("searchResults"));
    m_results->setModel(model);
    m_results->setNarrow(true);
    connect(m_results, &RecordTableView::rowActivated, this, &RecordSearchPage::rowChosen);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_busy, 0, Qt::AlignHCenter);
    layout->addWidget(m_results, 1);
    retranslate();
}

RecordSearchPage* RecordSearchPage::openOver(QWidget* list, RecordModelBase* model, Search search)
{
    // As a child of the list it is drawn over the list and deleted with it.
    auto* page = new RecordSearchPage(model, std::move(search), list);
    page->setGeometry(list->rect());
    // Without this filter the page would keep its first size when the list is resized.
    list->installEventFilter(page);
    connect(page, &RecordSearchPage::closed, page, &QObject::deleteLater);
    page->show();
    page->raise();
    page->m_query->setFocus();
    return page;
}

bool RecordSearchPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == parentWidget())
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void RecordSearchPage::setSettleTime(int msecs)
{
    m_settle->setInterval(msecs);
}

void RecordSearchPage::retranslate()
{
    m_back->setToolTip(translate("back"));
    m_query->setPlaceholderText(translate("search"));
    m_clear->setToolTip(translate("clear"));
}

void RecordSearchPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

QCoro::Task<void> RecordSearchPage::run(QString query)
{
    // closed leads to deleteLater, so the page can be destroyed while the search is awaited. The
    // guard keeps the code after the await from touching its members.
    QPointer self(this);
    // Overlapping searches share one spinner. Two quick queries raise the count to 2; the first to
    // finish lowers it to 1 and the spinner stays, and the second hides it at 0.
    ++m_running;
    m_busy->show();
    m_busy->setRunning(true);
    try {
        QCoro::Task<void> searching = m_search(std::move(query));
        co_await std::move(searching);
    } catch (...) {
        // The list's store reports its own failures; the page only stops its spinner.
    }
    // If the page is gone, the counter and spinner no longer exist and are left alone.
    if (!self)
        co_return;
    if (--m_running == 0) {
        m_busy->setRunning(false);
        m_busy->hide();
    }
}
