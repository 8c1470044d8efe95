#pragma once

#include <QDateTime>
#include <QtGlobal>

// Time as the program reads it: a monotonic count for rules that compare two moments (the
// scanner's keystroke gap) and the wall time for texts relative to now ("five minutes ago").
// Tests give their own clock so that they never sleep.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 msecsSinceStart() const = 0;
    virtual QDateTime currentDateTime() const = 0;

    // The process's steady clock and the system's wall time.
    static Clock& system();
};

// The clock of the running program; each instance counts from its own creation.
class SystemClock final : public Clock {
public:
    SystemClock();
    qint64 msecsSinceStart() const override;
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }

private:
    qint64 m_startedAt;
};

// A clock that only moves when told to; its wall time starts where the test sets it.
class ManualClock final : public Clock {
public:
    qint64 msecsSinceStart() const override { return m_now; }
    QDateTime currentDateTime() const override { return m_start.addMSecs(m_now); }
    void advance(qint64 msecs) { m_now += msecs; }
    // The wall time now; advance() moves it on with the monotonic count.
    void setCurrentDateTime(const QDateTime& now) { m_start = now.addMSecs(-m_now); }

private:
    qint64 m_now = 0;
    QDateTime m_start = QDateTime::currentDateTime();
};
