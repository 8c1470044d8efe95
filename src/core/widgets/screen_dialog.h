#pragma once

#include <any>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

class Screen;

// A screen shown as a full-window dialog over another screen (a form opened from the sale
// screen to add a record there), instead of being pushed by route. The screen closes it with
// Screen::closeScreen(), which pops the route otherwise.
//
// Awaited, it resolves with the record the screen saved, or nothing when it was closed without
// saving (back, Escape). A form saving through FormParts::Writes keeps its saved record itself;
// the opener goes on once the dialog has gone:
//
//     QCoro::Task<std::optional<Customer>> form
//         = ScreenDialog::run<Customer>(new CustomerCUScreen, this);
//     std::optional<Customer> saved = co_await std::move(form);
//     if (!self || !saved)
//         co_return;
class ScreenDialog : public QDialog {
    Q_OBJECT
public:
    // Takes the screen; covers the window of `parent` with no inset, and keeps covering it
    // when that window is resized or moved.
    ScreenDialog(Screen* screen, QWidget* parent);
    ~ScreenDialog() override;

    Screen* screen() const { return m_screen; }

    // Opens `screen` window-modal over `parent` (the dialog named `objectName`) and ends once
    // the dialog has closed and gone: the record the screen kept, or nothing.
    template <class Record>
    static QCoro::Task<std::optional<Record>> run(
        Screen* screen, QWidget* parent, QString objectName = QString());

    // The same for a screen that saves nothing (a viewer): ends once the dialog has gone.
    static QCoro::Task<void> run(Screen* screen, QWidget* parent, QString objectName = QString());

    // Keeps `record` as the result of the dialog `screen` is shown in, to be handed to the
    // opener when it closes; a screen shown by route keeps nothing.
    static void keep(const QWidget* screen, std::any record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<std::any> runKept(Screen* screen, QWidget* parent, QString objectName);

    Screen* m_screen;
    QPointer<QWidget> m_host; // the window covered, whose size and place it follows
    std::any m_kept;
};

template <class Record>
QCoro::Task<std::optional<Record>> ScreenDialog::run(
    Screen* screen, QWidget* parent, QString objectName)
{
    QCoro::Task<std::any> running = runKept(screen, parent, std::move(objectName));
    const std::any kept = co_await std::move(running);
    const Record* record = std::any_cast<Record>(&kept);
    Q_ASSERT_X(!kept.has_value() || record, "ScreenDialog::run", "the screen kept another type");
    if (record)
        co_return std::optional<Record>(*record);
    co_return std::nullopt;
}

// Runs a dialog the program does not build itself (the system's file or print chooser) as every
// dialog of the program runs: through the input owner, its keys its own, a scan made while it is
// open held for the window under it, its first field holding the keyboard. Ends with its result
// once it has finished; the caller deletes it.
QCoro::Task<int> runOwnedDialog(QDialog* dialog);
