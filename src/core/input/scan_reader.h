#pragma once

#include <QString>
#include <QtGlobal>

// The one rule for what a keyboard-wedge scanner typed. A scanner types a code's characters
// faster than a person can and ends them with Return, keypad Enter or Linefeed; the rule is told
// every key the program receives, once, with the moment it arrived, and runs no timer: a pause
// is noticed when the next key arrives or when its owner asks (lapse).
//
// - A run starts with a character. Its second key (a character or an end key) coming by
//   scanPaceMsecs after the first makes it a scanner's run; a later one leaves the first a
//   person's key, and a character then starts a run of its own.
// - A scanner's run takes every character that comes at most maximumGapMsecs after the one
//   before: a scanner may pause within a code (a wireless one does), and the code stays whole.
// - An end key ends the run: a scanner's run of at least scanMinimumLength characters is a
//   scan; a shorter one is broken. Any other key (an arrow, Tab, Backspace, Escape) and a press
//   end a scanner's run broken; the modifiers add nothing.
// - A scanner's run whose next key has not come within maximumGapMsecs lapses: it is broken.
//   What comes within another maximumGapMsecs, no other key between, is the rest of that scan,
//   never a person's: an end key ends the broken run (it is no person's Return), and a character
//   starts a scanner's run.
// Characters of a broken run are never a person's typing.
class ScanReader {
public:
    static constexpr qint64 maximumGapMsecs = 200;
    static constexpr qint64 scanPaceMsecs = 35;
    static constexpr int scanMinimumLength = 4;

    enum class Key { character, end, modifier, other };
    // What the key with Qt key code `key` and text `text` is to the rule. A repeat is read as
    // any key: X11 reports a scanner's doubled character as one.
    static Key kindOf(int key, const QString& text);
    // X11's Linefeed key has no Qt key of its own: it arrives as the line feed character.
    static bool isLineFeed(int key, const QString& text);

    // What a key ended.
    struct Ended {
        // The characters read since the last gap (what a listener reading any pace takes).
        QString typed;
        // The scan, when the key is the end key of a scanner's run.
        bool scan = false;
        QString code;
        // The key ended a scanner's run that is no scan (too short, broken by another key, or
        // its end key came after it lapsed): the key presses nothing.
        bool broken = false;
    };

    // A key of `kind` (with its text) at `at`, in milliseconds.
    Ended read(Key kind, const QString& text, qint64 at);
    // Something other than a key came between (a press): what was read is no code. True when it
    // broke a scanner's run.
    bool interrupt();
    // At `now`: true, once, when a scanner's run has lapsed (its next key did not come in time).
    bool lapse(qint64 now);

    // Whether characters were read and the gap since the last one is not over at `now`.
    bool pending(qint64 now) const;
    // The characters of the current run.
    int runLength() const { return int(m_run.size()); }
    // Whether the current run is a scanner's.
    bool scannerRun() const { return m_scanner && !m_run.isEmpty(); }
    // The latest moment the current run's second key may come and make it a scanner's.
    qint64 runDeadline() const { return m_runStartedAt + scanPaceMsecs; }
    // The next moment the reading changes if no key comes: a first character turns out a
    // person's, or a scanner's run lapses; -1 when nothing waits.
    qint64 nextChange() const;

private:
    void clear();

    QString m_typed;
    QString m_run;
    bool m_scanner = false;
    qint64 m_runStartedAt = 0;
    qint64 m_lastAt = 0;
    // Until when an end key ends the scanner's run that lapsed last.
    qint64 m_lapsedEndUntil = -1;
};
