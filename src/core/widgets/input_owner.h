#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/input/key_hold_back.h"
#include "core/input/scan_reader.h"
#include "core/time/clock.h"

class QKeyEvent;
class QTimer;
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
//   4. A scan made into the open dialog: every key goes first to the one rule of what a scan
//      is (ScanReader, core/input/scan_reader.h). While the open dialog's keys may still be a
//      scan they are held back from its fields (KeyHoldBack, core/input/key_hold_back.h), and
//      given to them, in order, as soon as they turn out a person's (no second key at a
//      scanner's pace). Keys at a scanner's pace never reach a field: they end as a scan (taken
//      as ScanRule says; its end key presses no button) or broken (dropped, the key that ended
//      them presses nothing, and the cashier is told: scanNotReadWhole).
//
// X11's Linefeed key (which a scanner may end its code with) arrives as Return everywhere.
//
// core/ holds no banner and no scanner: they hand their parts in with setMessages and
// setScanner when their library loads.
class InputOwner final : public QObject {
    Q_OBJECT
public:
    // What a scan made while a dialog is open does there.
    enum class ScanRule {
        // The scan never reaches the dialog's fields; it is taken as a scan once the dialog is
        // gone (a payment dialog: the code is no amount).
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

    static InputOwner& instance();

    void setMessages(Messages messages);
    void setScanner(Scanner scanner);
    // The clock the pace of keys is measured with (tests give their own).
    void setClock(const Clock& clock) { m_clock = &clock; }
    const Clock& clock() const { return *m_clock; }
    // What the end key being delivered now ended (for the listeners that read any pace).
    const ScanReader::Ended& lastEnded() const { return m_hold.ended(); }
    // Whether keys typed into the open dialog are held back while they may be a scan.
    bool holdsKeys() const { return m_hold.holds(); }

    // `dialog` is shown and owns the keyboard until closeDialog: modal by hand, so that the
    // window system still delivers presses on the windows behind it (a window-modal dialog
    // never learns of them, and the keyboard moves to the window pressed).
    void openDialog(QWidget* dialog, DialogRules rules);
    // Keys held back from it while they might have been a scan reach its fields first, unless
    // it is being destroyed (`destroyed`), when they are dropped with it.
    void closeDialog(QWidget* dialog, bool destroyed = false);
    // The dialog that has the keyboard now, if any.
    QWidget* openDialog() const;

    // While one lives, scans held by dialogs wait, and are taken once the last one has gone: a
    // flow whose dialogs may hold scans (a save asking for a title) keeps one until its act is
    // done, so that a scan made meanwhile goes to what comes after it, never into the act.
    class ScansWait {
    public:
        ScansWait();
        ~ScansWait();
        ScansWait(const ScansWait&) = delete;
        ScansWait& operator=(const ScansWait&) = delete;
    };

    // The control a person pressing at `global` presses: within the open dialog when it
    // lies there, else within the program's window there.
    QWidget* widgetAt(const QPoint& global) const;

signals:
    void dialogOpened(QWidget* dialog);
    // Before the dialog closes or is deleted.
    void dialogClosing(QWidget* dialog);
    // Keys at a scanner's pace that were kept from the fields (held back from a dialog, taken
    // by a scanner's listener) ended without a whole code: the cashier scans again.
    void scanNotReadWhole();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct OpenDialog {
        QPointer<QWidget> dialog;
        DialogRules rules;
        // Scans read while it was open, taken once it is gone.
        QStringList held;
    };

    InputOwner();
    void installOnce();

    bool dialogStage(OpenDialog& open, QWidget* widget, QEvent* event);
    bool scannerStage(QWidget* widget, QEvent* event) const;
    void keepTheKeyboardBetweenControls(QWidget* pressed);
    bool asReturn(QWidget* widget, QEvent* event);
    bool countedHere(const QWidget* widget, const QEvent* event) const;
    void read(const QKeyEvent& key);
    bool holdStage(OpenDialog& open, QWidget* widget, QEvent* event, bool counted, bool typed);
    void tick();
    void settle(KeyHoldBack::Outcome outcome);
    void releaseHeld();
    void takeScan(OpenDialog& open, const QString& code);
    void handOn(QWidget* window, const QStringList& codes);
    void tellMessages(QWidget* widget, QEvent* event) const;

    Messages m_messages;
    Scanner m_scanner;
    // Scans held by dialogs wait while a ScansWait lives.
    int m_scanWaits = 0;
    std::vector<std::pair<QPointer<QWidget>, QStringList>> m_waitingScans;
    const Clock* m_clock;
    std::vector<OpenDialog> m_dialogs;
    KeyHoldBack m_hold;
    QTimer* m_holdTimer = nullptr;
    // The key press read last, and where.
    struct ReadKey {
        const QEvent* event = nullptr;
        QPointer<QWidget> widget;
    };
    ReadKey m_lastRead;
    // The last key press the window system delivered (compared, never read: it may be gone).
    const QEvent* m_windowKey = nullptr;
    // Where the keyboard was when the press being delivered reached its window.
    QPointer<QWidget> m_focusAtPress;
    // Held keys being given to their fields: they pass untouched.
    bool m_replaying = false;
    // The release of a press that went nowhere or closed a dialog is kept from the page too.
    bool m_swallowRelease = false;
    // The release of an Enter that ended a scan (or a broken one).
    bool m_swallowEnterRelease = false;
    bool m_installed = false;
};

// A closed dialog hands the keyboard back to `under`, the window it was opened over (nothing else
// would without a window manager, and the scanner would not be heard there).
void handBackTheKeyboard(QWidget* under);

// Whether `widget` takes typed text (a line, a number, a note; an editable choice).
bool takesTypedText(const QWidget* widget);

// A dialog just shown gives the keyboard to its first field, with its text selected so that the
// first key replaces it, unless a field of `body` (the part of the dialog that holds its fields)
// already has it. Nothing changes where `body` holds no field.
void focusFirstField(QWidget* dialog, QWidget* body);

// Empties every password field of `dialog`: a typed secret never outlives its dialog.
void forgetSecrets(QWidget* dialog);
