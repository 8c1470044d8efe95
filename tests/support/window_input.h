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

// The clock the program reads the pace of keys on while a test types: it follows the system's
// clock, and stands still while a scan or a person's typing is delivered, moving only as far as
// the test says between keys. A scan then has a scanner's pace however slowly a busy machine
// delivers its keys, and a person's keys are a person's however fast.
class InputClock final : public Clock {
public:
    static InputClock& installed()
    {
        static InputClock clock;
        InputOwner::instance().setClock(clock);
        return clock;
    }

    qint64 msecsSinceStart() const override
    {
        return m_held ? *m_held : Clock::system().msecsSinceStart() + m_offset;
    }
    QDateTime currentDateTime() const override { return Clock::system().currentDateTime(); }

    // Stands still from now, after a pause of `pause` before the first key.
    void hold(qint64 pause) { m_held = msecsSinceStart() + pause; }
    void advance(qint64 msecs) { *m_held += msecs; }
    // Follows the system's clock again from where it stood, never going back.
    void release()
    {
        m_offset = *m_held - Clock::system().msecsSinceStart();
        m_held.reset();
    }

private:
    std::optional<qint64> m_held;
    qint64 m_offset = 0;
};

// A keyboard-wedge scanner's keys: the code's characters a few milliseconds apart, then Enter,
// each handed to `send` (which delivers a char or a Qt::Key).
template <class Send> void atScannerPace(const QString& code, Send send)
{
    InputClock& clock = InputClock::installed();
    clock.hold(1000);
    for (const QChar c : code) {
        clock.advance(8);
        send(c.toLatin1());
    }
    clock.advance(8);
    send(Qt::Key_Return);
    clock.release();
}

// The keys a scanner may end a code with. X11's Linefeed key has no Qt key of its own: it
// arrives as the line feed character.
enum class ScanEnd { returnKey, keypadEnter, linefeed };

inline void endKeyThrough(QWindow* window, ScanEnd end)
{
    switch (end) {
    case ScanEnd::returnKey:
        QTest::keyClick(window, Qt::Key_Return);
        break;
    case ScanEnd::keypadEnter:
        QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case ScanEnd::linefeed:
        qt_handleKeyEvent(window, QEvent::KeyPress, '\n', {}, QStringLiteral("\n"));
        qt_handleKeyEvent(window, QEvent::KeyRelease, '\n', {}, QStringLiteral("\n"));
        break;
    }
}

// A pause a scanner makes within a code (a wireless one does): `msecs` before the character at
// `before` (at the code's length: before its end key).
struct ScanPause {
    int before = -1;
    qint64 msecs = 0;
};

// A scan, to the window that has the focus, ended by `end`, with a pause where one is given.
inline void scanThrough(const QString& code, ScanEnd end = ScanEnd::returnKey, ScanPause pause = {})
{
    QWindow* window = keyboardWindow();
    if (!window)
        return;
    InputClock& clock = InputClock::installed();
    clock.hold(1000);
    for (int i = 0; i < code.size(); ++i) {
        clock.advance(i == pause.before ? pause.msecs : 8);
        QTest::keyClick(window, code.at(i).toLatin1());
    }
    clock.advance(code.size() == pause.before ? pause.msecs : 8);
    endKeyThrough(window, end);
    clock.release();
}

// Keys typed at once are held back from a dialog's fields while they may be a scan: the moment
// they have reached the fields.
inline void keysArrived()
{
    EXPECT_TRUE(waitUntil([] { return !InputOwner::instance().holdsKeys(); }));
}

// A person typing `keys` (and then Enter where asked) into `window`: each key well after the
// one before, as the program measures time. Keys typed at once ending with Enter are a
// scanner's, which a dialog never takes as typed.
inline void typeAsAPerson(QWindow* window, const QString& keys, bool thenEnter = false)
{
    InputClock& clock = InputClock::installed();
    clock.hold(1000);
    for (const QChar key : keys) {
        clock.advance(150);
        QTest::keyClick(window, key.toLatin1());
    }
    if (thenEnter) {
        clock.advance(150);
        QTest::keyClick(window, Qt::Key_Return);
    }
    clock.release();
    keysArrived();
}

} // namespace test
