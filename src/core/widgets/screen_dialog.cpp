#include "core/widgets/screen_dialog.h"

#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "core/widgets/input_owner.h"
#include "core/widgets/screen.h"

namespace {

// A window over the program's window owns the keyboard while open; a press beside it (where it
// leaves the window's frame) goes nowhere. A scan made while it is open becomes no text in its
// fields: it is held, and taken by the window under it once it has gone (the scanner's own
// dialog, the product form's "scan barcode", reads a code into the form).
void showOwnedWindow(QDialog* dialog, QWidget* fields)
{
    InputOwner::instance().openDialog(dialog,
        {.pressedOutside = nullptr,
            .cancel = nullptr,
            .scans = InputOwner::ScanRule::heldUntilClosed});
    dialog->show();
    // The window system gives it the keyboard, so that keys typed at once reach it.
    dialog->raise();
    dialog->activateWindow();
    focusFirstField(dialog, fields);
}

void closeOwnedWindow(QDialog* dialog, QWidget* under)
{
    InputOwner::instance().closeDialog(dialog);
    forgetSecrets(dialog);
    handBackTheKeyboard(under);
}

} // namespace

ScreenDialog::ScreenDialog(Screen* screen, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_screen(screen)
{
    setObjectName(QStringLiteral("screenDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    m_host = parent ? parent->window() : nullptr;
    if (m_host) {
        setGeometry(m_host->geometry());
        // A window of its own: it follows the window it covers when that is resized or moved.
        m_host->installEventFilter(this);
    } else {
        resize(1280, 720);
    }
}

ScreenDialog::~ScreenDialog()
{
    InputOwner::instance().closeDialog(this, true);
}

bool ScreenDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        setGeometry(m_host->geometry());
    return QDialog::eventFilter(watched, event);
}

void ScreenDialog::keep(const QWidget* screen, std::any record)
{
    if (auto* dialog = qobject_cast<ScreenDialog*>(screen ? screen->window() : nullptr);
        dialog && dialog->screen() == screen)
        dialog->m_kept = std::move(record);
}

QCoro::Task<std::any> ScreenDialog::runKept(Screen* screen, QWidget* parent, QString objectName)
{
    QPointer<ScreenDialog> dialog = new ScreenDialog(screen, parent);
    if (!objectName.isEmpty())
        dialog->setObjectName(objectName);
    showOwnedWindow(dialog, screen);
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::any();
    closeOwnedWindow(dialog, dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr);
    // Gone before the opener goes on: what it opens next (a card, another dialog) takes the
    // focus and the modality from the window under it, not from a closing dialog.
    std::any kept = std::move(dialog->m_kept);
    delete dialog.data();
    co_return kept;
}

QCoro::Task<int> runOwnedDialog(QDialog* dialog)
{
    QPointer<QDialog> open(dialog);
    QPointer<QWidget> under = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    // Modal by hand, as every dialog of the program: the input owner keeps presses and keys
    // from the windows behind it and holds a scan made while it is open.
    dialog->setWindowModality(Qt::NonModal);
    showOwnedWindow(dialog, dialog);
    const int result = co_await qCoro(open.data(), &QDialog::finished);
    if (!open)
        co_return result;
    closeOwnedWindow(open, under);
    co_return result;
}

QCoro::Task<void> ScreenDialog::run(Screen* screen, QWidget* parent, QString objectName)
{
    QCoro::Task<std::any> running = runKept(screen, parent, std::move(objectName));
    co_await std::move(running);
}
