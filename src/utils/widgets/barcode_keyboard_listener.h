#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QStringList>

#include "core/time/clock.h"

class QKeyEvent;

// Turns the fast keystrokes of a keyboard-wedge scanner into one scanned text. Every listener
// that exists sees the keys aimed at the screen that holds it, whether or not that screen is
// visible, and only while no focusable control (a text field, a button, a list) has the focus:
// Space on a button, Escape in a dialog, Tab and the arrows keep working. Keystrokes more than 200
// ms apart do not belong to the same code; Enter ends a code. No timer runs: a pause is noticed
// when the next key arrives.
class BarcodeKeyboardListener : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumGapMsecs = 200;

    // Lives as long as owner (the part of the screen that accepts scans).
    BarcodeKeyboardListener(QObject* owner, std::function<void(const QString&)> onScan,
        const Clock& clock = Clock::system());
    ~BarcodeKeyboardListener() override;

    // Whether a key delivered to receiver is for this listener (see above).
    bool listensTo(const QObject* receiver) const;
    // Whether the key would be taken from the focused widget; also feeds the scan.
    bool keyBoardCallback(const QKeyEvent& event);
    // One keystroke's text ("\n" for Enter).
    void onKeyEvent(const QString& text);

private:
    void checkPendingCharCodesToClear();
    void resetScannedCharCodes();

    std::function<void(const QString&)> m_onScan;
    const Clock& m_clock;
    QStringList m_scannedChars;
    std::optional<qint64> m_lastKeystroke;
};
