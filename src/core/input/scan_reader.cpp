#include "core/input/scan_reader.h"

#include <QtCore/qnamespace.h>

ScanReader::Key ScanReader::kindOf(int key, const QString& text)
{
    // X11's Linefeed key has no Qt key of its own: it arrives as the line feed character.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == '\n' || text == QLatin1String("\n"))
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
    switch (kind) {
    case Key::modifier:
        return {};
    case Key::other:
        clear();
        return {};
    case Key::end: {
        Ended ended;
        if (pending(at)) {
            ended.typed = m_typed;
            ended.scan = runLength() >= scanMinimumLength && at <= runDeadline();
            if (ended.scan)
                ended.code = m_run;
        }
        clear();
        return ended;
    }
    case Key::character:
        break;
    }
    if (!pending(at))
        clear();
    if (m_run.isEmpty() || at > runDeadline()) {
        m_run.clear();
        m_runStartedAt = at;
    }
    m_typed += text;
    m_run += text;
    m_lastAt = at;
    return {};
}

bool ScanReader::pending(qint64 now) const
{
    return !m_typed.isEmpty() && now - m_lastAt <= maximumGapMsecs;
}

void ScanReader::clear()
{
    m_typed.clear();
    m_run.clear();
}
