#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/time/clock.h"

class QKeyEvent;
class QLineEdit;
class QWidget;

// The one owner of the program's input: the only application-wide event filter. Every press
// and every key is asked about in this order, and the first part that takes it ends the walk:
//
//   1. A message (the banner) under the pointer: a press on it is the message's, which hands
//      a press that is no swipe to the control under it (asked again from step 2 there).
//   2. The open dialog (the last one opened, opened through openDialog): a key meant for any
//      other window of the program is sent to the dialog's focused control, so the keyboard
//      stays with the dialog whatever was pressed and wherever the pointer is; a press outside
//      it closes it where its rules say so and otherwise goes nowhere, and never reaches the
//      windows behind it.
//   3. The scanner (the barcode listeners): keys of an area that listens for scans.
//   4. A scan made into the open dialog: keys at a scanner's pace ending with Enter are a
//      scan, never typed input; their Enter never presses a dialog's button (see ScanRule).
//
// core/ holds no banner and no scanner: they hand their parts in with setMessages and
// setScanner when their library loads.
class InputOwner final : public QObject {
    Q_OBJECT
public:
    // What a scan made while a dialog is open does there.
    enum class ScanRule {
        // The scan is taken back out of the field it went into; it is taken as a scan once
        // the dialog is gone (a payment dialog: the code is no amount).
        heldUntilClosed,
        // The dialog closes as its cancel and the scan is taken at once (the sale screen's
        // prompts: the cashier goes on scanning).
        cancelsDialog,
        // Keys stay as typed (a screen shown over a screen: its code field takes scans).
        typed,
    };

    struct DialogRules {
        // Called for a press outside the dialog; null: the press goes nowhere.
        std::function<void()> pressedOutside;
        // Closes the dialog as its cancel (for ScanRule::cancelsDialog).
        std::function<void()> cancel;
        ScanRule scans = ScanRule::heldUntilClosed;
    };

    struct Messages {
        // Whether the widget is (part of) a message window.
        std::function<bool(const QWidget*)> owns;
        // A window of the program was shown, hidden, moved or resized: it may take a
        // message's place.
        std::function<void(QWidget* window)> windowChanged;
    };

    struct Scanner {
        // The scanner's own reading of a key delivered to `receiver`; true when taken.
        std::function<bool(QObject* receiver, const QKeyEvent&)> take;
        // Hands a code read elsewhere (in a dialog) to the listeners of `window`.
        std::function<void(QWidget* window, const QString&)> scanned;
    };

    // Keys at most this far apart on average, and at least this many, ended by Enter, are a
    // scanner's: a person cannot type that fast.
    static constexpr qint64 scanPaceMsecs = 35;
    static constexpr int scanMinimumLength = 4;

    static InputOwner& instance();

    void setMessages(Messages messages);
    void setScanner(Scanner scanner);
    // The clock the pace of keys is measured with (tests give their own).
    void setClock(const Clock& clock) { m_clock = &clock; }
    const Clock& clock() const { return *m_clock; }

    // `dialog` is shown and owns the keyboard until closeDialog: modal by hand, so that the
    // window system still delivers presses on the windows behind it (a window-modal dialog
    // never learns of them, and the keyboard moves to the window pressed).
    void openDialog(QWidget* dialog, DialogRules rules);
    void closeDialog(QWidget* dialog);
    // The dialog that has the keyboard now, if any.
    QWidget* openDialog() const;

    // The control a person pressing at `global` presses: within the open dialog when it
    // lies there, else within the program's window there.
    QWidget* widgetAt(const QPoint& global) const;

    // Whether the windows of this program are composited, so that a window may be partly
    // transparent (an X server without a compositing manager shows such parts black). Asked
    // of the window system once.
    static bool windowsComposite();

signals:
    void dialogOpened(QWidget* dialog);
    // Before the dialog closes or is deleted.
    void dialogClosing(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct OpenDialog {
        QPointer<QWidget> dialog;
        DialogRules rules;
        // Scans read while it was open, taken once it is gone.
        QStringList held;
    };

    // The keys of a possible scan typed into the open dialog.
    struct Burst {
        QPointer<QWidget> target;
        // The field's text before the first key, to take the scan back out.
        std::optional<QString> textBefore;
        QString keys;
        qint64 firstAt = 0;
        qint64 lastAt = 0;
    };

    InputOwner();
    void installOnce();

    bool dialogStage(OpenDialog& open, QWidget* widget, QEvent* event);
    bool scannerStage(QWidget* widget, QEvent* event) const;
    bool burstStage(OpenDialog& open, QWidget* widget, QEvent* event);
    bool burstIsAScan() const;
    void takeScan(OpenDialog& open, const QString& code);
    void handOn(QWidget* window, const QStringList& codes);
    void tellMessages(QWidget* widget, QEvent* event) const;

    Messages m_messages;
    Scanner m_scanner;
    const Clock* m_clock;
    std::vector<OpenDialog> m_dialogs;
    Burst m_burst;
    // The release of a press that went nowhere or closed a dialog is kept from the page too.
    bool m_swallowRelease = false;
    // The release of an Enter that ended a scan.
    bool m_swallowEnterRelease = false;
    bool m_installed = false;
};

// A closed dialog hands the keyboard back to `under`, the window it was opened over (nothing else
// would without a window manager, and the scanner would not be heard there).
void handBackTheKeyboard(QWidget* under);
