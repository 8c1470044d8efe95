/*
 * Decides what a dialog does with each key by feeding keys to one ScanReader and acting on what it
 * says ended. read comes first for each key; hold then places that key, using the m_ended and
 * m_otherEndsKept that read left. Held characters either go out as Outcome::typed through
 * personTyped or are cleared by dropBroken. dropBroken raises broken only when the run was kept
 * from the fields.
 */
#include "core/input/key_hold_back.h"

KeyHoldBack::Outcome KeyHoldBack::read(ScanReader::Key kind, const QString& text, qint64 at)
{
    // Time is brought up to the key's moment first, so a lapsed run or overdue held keys are
    // settled before this key counts.
    Outcome outcome = tick(at);
    if (kind == ScanReader::Key::modifier) {
        m_ended = {};
        return outcome;
    }
    // Read before the reader takes the key, so it tells whether the run this key may end was a
    // scanner's.
    const bool scanner = m_reader.scannerRun();
    m_ended = m_reader.read(kind, text, at);
    switch (kind) {
    case ScanReader::Key::character:
        // A character that starts a run of its own: what was held before was a person's.
        if (m_reader.runLength() == 1)
            personTyped(outcome);
        break;
    case ScanReader::Key::end:
        if (m_ended.scan)
            m_held.clear();
        else if (m_ended.broken)
            dropBroken(outcome);
        else
            personTyped(outcome);
        m_kept = m_taken = false;
        break;
    case ScanReader::Key::other:
        m_otherEndsKept = scanner && m_kept;
        if (scanner)
            dropBroken(outcome);
        else
            personTyped(outcome);
        m_kept = m_taken = false;
        break;
    case ScanReader::Key::modifier:
        break;
    }
    return outcome;
}

KeyHoldBack::Act KeyHoldBack::hold(ScanReader::Key kind, HeldKey key)
{
    switch (kind) {
    case ScanReader::Key::character:
        m_held.push_back(std::move(key));
        m_kept = true;
        return Act::hold;
    case ScanReader::Key::end:
        return m_ended.scan || m_ended.broken ? Act::swallow : Act::pass;
    case ScanReader::Key::other:
        return m_otherEndsKept ? Act::swallow : Act::pass;
    case ScanReader::Key::modifier:
        break;
    }
    return Act::pass;
}

void KeyHoldBack::taken()
{
    m_taken = true;
}

KeyHoldBack::Outcome KeyHoldBack::interrupt(qint64 at)
{
    Outcome outcome = tick(at);
    if (m_reader.interrupt())
        dropBroken(outcome);
    else
        personTyped(outcome);
    m_kept = m_taken = false;
    return outcome;
}

KeyHoldBack::Outcome KeyHoldBack::tick(qint64 now)
{
    Outcome outcome;
    if (m_reader.lapse(now)) {
        // A screen's listener reads what ends at any pace: only a run that never ended is lost.
        outcome.broken = m_taken;
        // dropBroken also sets broken when keys of the run were held here.
        dropBroken(outcome);
        m_kept = false;
        m_taken = false;
    } else if (!m_held.empty() && !m_reader.scannerRun() && now > m_reader.runDeadline()) {
        personTyped(outcome);
    }
    return outcome;
}

KeyHoldBack::Outcome KeyHoldBack::leave()
{
    Outcome outcome;
    if (m_reader.scannerRun())
        m_held.clear();
    else
        personTyped(outcome);
    return outcome;
}

qint64 KeyHoldBack::nextChange() const
{
    if (m_reader.scannerRun())
        return m_reader.nextChange();
    // One past the deadline, because tick hands held keys on only when now is strictly later than
    // it.
    return m_held.empty() ? -1 : m_reader.runDeadline() + 1;
}

void KeyHoldBack::personTyped(Outcome& outcome)
{
    for (HeldKey& key : m_held)
        outcome.typed.push_back(std::move(key));
    m_held.clear();
    m_kept = false;
    m_taken = false;
}

void KeyHoldBack::dropBroken(Outcome& outcome)
{
    m_held.clear();
    outcome.broken = outcome.broken || m_kept;
}
