#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QStringList>

#include "core/time/clock.h"

class QKeyEvent;
class QWidget;

// Turns the fast keystrokes of a keyboard-wedge scanner into one scanned text. Every listener
// that exists sees the keys aimed at the screen that holds it, whether or not that screen is
// visible, while no focusable control has the focus. While a control of that screen other than
// a text field has it (a button, a list), the listener still reads a code's characters and the
// Enter that ends a code; Space on a button, Escape in a dialog, Tab, the arrows and an Enter
// that ends no code stay the control's. Keys typed into a text field are the field's. A scan
// made while a dialog is open over the screen reaches it through the input owner, which asks
// the listeners every key in its turn (core/widgets/input_owner.h).
// Keystrokes more than 200 ms apart do not belong to the same code; Enter ends a code. No timer
// runs: a pause is noticed when the next key arrives.
class BarcodeKeyboardListener : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumGapMsecs = 200;

    // Lives as long as owner (the part of the screen that accepts scans). Without a clock of
    // its own the pace of keys is read on the input owner's, as every other rule of keys is.
    BarcodeKeyboardListener(
        QObject* owner, std::function<void(const QString&)> onScan, const Clock* clock = nullptr);
    ~BarcodeKeyboardListener() override;

    // Whether a key delivered to receiver is for this listener (see above).
    bool listensTo(const QObject* receiver) const;
    // Whether the key would be taken from the focused widget; also feeds the scan.
    bool keyBoardCallback(const QKeyEvent& event);
    // Whether the key delivered to receiver is taken as part of a code (see above); feeds it.
    bool take(const QObject* receiver, const QKeyEvent& event);
    // One keystroke's text ("\n" for Enter).
    void onKeyEvent(const QString& text);
    // A whole code read while a dialog was open over this listener's window.
    void takeCode(const QString& code);
    // Whether this listener's area is shown in `window`.
    bool showsIn(const QWidget* window) const;

private:
    bool controlHasTheKeys(const QObject* receiver) const;
    bool codePending() const;
    void checkPendingCharCodesToClear();
    void resetScannedCharCodes();

    std::function<void(const QString&)> m_onScan;
    qint64 now() const;

    const Clock* m_clock;
    QStringList m_scannedChars;
    std::optional<qint64> m_lastKeystroke;
    // The last Enter pressed on a control ended a code: its release is this listener's too.
    bool m_tookEnter = false;
};
