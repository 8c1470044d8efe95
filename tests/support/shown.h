#pragma once

// What a person sees of a widget: the part of it that its scroll areas, dialog and window let
// through, and whether its text or printout has the height its width asks for.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace test {

// All of `widget` is seen without scrolling: nothing of it lies outside the widgets around it
// (a scroll area's view, a dialog's body), and a text that wraps or a receipt is as tall as
// its width needs.
inline ::testing::AssertionResult whollyShown(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return ::testing::AssertionFailure() << "not shown";
    const std::string name = widget->objectName().toStdString();
    // The part of it inside each widget around it, up to its window.
    const QWidget* window = widget->window();
    QRect seen(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget* around = widget->parentWidget(); around; around = around->parentWidget()) {
        seen &= QRect(around->mapTo(window, QPoint()), around->size());
        if (around == window)
            break;
    }
    if (seen.size() != widget->size())
        return ::testing::AssertionFailure()
            << name << ": " << seen.width() << " x " << seen.height() << " of " << widget->width()
            << " x " << widget->height() << " seen";
    if (widget->hasHeightForWidth() && widget->height() < widget->heightForWidth(widget->width()))
        return ::testing::AssertionFailure()
            << name << " is " << widget->height() << " px high where its width needs "
            << widget->heightForWidth(widget->width());
    return ::testing::AssertionSuccess();
}

} // namespace test
