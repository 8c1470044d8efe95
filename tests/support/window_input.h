#pragma once

// Input as a person gives it: through the window system, to a window, so that modality,
// focus and stacking apply as they do for real presses and keys. An event sent straight to a
// widget skips all three and may pass where a person's press fails.

#include <algorithm>
#include <optional>

#include <QGuiApplication>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "core/time/clock.h"
#include "core/widgets/input_owner.h"
#include "support/await.h"

#include <gtest/gtest.h>

namespace test {

// A left click at `at` in `widget` (its centre by default), delivered to the window showing it.
inline void clickThrough(QWidget* widget, std::optional<QPoint> at = std::nullopt)
{
    // A person presses what is drawn: wait until the widget is shown at its place in the
    // window (a screen just opened may still be laid out), then press there.
    QWidget* window = widget->window();
    QPoint point;
    QWidget* there = nullptr;
    const bool shown = waitUntil([&] {
        point = widget->mapTo(window, at.value_or(widget->rect().center()));
        there = window->childAt(point);
        return there == widget || widget->isAncestorOf(there);
    });
    EXPECT_TRUE(shown) << "the press lands on "
                       << (there ? there->objectName().toStdString() : "nothing") << ", not on "
                       << widget->objectName().toStdString();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
}

// The window the keyboard types into now, once the window system has told which one it is.
inline QWindow* keyboardWindow()
{
    waitUntil([] { return QGuiApplication::focusWindow() != nullptr; });
    QWindow* window = QGuiApplication::focusWindow();
    EXPECT_NE(window, nullptr) << "no window has the keyboard";
    return window;
}

// A key on the keyboard: it goes to the window that has the focus, and there to its focused
// widget.
inline void keyThrough(Qt::Key key)
{
    if (QWindow* window = keyboardWindow())
        QTest::keyClick(window, key);
}

// A keyboard-wedge scanner: the code's keys, then Enter, all to the window that has the focus.
inline void scanThrough(const QString& code)
{
    QWindow* window = keyboardWindow();
    if (!window)
        return;
    for (const QChar c : code)
        QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Return);
}

// A person typing `keys` (and then Enter where asked) into `window`: each key well after the
// one before, as the program measures time. Keys typed at once ending with Enter are a
// scanner's, which a dialog never takes as typed.
inline void typeAsAPerson(QWindow* window, const QString& keys, bool thenEnter = false)
{
    // One clock for every call, always ahead of the program's own and of its last reading.
    static ManualClock clock;
    clock.advance(
        std::max<qint64>(0, Clock::system().msecsSinceStart() - clock.msecsSinceStart()) + 1000);
    InputOwner::instance().setClock(clock);
    for (const QChar key : keys) {
        clock.advance(150);
        QTest::keyClick(window, key.toLatin1());
    }
    if (thenEnter) {
        clock.advance(150);
        QTest::keyClick(window, Qt::Key_Return);
    }
    InputOwner::instance().setClock(Clock::system());
}

} // namespace test
