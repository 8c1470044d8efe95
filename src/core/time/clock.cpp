/*
 * Counts monotonic milliseconds from one process-wide timer; each SystemClock subtracts the
 * reading taken at its creation.
 */
#include "core/time/clock.h"

#include <QElapsedTimer>

namespace {

qint64 steadyNow()
{
    // Started on first use, so readings count from the first call.
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

} // namespace

SystemClock::SystemClock() : m_startedAt(steadyNow())
{ }

qint64 SystemClock::msecsSinceStart() const
{
    return steadyNow() - m_startedAt;
}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}
