#include "app/scroll_viewport_backgrounds.h"

#include <QAbstractScrollArea>
#include <QEvent>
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

bool ScrollViewportBackgrounds::eventFilter(QObject* watched, QEvent* event)
{
    // A scroll area is polished before it is shown, and a new style sheet polishes every
    // widget again before it tells them of the change: both come before the next paint.
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::StyleChange)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && isViewport(widget) && styleSheetMarked(widget))
        widget->setAttribute(Qt::WA_StyledBackground, false);
    return false;
}
