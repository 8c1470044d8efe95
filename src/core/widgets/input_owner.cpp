#include "core/widgets/input_owner.h"

#include <memory>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#ifdef POS_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// Keys further apart than this never belong to one scan.
constexpr qint64 scanGapMsecs = 200;

bool isKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease
        || type == QEvent::ShortcutOverride;
}

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
        || type == QEvent::TouchBegin;
}

bool isPointer(QEvent::Type type)
{
    return isPress(type) || type == QEvent::MouseButtonRelease || type == QEvent::Wheel;
}

bool isEnter(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

bool within(const QWidget* widget, const QWidget* dialog)
{
    for (const QWidget* inner = widget; inner; inner = inner->parentWidget())
        if (inner == dialog)
            return true;
    return false;
}

// The windows a dialog lies over: the window it was opened from and the windows under that.
bool behind(const QWidget* widget, const QWidget* dialog)
{
    const QWidget* window = widget->window();
    for (const QWidget* under = dialog->parentWidget(); under; under = under->parentWidget()) {
        under = under->window();
        if (under == window)
            return true;
    }
    return false;
}

// The text field a key typed into `widget` lands in, if any.
QLineEdit* fieldOf(QWidget* widget)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit;
    if (qobject_cast<QAbstractSpinBox*>(widget))
        return widget->findChild<QLineEdit*>();
    return nullptr;
}

} // namespace

InputOwner::InputOwner() : m_clock(&Clock::system())
{ }

InputOwner& InputOwner::instance()
{
    static auto* owner = new InputOwner;
    owner->installOnce();
    return *owner;
}

void InputOwner::installOnce()
{
    if (m_installed || !qApp)
        return;
    m_installed = true;
    qApp->installEventFilter(this);
}

void InputOwner::setMessages(Messages messages)
{
    m_messages = std::move(messages);
}

void InputOwner::setScanner(Scanner scanner)
{
    m_scanner = std::move(scanner);
}

void InputOwner::openDialog(QWidget* dialog, DialogRules rules)
{
    closeDialog(dialog);
    m_dialogs.push_back({dialog, std::move(rules), {}});
    m_burst = {};
    emit dialogOpened(dialog);
}

void InputOwner::closeDialog(QWidget* dialog)
{
    for (auto it = m_dialogs.begin(); it != m_dialogs.end(); ++it) {
        if (it->dialog != dialog)
            continue;
        emit dialogClosing(dialog);
        const QStringList held = it->held;
        QWidget* host = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        m_dialogs.erase(it);
        m_burst = {};
        if (!m_dialogs.empty() && m_dialogs.back().dialog)
            m_dialogs.back().held += held;
        else
            handOn(host, held);
        return;
    }
}

QWidget* InputOwner::openDialog() const
{
    for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it)
        if (it->dialog && it->dialog->isVisible())
            return it->dialog;
    return nullptr;
}

QWidget* InputOwner::widgetAt(const QPoint& global) const
{
    if (QWidget* dialog = openDialog()) {
        const QPoint local = dialog->mapFromGlobal(global);
        if (dialog->rect().contains(local)) {
            QWidget* child = dialog->childAt(local);
            return child ? child : dialog;
        }
    }
    return QApplication::widgetAt(global);
}

void InputOwner::handOn(QWidget* window, const QStringList& codes)
{
    if (codes.isEmpty() || !window || !m_scanner.scanned)
        return;
    // Once the dialog has gone: what the scan opens takes the keyboard from the window under it.
    QPointer<QWidget> target(window);
    QTimer::singleShot(0, this, [this, target, codes] {
        for (const QString& code : codes)
            if (target && m_scanner.scanned)
                m_scanner.scanned(target, code);
    });
}

bool InputOwner::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!isKey(type) && !isPointer(type)) {
        tellMessages(widget, event);
        return false;
    }
    if (type == QEvent::MouseButtonRelease && m_swallowRelease) {
        m_swallowRelease = false;
        return true;
    }
    // 1. A message lies over everything: a press on it is its own.
    if (isPointer(type) && m_messages.owns && m_messages.owns(widget))
        return false;
    // 2. The open dialog.
    while (!m_dialogs.empty() && !m_dialogs.back().dialog)
        m_dialogs.pop_back();
    OpenDialog* open = m_dialogs.empty() ? nullptr : &m_dialogs.back();
    if (open && open->dialog->isVisible() && dialogStage(*open, widget, event))
        return true;
    if (!isKey(type))
        return false;
    // 3. The scanner. 4. A scan into the dialog.
    if (scannerStage(widget, event))
        return true;
    return open && open->dialog->isVisible() && within(widget, open->dialog)
        && burstStage(*open, widget, event);
}

