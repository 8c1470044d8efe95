#pragma once

#include <coroutine>
#include <deque>
#include <memory>

// Lets one coroutine at a time through a section that spans several co_await points; the
// others wait their turn in the order they arrived. Single-threaded, like everything that
// awaits it.
//
//     const AsyncGate::Pass pass = co_await m_gate.enter();
//     ... // leaving the scope, also by an exception, lets the next one in
//
// A gate that is destroyed (with the object that owns it) resumes no one after that: the
// coroutines still waiting for it, and one it was just handing over to, stay suspended, as they
// would go on into the destroyed owner. A pass left after the gate went lets no one in.
class AsyncGate {
public:
    class Pass {
    public:
        explicit Pass(AsyncGate& gate) : m_gate(gate.m_self) { }
        Pass(Pass&& other) noexcept = default;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass()
        {
            if (const std::shared_ptr<AsyncGate* const> gate = m_gate.lock())
                (*gate)->leave();
        }

    private:
        std::weak_ptr<AsyncGate* const> m_gate;
    };

    class Entry {
    public:
        explicit Entry(AsyncGate& gate) : m_gate(gate) { }
        bool await_ready() const noexcept { return m_gate.tryEnter(); }
        void await_suspend(std::coroutine_handle<> waiter) { m_gate.m_waiters.push_back(waiter); }
        Pass await_resume() noexcept { return Pass(m_gate); }

    private:
        AsyncGate& m_gate;
    };

    AsyncGate() = default;
    AsyncGate(const AsyncGate&) = delete;
    AsyncGate& operator=(const AsyncGate&) = delete;

    Entry enter() { return Entry(*this); }
    bool busy() const { return m_busy; }

private:
    bool tryEnter() noexcept;
    void leave();

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiters;
    // Expires with the gate: the passes and a handover under way hold it weakly.
    const std::shared_ptr<AsyncGate* const> m_self = std::make_shared<AsyncGate* const>(this);
};
