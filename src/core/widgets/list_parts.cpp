/*
 * Builds the parts list screens share: app-bar icon buttons, counted titles and two bodies.
 * RecordListBody is a two-page stack, the list or the empty text, sized by whichever page shows.
 * PagedListBody lays out the empty text, the table view and a load-more footer in a column.
 * showState stores the loading and next-page flags that both the button and the view's endReached
 * handler read before nextPageWanted is emitted.
 */
#include "core/widgets/list_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/format/numbers.h"
#include "core/i18n/app_localizations.h"
#include "core/widgets/content_wrapper.h"
#include "core/widgets/record_list.h"
#include "core/widgets/svg_icons.h"

namespace ListParts {

QToolButton* appBarButton(const char* name, const char* icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(AppIcons::icon(QString::fromLatin1(icon)));
    button->setIconSize({22, 22});
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString countTitle(const QString& title, qsizetype count, bool twice)
{
    const QString number = helpers::formatNumber(double(count));
    // The number is formatted once and used on both sides of the slash: count 3 gives "Title (3)",
    // or "Title (3/3)" with twice set.
    return title + QStringLiteral(" (") + number + (twice ? u'/' + number : QString()) + u')';
}

QString pageTitle(const QString& title, qint64 shown, qint64 total)
{
    return title + QStringLiteral(" (") + helpers::formatNumber(double(shown)) + u'/'
        + helpers::formatNumber(double(total)) + u')';
}

} // namespace ListParts

// With Frame::card the content goes into a ContentWrapper, which becomes m_list; with Frame::none
// the content itself is the list page.
RecordListBody::RecordListBody(QWidget* content, QWidget* parent, Frame frame)
    : QStackedWidget(parent), m_empty(new QLabel(this)),
      m_list(frame == Frame::card ? new ContentWrapper(content, {}, false) : content)
{
    m_empty->setObjectName(QStringLiteral("noRecordFound"));
    m_empty->setAlignment(Qt::AlignCenter);
    addWidget(m_empty);
    addWidget(m_list);
    setCurrentWidget(m_list);
    retranslate();
}

void RecordListBody::showEmpty(bool empty)
{
    // The cast gives both branches of the conditional the one type QWidget*.
    setCurrentWidget(empty ? static_cast<QWidget*>(m_empty) : m_list);
    // The hints below depend on the shown page, so layouts are told to ask for them again.
    updateGeometry();
}

QSize RecordListBody::sizeHint() const
{
    return currentWidget()->sizeHint();
}

QSize RecordListBody::minimumSizeHint() const
{
    const QWidget* shown = currentWidget();
    // Only the shown page counts, taking the larger of its set minimum and its hint in each
    // dimension.
    return shown->minimumSize().expandedTo(shown->minimumSizeHint());
}

bool RecordListBody::showsEmpty() const
{
    return currentWidget() == m_empty;
}

void RecordListBody::retranslate()
{
    m_empty->setText(translate("no_record_found"));
}

PagedListBody::PagedListBody(RecordTableView* view, const char* loadMoreVariant, QWidget* parent)
    : QWidget(parent), m_view(view), m_empty(new QLabel(this)), m_loadMore(new QPushButton(this))
{
    m_empty->setObjectName(QStringLiteral("noRecordLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_loadMore->setObjectName(QStringLiteral("loadMoreButton"));
    m_loadMore->setProperty("variant", QString::fromLatin1(loadMoreVariant));
    m_loadMore->setCursor(Qt::PointingHandCursor);
    m_loadMore->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_view, 1);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(10, 10, 10, 10);
    footer->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    layout->addLayout(footer);

    connect(m_loadMore, &QPushButton::clicked, this, &PagedListBody::nextPageWanted);
    connect(m_view, &RecordTableView::endReached, this, [this] {
        // The end of the view asks for a page under End always, under ButtonOrNarrowEnd only while
        // the view is narrow, and never under Button; it asks only while a next page exists and
        // none is loading, so repeated end signals during a load ask once.
        const bool atEnd = m_by == NextPageBy::End
            || (m_by == NextPageBy::ButtonOrNarrowEnd && m_view->narrow());
        if (atEnd && m_hasNextPage && !m_loading)
            emit nextPageWanted();
    });
    retranslate();
}

void PagedListBody::showState(bool empty, bool loading, bool hasNextPage)
{
    m_loading = loading;
    m_hasNextPage = hasNextPage;
    m_empty->setVisible(empty);
    m_view->setVisible(!empty);
    // Under End the button never shows: reaching the end is the only way to ask.
    m_loadMore->setVisible(hasNextPage && m_by != NextPageBy::End);
}

void PagedListBody::retranslate()
{
    m_empty->setText(translate("no_record_found"));
    m_loadMore->setText(translate("load_more"));
}
