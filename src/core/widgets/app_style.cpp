#include "core/widgets/app_style.h"

#include <QAbstractScrollArea>
#include <QStyleFactory>
#include <QWidget>

namespace {

bool isViewport(const QWidget* widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// The mark the style sheet sets on the viewport of a scroll area it styles, with the
// viewport's own filling taken away.
bool styleSheetMarked(const QWidget* viewport)
{
    return viewport->testAttribute(Qt::WA_StyledBackground) && !viewport->autoFillBackground();
}

} // namespace

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{ }

void AppStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // The style sheet polishes a scroll area before its children, marking the viewport as it
    // goes, and asks this style to polish each widget before it applies its own rules: the
    // viewport's own polish comes after the mark, and before the next paint.
    if (isViewport(widget) && styleSheetMarked(widget))
        widget->setAttribute(Qt::WA_StyledBackground, false);
}
