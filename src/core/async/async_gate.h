#pragma once

#include <coroutine>
#include <deque>

// Lets one coroutine at a time through a section that spans several co_await points; the
// others wait their turn in the order they arrived. Single-threaded, like everything that
// awaits it.
//
//     const AsyncGate::Pass pass = co_await m_gate.enter();
//     ... // leaving the scope, also by an exception, lets the next one in
class AsyncGate {
public:
    class Pass {
    public:
        explicit Pass(AsyncGate* gate) : m_gate(gate) { }
        Pass(Pass&& other) noexcept : m_gate(other.m_gate) { other.m_gate = nullptr; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass()
        {
            if (m_gate)
                m_gate->leave();
        }

    private:
        AsyncGate* m_gate;
    };

    class Entry {
    public:
        explicit Entry(AsyncGate& gate) : m_gate(gate) { }
        bool await_ready() const noexcept { return m_gate.tryEnter(); }
        void await_suspend(std::coroutine_handle<> waiter) { m_gate.m_waiters.push_back(waiter); }
        Pass await_resume() noexcept { return Pass(&m_gate); }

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
};
