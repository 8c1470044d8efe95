#include "core/async/async_gate.h"

#include <QTimer>

bool AsyncGate::tryEnter() noexcept
{
    if (m_busy)
        return false;
    m_busy = true;
    return true;
}

void AsyncGate::leave()
{
    if (m_waiters.empty()) {
        m_busy = false;
        return;
    }
    // The gate stays taken and passes straight to the next waiter. It resumes from the event
    // loop, not from inside the leaving coroutine's unwinding, and only while the gate (so its
    // owner) still exists.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QTimer::singleShot(0, [next, gate = std::weak_ptr<AsyncGate* const>(m_self)] {
        if (!gate.expired())
            next.resume();
    });
}
