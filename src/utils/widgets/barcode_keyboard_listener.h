#pragma once

#include <functional>

#include <QObject>
#include <QStringList>

#include "core/input/scan_reader.h"

class QKeyEvent;
class QWidget;

// Hands the codes a keyboard-wedge scanner types on a screen to that screen. What a code is
// (its keys, their gap, the keys that end it) is the input owner's one rule (ScanReader); a
// listener only says which keys are its screen's and takes what the rule read. Every listener
// that exists sees the keys aimed at the screen that holds it, whether or not that screen is
// visible, while no focusable control has the focus: then every character is read and an end
// key (Return, keypad Enter, Linefeed) hands on what was typed since the last gap, at any pace
// (possibly nothing). While a control of that screen other than a text field has it (a button,
// a list), the listener still reads a code's characters and the end key that ends a code;
// Space on a button, Escape in a dialog, Tab, the arrows and an end key that ends no code stay
// the control's. Keys typed into a text field are the field's. A scan made while a dialog is
// open over the screen reaches it through the input owner (core/widgets/input_owner.h).
class BarcodeKeyboardListener : public QObject {
    Q_OBJECT
public:
    // Lives as long as owner (the part of the screen that accepts scans).
    BarcodeKeyboardListener(QObject* owner, std::function<void(const QString&)> onScan);
    ~BarcodeKeyboardListener() override;

    // Whether a key delivered to receiver is for this listener (see above).
    bool listensTo(const QObject* receiver) const;
    // Whether the key delivered to receiver is taken as part of a code (see above); an end
    // key it takes hands the code on.
    bool take(const QObject* receiver, const QKeyEvent& event);
    // A whole code read while a dialog was open over this listener's window.
    void takeCode(const QString& code);
    // Whether this listener's area is shown in `window`.
    bool showsIn(const QWidget* window) const;

private:
    const QWidget* area() const;
    bool controlHasTheKeys(const QObject* receiver) const;
    void handOn(const ScanReader::Ended& ended);

    std::function<void(const QString&)> m_onScan;
    // The last end key pressed on a control ended a code: its release is this listener's too.
    bool m_tookEnter = false;
};
