#pragma once

#include <QtGlobal>

// Monotonic time for rules that compare two moments (the scanner's keystroke gap). Tests give
// their own clock so that they never sleep.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 msecsSinceStart() const = 0;

    // The process's steady clock.
    static Clock& system();
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    qint64 msecsSinceStart() const override { return m_now; }
    void advance(qint64 msecs) { m_now += msecs; }

private:
    qint64 m_now = 0;
};
