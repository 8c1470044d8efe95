#pragma once

// Waits for a task in a test. QCoro::waitFor never returns when the task throws, so the task
// is wrapped in a coroutine that catches; the error is rethrown here, outside of it.
// Tests wait on conditions, never for a fixed time: waitUntil for something to happen,
// processPending for what was already queued to run before checking that nothing happened.

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

namespace test {

namespace detail {

template <class T> struct Outcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value {};
    std::exception_ptr error;
    bool done = false;
};

// The outcome is shared with the waiting side: a task still running when await gives up
// writes its result into it later, after await has returned.
template <class T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace detail

// Runs the event loop until the task ends; returns its result or rethrows its error.
// Fails with std::runtime_error after `timeout`, so a stuck task cannot hang the suite.
template <class T>
T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    auto runner = detail::capture(std::move(task), outcome);
    QDeadlineTimer deadline(timeout);
    while (!outcome->done) {
        if (deadline.hasExpired())
            throw std::runtime_error("test::await: task did not finish in time");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// Runs the event loop until the condition holds or the timeout passes; returns the condition.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Holds the tasks that await it until the test opens it, and lets through at once those that
// await it once it is open: the test, not the machine's speed, decides when a slow step ends.
// The held tasks go on from the event loop, as after a signal, not inside open().
class Gate {
public:
    Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void open()
    {
        m_open = true;
        QTimer::singleShot(0, [held = std::exchange(m_held, {})] {
            for (const std::coroutine_handle<> task : held)
                task.resume();
        });
    }

    // co_await gate.opened();
    struct Opened {
        Gate* gate;
        bool await_ready() const noexcept { return gate->m_open; }
        void await_suspend(std::coroutine_handle<> task) { gate->m_held.push_back(task); }
        void await_resume() const noexcept { }
    };
    Opened opened() { return {this}; }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_held;
};

// Runs everything queued before the call (posted events, queued calls, zero-time timers) and
// returns; what those queue in turn may still be pending. For checking that something did not
// happen in answer to an action whose effects are queued.
inline void processPending()
{
    bool reached = false;
    QTimer::singleShot(0, [&reached] { reached = true; });
    while (!reached)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

} // namespace test
