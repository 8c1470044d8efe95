/*
 * Classifies each key and follows a keyboard-wedge scanner's run from the arrival times it is
 * given, without a timer of its own. read passes a key through lapse first, then updates the
 * shared run state (typed text, run, scanner flag, run start and last time) and reports what the
 * key ended. interrupt breaks a run for an event that is not a key. nextChange tells the owner
 * when to call lapse next.
 */
#include "core/input/scan_reader.h"

#include <QtCore/qnamespace.h>

bool ScanReader::isLineFeed(int key, const QString& text)
{
    return key == '\n' || text == QLatin1String("\n");
}

ScanReader::Key ScanReader::kindOf(int key, const QString& text)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || isLineFeed(key, text))
        return Key::end;
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return Key::modifier;
    default:
        break;
    }
    if (text.size() == 1 && text.at(0).isPrint())
        return Key::character;
    return Key::other;
}

ScanReader::Ended ScanReader::read(Key kind, const QString& text, qint64 at)
{
    if (kind == Key::modifier)
        return {};
    lapse(at);
    // The window that lapse opened serves only this key: it is cleared whatever kind of key this
    // is.
    const bool lapsedEnd = m_lapsedEndUntil >= 0 && at <= m_lapsedEndUntil;
    m_lapsedEndUntil = -1;
    switch (kind) {
    case Key::modifier:
        return {};
    case Key::other: {
        Ended ended;
        ended.broken = scannerRun();
        clear();
        return ended;
    }
    case Key::end: {
        Ended ended;
        if (pending(at)) {
            ended.typed = m_typed;
            // An end key at a scanner's pace after a lone character ends a scanner's run too.
            const bool scanner = m_scanner || (runLength() == 1 && at <= runDeadline());
            ended.scan = scanner && runLength() >= scanMinimumLength;
            ended.broken = scanner && !ended.scan;
            if (ended.scan)
                ended.code = m_run;
        } else {
            ended.broken = lapsedEnd;
        }
        clear();
        return ended;
    }
    case Key::character:
        break;
    }
    if (!pending(at))
        clear();
    // E.g. a run started at 0 has deadline 35: a character at 20 makes it a scanner's, but one at
    // 50 starts a new run at 50, while m_typed keeps both characters.
    if (m_run.isEmpty() || (!m_scanner && at > runDeadline())) {
        m_run.clear();
        // What comes soon after a lapsed run is the rest of that scan: never a person's.
        m_scanner = lapsedEnd;
        m_runStartedAt = at;
    } else {
        m_scanner = true;
    }
    m_typed += text;
    m_run += text;
    m_lastAt = at;
    return {};
}

bool ScanReader::interrupt()
{
    const bool broken = scannerRun();
    clear();
    m_lapsedEndUntil = -1;
    return broken;
}

bool ScanReader::lapse(qint64 now)
{
    if (!scannerRun() || now - m_lastAt <= maximumGapMsecs)
        return false;
    // E.g. last key at 1000: an end key up to 1400 still ends the lapsed run as broken.
    m_lapsedEndUntil = m_lastAt + 2 * maximumGapMsecs;
    clear();
    return true;
}

bool ScanReader::pending(qint64 now) const
{
    return !m_typed.isEmpty() && now - m_lastAt <= maximumGapMsecs;
}

qint64 ScanReader::nextChange() const
{
    if (m_run.isEmpty())
        return -1;
    // lapse needs a gap strictly over maximumGapMsecs, hence the +1.
    return m_scanner ? m_lastAt + maximumGapMsecs + 1 : runDeadline() + 1;
}

void ScanReader::clear()
{
    m_typed.clear();
    m_run.clear();
    m_scanner = false;
}
