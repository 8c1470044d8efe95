#include "core/widgets/list_parts.h"

#include <QLabel>
#include <QToolButton>

#include "core/widgets/content_wrapper.h"
#include "core/widgets/record_list.h"
#include "core/widgets/svg_icons.h"
#include "utils/app_localizations.h"
#include "utils/helpers.h"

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
    return title + QStringLiteral(" (") + number + (twice ? u'/' + number : QString()) + u')';
}

} // namespace ListParts

RecordListBody::RecordListBody(RecordTableView* view, QWidget* parent)
    : QStackedWidget(parent), m_empty(new QLabel(this)), m_list(new ContentWrapper(view, {}, false))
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
    setCurrentWidget(empty ? static_cast<QWidget*>(m_empty) : m_list);
}

bool RecordListBody::showsEmpty() const
{
    return currentWidget() == m_empty;
}

void RecordListBody::retranslate()
{
    m_empty->setText(translate("no_record_found"));
}
