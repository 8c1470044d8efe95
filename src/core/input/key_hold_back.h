#pragma once

#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/input/scan_reader.h"

// Holds a dialog's keys back while they may be a scan, by the one rule (ScanReader), and says
// when they were a person's typing. The input owner (core/widgets/input_owner.h) feeds it every
// key once, with the moment it arrived, and asks it again at nextChange() when no key comes:
//
// - A character typed into a place that holds keys (a dialog's fields) is held. A lone one is
//   a person's once its run's pace deadline has passed: it is handed on (Outcome::typed), in
//   order, before anything that comes after it.
// - Characters of a scanner's run are never handed on: the run ends as a scan (its end key is
//   swallowed, the code taken) or broken (dropped, the key that ended it swallowed, the cashier
//   told through Outcome::broken).
// - Keys other than characters, end keys that end no scanner's run and presses hand on what a
//   person typed before them and then go on themselves.
class KeyHoldBack {
public:
    struct HeldKey {
        QPointer<QObject> target;
        int key = 0;
        int modifiers = 0;
        QString text;
    };

    // What a key, a press or the passing of time did to what was held.
    struct Outcome {
        // Held keys that turned out a person's: handed to their targets now, in order.
        std::vector<HeldKey> typed;
        // A scanner's run whose keys were kept from the fields (held here, or taken by a
        // scanner's listener: see taken()) was dropped without a scan: the cashier is told.
        bool broken = false;
    };
    // What becomes of the key itself where it is held back.
    enum class Act { pass, hold, swallow };

    // A key press, read once where it was first delivered, at `at`.
    Outcome read(ScanReader::Key kind, const QString& text, qint64 at);
    // What the key just read does where keys are held (a dialog's fields): held, swallowed (it
    // ends a scanner's run) or passed on.
    Act hold(ScanReader::Key kind, HeldKey key);
    // The key just read was taken by a scanner's listener: its run was kept from the fields.
    void taken();
    // A press (what was read is no code).
    Outcome interrupt(qint64 at);
    // Time passed to `now` with no key.
    Outcome tick(qint64 now);
    // The place the keys were held for goes: a person's keys are handed on first, a scanner's
    // are dropped (the rest of its run is still read wherever it lands).
    Outcome leave();

    // What the key just read ended.
    const ScanReader::Ended& ended() const { return m_ended; }
    bool holds() const { return !m_held.empty(); }
    // When to tick next, or -1: the moment held keys turn out a person's, or a scanner's run
    // lapses.
    qint64 nextChange() const;

private:
    void personTyped(Outcome& outcome);
    void dropBroken(Outcome& outcome);

    ScanReader m_reader;
    ScanReader::Ended m_ended;
    std::vector<HeldKey> m_held;
    // Keys of the current run were held back from a dialog's fields, or taken by a listener.
    bool m_kept = false;
    bool m_taken = false;
    // The key just read (not a character) ended a run held back here.
    bool m_otherEndsKept = false;
};
