#include "core/widgets/input_owner.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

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

ScanReader::Key kindOf(const QKeyEvent& key)
{
    return ScanReader::kindOf(key.key(), key.text());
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

} // namespace

InputOwner::InputOwner() : m_clock(&Clock::system()), m_holdTimer(new QTimer(this))
{
    m_holdTimer->setSingleShot(true);
    connect(m_holdTimer, &QTimer::timeout, this, &InputOwner::tick);
}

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
    releaseHeld();
    m_dialogs.push_back({dialog, std::move(rules), {}});
    emit dialogOpened(dialog);
}

void InputOwner::closeDialog(QWidget* dialog, bool destroyed)
{
    for (auto it = m_dialogs.begin(); it != m_dialogs.end(); ++it) {
        if (it->dialog != dialog)
            continue;
        // What a person typed just before reaches the dialog's fields before they go.
        KeyHoldBack::Outcome left = m_hold.leave();
        if (destroyed)
            left.typed.clear();
        settle(std::move(left));
        emit dialogClosing(dialog);
        const QStringList held = it->held;
        QWidget* host = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        m_dialogs.erase(it);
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

InputOwner::ScansWait::ScansWait()
{
    ++InputOwner::instance().m_scanWaits;
}

InputOwner::ScansWait::~ScansWait()
{
    InputOwner& owner = InputOwner::instance();
    if (--owner.m_scanWaits > 0)
        return;
    for (auto& [window, codes] : std::exchange(owner.m_waitingScans, {}))
        owner.handOn(window, codes);
}

void InputOwner::handOn(QWidget* window, const QStringList& codes)
{
    if (codes.isEmpty() || !window || !m_scanner.scanned)
        return;
    if (m_scanWaits > 0) {
        m_waitingScans.emplace_back(window, codes);
        return;
    }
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
    if (!watched->isWidgetType()) {
        // A press reaches its window before Qt moves the keyboard for it.
        if (isPress(type))
            m_focusAtPress = QApplication::focusWidget();
        // So does a key from the window system, before its widgets see it.
        if (type == QEvent::KeyPress) {
            m_windowKey = event;
            m_lastRead = {};
        }
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (!isKey(type) && !isPointer(type)) {
        tellMessages(widget, event);
        return false;
    }
    if (m_replaying)
        return false;
    if (isKey(type) && asReturn(widget, event))
        return true;
    // A person's keys arrive before the press that follows them, and no code goes on past it.
    if (isPress(type))
        settle(m_hold.interrupt(m_clock->msecsSinceStart()));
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
    if (isPress(type) && open && open->dialog->isVisible() && within(widget, open->dialog))
        keepTheKeyboardBetweenControls(widget);
    if (!isKey(type))
        return false;
    // Each key is read once, where it is first delivered (the focused control of its window).
    const bool counted = countedHere(widget, event);
    // Keys sent straight to a widget (not from the keyboard) are never held back.
    const bool typed = counted && event == m_windowKey;
    if (counted) {
        read(static_cast<const QKeyEvent&>(*event));
        m_lastRead = {event, widget};
        m_windowKey = nullptr;
    }
    // 3. The scanner. 4. A scan into the dialog.
    if (scannerStage(widget, event)) {
        if (counted && kindOf(static_cast<const QKeyEvent&>(*event)) == ScanReader::Key::character)
            m_hold.taken();
        return true;
    }
    return open && open->dialog->isVisible() && within(widget, open->dialog)
        && holdStage(*open, widget, event, counted, typed);
}

void InputOwner::keepTheKeyboardBetweenControls(QWidget* pressed)
{
    const QPointer<QWidget> before = std::exchange(m_focusAtPress, nullptr);
    QWidget* now = QApplication::focusWidget();
    if (!before || !now || now == before || now == pressed || !before->isVisible()
        || !before->isEnabled() || before->window() != pressed->window())
        return;
    // Qt gives a press's keyboard to the first widget up from the one pressed that takes it:
    // pressed between controls, that is a container, which does nothing with keys.
    const QMetaObject* kind = now->metaObject();
    const bool container = now->isWindow() || qobject_cast<QScrollArea*>(now)
        || kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject;
    if (container)
        before->setFocus(Qt::OtherFocusReason);
}

bool InputOwner::asReturn(QWidget* widget, QEvent* event)
{
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!ScanReader::isLineFeed(key.key(), key.text()))
        return false;
    // Only a scanner types a line feed: the code it ends is ended as by Return, so that every
    // part of the program that takes a scan's Return takes it alike.
    QKeyEvent returnKey(
        event->type(), Qt::Key_Return, key.modifiers(), QStringLiteral("\r"), key.isAutoRepeat());
    // It came from the window system as the key it stands for.
    if (event == m_windowKey)
        m_windowKey = &returnKey;
    QCoreApplication::sendEvent(widget, &returnKey);
    event->setAccepted(returnKey.isAccepted());
    return true;
}

bool InputOwner::countedHere(const QWidget* widget, const QEvent* event) const
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key the widget it was delivered to leaves goes on to that widget's parents.
    return event != m_lastRead.event || !m_lastRead.widget || widget == m_lastRead.widget
        || !widget->isAncestorOf(m_lastRead.widget);
}

void InputOwner::read(const QKeyEvent& key)
{
    settle(m_hold.read(kindOf(key), key.text(), m_clock->msecsSinceStart()));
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

bool InputOwner::holdStage(
    OpenDialog& open, QWidget* widget, QEvent* event, bool counted, bool typed)
{
    if (open.rules.scans == ScanRule::typed || event->type() == QEvent::ShortcutOverride)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const ScanReader::Key kind = kindOf(key);
    if (event->type() == QEvent::KeyRelease) {
        if (kind != ScanReader::Key::end || !m_swallowEnterRelease)
            return false;
        m_swallowEnterRelease = false;
        return true;
    }
    // A key the focused control leaves is offered to its parents, through this filter again:
    // it was decided on where it was first delivered. Keys sent straight to a widget are never
    // held back, and only a scan ends with one.
    if (!counted || (!typed && kind != ScanReader::Key::end))
        return false;
    const KeyHoldBack::Act act
        = m_hold.hold(kind, {widget, key.key(), int(key.modifiers()), key.text()});
    switch (!typed && !lastEnded().scan ? KeyHoldBack::Act::pass : act) {
    case KeyHoldBack::Act::pass:
        return false;
    case KeyHoldBack::Act::hold:
        settle({});
        return true;
    case KeyHoldBack::Act::swallow:
        // Keys at a scanner's pace are never an answer: their end key presses nothing.
        if (kind == ScanReader::Key::end) {
            m_swallowEnterRelease = true;
            if (lastEnded().scan)
                takeScan(open, lastEnded().code);
        }
        return true;
    }
    return false;
}

void InputOwner::tick()
{
    settle(m_hold.tick(m_clock->msecsSinceStart()));
}

void InputOwner::settle(KeyHoldBack::Outcome outcome)
{
    m_replaying = true;
    for (const KeyHoldBack::HeldKey& key : outcome.typed) {
        if (!key.target)
            continue;
        QKeyEvent press(
            QEvent::KeyPress, key.key, Qt::KeyboardModifiers(key.modifiers), key.text, false);
        QCoreApplication::sendEvent(key.target, &press);
    }
    m_replaying = false;
    if (outcome.broken)
        emit scanNotReadWhole();
    // Asked again when the reading changes with no key: a lone key turns out a person's, or a
    // scanner's run lapses.
    const qint64 next = m_hold.nextChange();
    if (next < 0) {
        m_holdTimer->stop();
        return;
    }
    m_holdTimer->start(int(std::max<qint64>(0, next - m_clock->msecsSinceStart())));
}

void InputOwner::releaseHeld()
{
    settle(m_hold.leave());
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

void handBackTheKeyboard(QWidget* under)
{
    const QWidget* open = InputOwner::instance().openDialog();
    if (under && under->isVisible() && (!open || open == under))
        under->activateWindow();
}

bool takesTypedText(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

void focusFirstField(QWidget* dialog, QWidget* body)
{
    if (!dialog || !body)
        return;
    const QWidget* focus = dialog->focusWidget();
    if (focus && focus != body && body->isAncestorOf(focus) && focus->focusPolicy() != Qt::NoFocus)
        return;
    // The first field in the order Tab walks, as a person would reach it.
    for (QWidget* next = body->nextInFocusChain(); next && next != body;
         next = next->nextInFocusChain()) {
        if (!body->isAncestorOf(next) || !takesTypedText(next) || !next->isVisibleTo(dialog)
            || !next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus))
            continue;
        next->setFocus(Qt::TabFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(next))
            line->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(next))
            spin->selectAll();
        return;
    }
}

void forgetSecrets(QWidget* dialog)
{
    if (!dialog)
        return;
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
        if (field->echoMode() != QLineEdit::Normal && !field->text().isEmpty())
            field->clear();
}
