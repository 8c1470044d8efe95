#include "core/time/clock.h"

#include <QElapsedTimer>

namespace {

class SteadyClock final : public Clock {
public:
    SteadyClock() { m_timer.start(); }
    qint64 msecsSinceStart() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

} // namespace

Clock& Clock::system()
{
    static SteadyClock clock;
    return clock;
}
