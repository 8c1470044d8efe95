#include "utils/widgets/barcode_keyboard_listener.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>

#include "core/widgets/input_owner.h"

namespace {

bool isTextInput(const QObject* object)
{
    return object->isWidgetType() && takesTypedText(static_cast<const QWidget*>(object));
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
    QObject* owner, std::function<void(const QString&)> onScan)
    : QObject(owner), m_onScan(std::move(onScan))
{
    Listeners::instance().add(this);
}

BarcodeKeyboardListener::~BarcodeKeyboardListener()
{
    Listeners::instance().remove(this);
}

const QWidget* BarcodeKeyboardListener::area() const
{
    // The part of the screen this listener reads scans for: the nearest widget of its owner.
    const QObject* owner = parent();
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    return static_cast<const QWidget*>(owner);
}

bool BarcodeKeyboardListener::listensTo(const QObject* receiver) const
{
    const QWidget* area = this->area();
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
    const QWidget* area = this->area();
    const QWidget* focus = QApplication::focusWidget();
    return area && focus && receiver == focus && area->isAncestorOf(focus) && !isTextInput(focus);
}

bool BarcodeKeyboardListener::take(const QObject* receiver, const QKeyEvent& event)
{
    const ScanReader::Key kind = ScanReader::kindOf(event.key(), event.text());
    const bool press = event.type() == QEvent::KeyPress;
    if (listensTo(receiver)) {
        // Every key aimed at the screen is the listener's; what it reads is the rule's.
        if (press && kind == ScanReader::Key::end)
            handOn(InputOwner::instance().lastEnded());
        return true;
    }
    if (!controlHasTheKeys(receiver))
        return false;
    // A control of the area holds the keyboard (a button, a list the cashier clicked): a
    // code's characters are still read, and its end key ends the code; the control keeps
    // Space, Tab, the arrows, Escape and an end key that ends no code.
    const bool character = kind == ScanReader::Key::character && !event.text().at(0).isSpace();
    if (!press)
        return character || (kind == ScanReader::Key::end && m_tookEnter);
    if (character)
        return true;
    const ScanReader::Ended& ended = InputOwner::instance().lastEnded();
    // An end key that ends a broken scan presses nothing either.
    m_tookEnter = kind == ScanReader::Key::end && (!ended.typed.isEmpty() || ended.broken);
    if (m_tookEnter)
        handOn(ended);
    return m_tookEnter;
}

void BarcodeKeyboardListener::handOn(const ScanReader::Ended& ended)
{
    // A scan is the run at a scanner's pace; keys typed at any pace since the last gap are
    // the screen's all the same (a code typed by hand on the keyboard, a short code).
    if (m_onScan)
        m_onScan(ended.scan ? ended.code : ended.typed);
}

bool BarcodeKeyboardListener::showsIn(const QWidget* window) const
{
    const QWidget* area = this->area();
    return area && area->isVisible() && area->window() == window;
}

void BarcodeKeyboardListener::takeCode(const QString& code)
{
    if (m_onScan)
        m_onScan(code);
}
