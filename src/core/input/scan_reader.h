#pragma once

#include <QString>
#include <QtGlobal>

// The one rule for what a keyboard-wedge scanner typed. A scanner types a code's characters
// faster than a person can and ends them with Return, keypad Enter or Linefeed; the rule is told
// every key the program receives, once, with the moment it arrived, and no timer runs: a pause
// is noticed when the next key arrives.
//
// - Characters more than maximumGapMsecs apart belong to no common text: a late one starts anew.
// - A run of characters is at a scanner's pace while each key after its first came at most
//   scanPaceMsecs per character of the run after the first (on average: a scanner may pause
//   within a code). A character that comes later starts a new run.
// - An end key ends the text: it is a scan when it keeps the run's pace and the run holds at
//   least scanMinimumLength characters; the scan is the run.
// - Any other key (an arrow, Tab, Backspace, Escape) ends what was read without a scan; the
//   modifiers add nothing.
class ScanReader {
public:
    static constexpr qint64 maximumGapMsecs = 200;
    static constexpr qint64 scanPaceMsecs = 35;
    static constexpr int scanMinimumLength = 4;

    enum class Key { character, end, modifier, other };
    // What the key with Qt key code `key` and text `text` is to the rule.
    static Key kindOf(int key, const QString& text);

    // What an end key ended.
    struct Ended {
        // The characters read since the last gap (what a listener reading any pace takes).
        QString typed;
        // The scan, when the run before the end key was at a scanner's pace.
        bool scan = false;
        QString code;
    };

    // A key of `kind` (with its text) at `at`, in milliseconds; the ended text for an end key.
    Ended read(Key kind, const QString& text, qint64 at);

    // Something other than a key came between (a press): what was read is no code.
    void interrupt() { clear(); }
    // Whether characters were read and the gap since the last one is not over at `now`.
    bool pending(qint64 now) const;
    // The characters of the current run, all at a scanner's pace so far.
    int runLength() const { return int(m_run.size()); }
    // The latest moment the next key may come and the run still be a scan.
    qint64 runDeadline() const { return m_runStartedAt + runLength() * scanPaceMsecs; }

private:
    void clear();

    QString m_typed;
    QString m_run;
    qint64 m_runStartedAt = 0;
    qint64 m_lastAt = 0;
};
