#include "utils/widgets/barcode_keyboard_listener.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "core/widgets/input_owner.h"

namespace {

bool isTextInput(const QObject* object)
{
    if (qobject_cast<const QLineEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(object))
        return combo->isEditable();
    if (const auto* edit = qobject_cast<const QTextEdit*>(object))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(object))
        return !edit->isReadOnly();
    return false;
}

// Every listener sees every key: the input owner asks them all, in the order they were made.
class Listeners {
public:
    static Listeners& instance()
    {
        static auto* listeners = new Listeners;
        return *listeners;
    }

    void add(BarcodeKeyboardListener* listener)
    {
        if (!m_registered) {
            m_registered = true;
            InputOwner::instance().setScanner({
                .take
                = [this](QObject* receiver, const QKeyEvent& key) { return take(receiver, key); },
                .scanned = [this](QWidget* window, const QString& code) { scanned(window, code); },
            });
        }
        m_listeners.append(listener);
    }

    void remove(BarcodeKeyboardListener* listener) { m_listeners.removeAll(listener); }

private:
    bool take(QObject* watched, const QKeyEvent& key) const
    {
        if (key.type() != QEvent::KeyPress && key.type() != QEvent::KeyRelease)
            return false;
        // A key on its way to a text field stays the field's, even one sent straight to it.
        if (isTextInput(watched))
            return false;
        bool handled = false;
        // A listener may end its screen from its callback; work on a copy.
        for (const auto& listener : copy()) {
            if (listener && listener->take(watched, key))
                handled = true;
        }
        return handled;
    }

    // A code read while a dialog was open, for the listeners shown in the window under it.
    void scanned(QWidget* window, const QString& code) const
    {
        for (const auto& listener : copy()) {
            if (listener && listener->showsIn(window))
                listener->takeCode(code);
        }
    }

    QList<QPointer<BarcodeKeyboardListener>> copy() const
    {
        return {m_listeners.cbegin(), m_listeners.cend()};
    }

    QList<BarcodeKeyboardListener*> m_listeners;
    bool m_registered = false;
};

} // namespace

BarcodeKeyboardListener::BarcodeKeyboardListener(
    QObject* owner, std::function<void(const QString&)> onScan, const Clock* clock)
    : QObject(owner), m_onScan(std::move(onScan)), m_clock(clock)
{
    Listeners::instance().add(this);
}

BarcodeKeyboardListener::~BarcodeKeyboardListener()
{
    Listeners::instance().remove(this);
}

bool BarcodeKeyboardListener::listensTo(const QObject* receiver) const
{
    // The part of the screen this listener reads scans for: the nearest widget of its owner.
    const QObject* owner = parent();
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    const auto* area = static_cast<const QWidget*>(owner);
    const auto* target = qobject_cast<const QWidget*>(receiver);
    if (!area || !target)
        return false;
    // Only keys aimed at the screen as a whole: the area itself or a widget holding it (the
    // screen, the window). A key aimed at a button, a list or a dialog is that control's.
    if (target != area && !target->isAncestorOf(area))
        return false;
    // And only while no focusable control holds the focus: nothing does, or the focus rests on
    // the area or a widget holding it.
    const QWidget* focus = QApplication::focusWidget();
    return !focus || focus == area || focus->isAncestorOf(area);
}

bool BarcodeKeyboardListener::controlHasTheKeys(const QObject* receiver) const
{
    const QObject* owner = parent();
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    const auto* area = static_cast<const QWidget*>(owner);
    const QWidget* focus = QApplication::focusWidget();
    return area && focus && receiver == focus && area->isAncestorOf(focus) && !isTextInput(focus);
}

bool BarcodeKeyboardListener::take(const QObject* receiver, const QKeyEvent& event)
{
    if (listensTo(receiver))
        return keyBoardCallback(event);
    if (!controlHasTheKeys(receiver))
        return false;
    // A control of the area holds the keyboard (a button, a list the cashier clicked): a
    // code's characters are still read, and its Enter ends the code; the control keeps Space,
    // Tab, the arrows, Escape and an Enter that ends no code.
    const QString text = event.text();
    const bool character = text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace();
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if (event.type() == QEvent::KeyRelease)
        return character || (enter && m_tookEnter);
    if (character) {
        onKeyEvent(text);
        return true;
    }
    m_tookEnter = enter && codePending();
    if (!m_tookEnter)
        return false;
    onKeyEvent(QStringLiteral("\n"));
    return true;
}

qint64 BarcodeKeyboardListener::now() const
{
    return (m_clock ? *m_clock : InputOwner::instance().clock()).msecsSinceStart();
}

bool BarcodeKeyboardListener::codePending() const
{
    return !m_scannedChars.isEmpty() && m_lastKeystroke
        && now() - *m_lastKeystroke <= maximumGapMsecs;
}

bool BarcodeKeyboardListener::keyBoardCallback(const QKeyEvent& event)
{
    // A key marked as repeated is read as pressed again: the window system marks so a key
    // pressed at the very moment of its own release, as a scanner's doubled digit may be.
    if (event.type() == QEvent::KeyRelease)
        return true;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onKeyEvent(QStringLiteral("\n"));
        return true;
    case Qt::Key_Shift:
        return true;
    default:
        onKeyEvent(event.text());
        return true;
    }
}

void BarcodeKeyboardListener::onKeyEvent(const QString& text)
{
    checkPendingCharCodesToClear();
    m_lastKeystroke = now();
    if (text == QLatin1String("\n")) {
        const QString code = m_scannedChars.join(QString());
        resetScannedCharCodes();
        if (m_onScan)
            m_onScan(code);
        return;
    }
    m_scannedChars.append(text);
}

bool BarcodeKeyboardListener::showsIn(const QWidget* window) const
{
    const QObject* owner = parent();
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    const auto* area = static_cast<const QWidget*>(owner);
    return area && area->isVisible() && area->window() == window;
}

void BarcodeKeyboardListener::takeCode(const QString& code)
{
    resetScannedCharCodes();
    if (m_onScan)
        m_onScan(code);
}

void BarcodeKeyboardListener::checkPendingCharCodesToClear()
{
    if (m_lastKeystroke && now() - *m_lastKeystroke > maximumGapMsecs)
        resetScannedCharCodes();
}

void BarcodeKeyboardListener::resetScannedCharCodes()
{
    m_scannedChars.clear();
    m_lastKeystroke.reset();
}