void InputOwner::tellMessages(QWidget* widget, QEvent* event) const
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (widget->isWindow() && m_messages.windowChanged
            && !(m_messages.owns && m_messages.owns(widget)))
            m_messages.windowChanged(widget);
        break;
    default:
        break;
    }
}

bool InputOwner::dialogStage(OpenDialog& open, QWidget* widget, QEvent* event)
{
    QWidget* dialog = open.dialog;
    if (!behind(widget, dialog))
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // No shortcut of a window behind fires; the key itself goes to the dialog.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        dialog->activateWindow();
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QCoreApplication::sendEvent(target, event);
        return true;
    }
    default:
        break;
    }
    if (isPress(event->type())) {
        m_swallowRelease = event->type() != QEvent::TouchBegin;
        if (open.rules.pressedOutside) {
            open.rules.pressedOutside();
        } else {
            // The press goes nowhere, and the keyboard stays with the dialog.
            dialog->raise();
            dialog->activateWindow();
        }
    }
    return true;
}

bool InputOwner::scannerStage(QWidget* widget, QEvent* event) const
{
    if (event->type() == QEvent::ShortcutOverride || !m_scanner.take)
        return false;
    return m_scanner.take(widget, static_cast<const QKeyEvent&>(*event));
}

bool InputOwner::burstStage(OpenDialog& open, QWidget* widget, QEvent* event)
{
    if (open.rules.scans == ScanRule::typed || event->type() == QEvent::ShortcutOverride)
        return false;
    // A key the focused control leaves is offered to its parents, through this filter again:
    // it is counted where it was first delivered.
    QWidget* first = open.dialog->focusWidget() ? open.dialog->focusWidget() : open.dialog.data();
    if (widget != first)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (event->type() == QEvent::KeyRelease) {
        if (!isEnter(key) || !m_swallowEnterRelease)
            return false;
        m_swallowEnterRelease = false;
        return true;
    }
    const qint64 now = m_clock->msecsSinceStart();
    if (isEnter(key)) {
        const bool scan = m_burst.target == widget && now - m_burst.lastAt <= scanGapMsecs
            && burstIsAScan() && now - m_burst.firstAt <= m_burst.keys.size() * scanPaceMsecs;
        const Burst burst = std::exchange(m_burst, Burst {});
        if (!scan)
            return false;
        // A scan is never an answer: its keys leave the field and its Enter presses nothing.
        if (QLineEdit* field = fieldOf(burst.target); field && burst.textBefore) {
            field->setText(*burst.textBefore);
            field->selectAll();
        }
        m_swallowEnterRelease = true;
        takeScan(open, burst.keys);
        return true;
    }
    const QString text = key.text();
    if (text.size() != 1 || !text.at(0).isPrint()) {
        if (key.key() != Qt::Key_Shift)
            m_burst = {};
        return false;
    }
    if (m_burst.target != widget || m_burst.keys.isEmpty() || now - m_burst.lastAt > scanGapMsecs) {
        QLineEdit* field = fieldOf(widget);
        m_burst = {widget, field ? std::optional(field->text()) : std::nullopt, {}, now, now};
    }
    m_burst.keys += text;
    m_burst.lastAt = now;
    return false;
}

bool InputOwner::burstIsAScan() const
{
    return m_burst.keys.size() >= scanMinimumLength;
}

void InputOwner::takeScan(OpenDialog& open, const QString& code)
{
    if (open.rules.scans == ScanRule::heldUntilClosed || !open.rules.cancel) {
        open.held.append(code);
        return;
    }
    QWidget* dialog = open.dialog;
    QWidget* host = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    open.held.clear();
    open.rules.cancel();
    handOn(host, {code});
}

// On X the owner of the compositing manager's selection tells; without a compositor a dialog
// is as big as its card and paints no shadow.
bool InputOwner::windowsComposite()
{
    static const bool composite = [] {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return true;
#ifdef POS_HAVE_XCB
        const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return false;
        const QByteArray name = "_NET_WM_CM_S0";
        const xcb_intern_atom_cookie_t atomAsked
            = xcb_intern_atom(connection, 0, quint16(name.size()), name.constData());
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection, atomAsked, nullptr), &std::free);
        if (!atom)
            return false;
        const xcb_get_selection_owner_cookie_t ownerAsked
            = xcb_get_selection_owner(connection, atom->atom);
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(connection, ownerAsked, nullptr), &std::free);
        return owner && owner->owner != XCB_NONE;
#else
        return false;
#endif
    }();
    return composite;
}

void handBackTheKeyboard(QWidget* under)
{
    const QWidget* open = InputOwner::instance().openDialog();
    if (under && under->isVisible() && (!open || open == under))
        under->activateWindow();
}
