#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/async/detach.h"
#include "core/store/failure.h"

class ErrorStore;

// How one run of a store action ended.
enum class ActionStatus {
    done, // the work succeeded and its result was applied to the store
    failed, // the work threw; its text went into the store's error state
    superseded, // a newer run of the same action started meanwhile; nothing was applied
    abandoned, // the store was destroyed while the work ran; nothing was touched
};

// What a store action tells its caller: a screen navigates or closes on ok(), never on a
// change pulse of the store.
template <class T> struct ActionOutcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    ActionStatus status = ActionStatus::abandoned;
    std::optional<Value> value; // set when done
    QString error; // the failure's text, ready to show, when failed
    std::optional<Failure> failure; // what the work's failure was, classified once, when failed

    bool ok() const { return status == ActionStatus::done; }
    bool failedWith(Failure::Kind kind) const { return failure && failure->kind == kind; }
    // For the actions whose caller is also told of a failure by the exception itself.
    void rethrowFailure() const
    {
        if (m_thrown)
            std::rethrow_exception(m_thrown);
    }

private:
    friend class StoreAction;
    // What the work threw, kept only to be thrown again: it is classified in `failure`.
    std::exception_ptr m_thrown;
};

// Runs a store's use cases: the loading flag and its signal, "newest run wins" where asked,
// the store's lifetime guarded across the await, and a failure classified once (Failure::of)
// into an entry of the store's ErrorStore; an unauthenticated one is also told to SessionExpiry. A
// store holds one per kind of request, as a member:
//
//     StoreAction m_saving {m_errorStore.get(), StoreAction::Runs::every};
//     connect(&m_saving, &StoreAction::loadingChanged, this, &XStore::loadingChanged);
//
//     QCoro::Task<ActionOutcome<X>> XStore::save()
//     {
//         X sent = target();
//         QCoro::Task<X> work = m_useCases.save.call(std::move(sent));
//         return m_saving.run(std::move(work), [this](const X& saved) { setX(saved); });
//     }
//
// The apply callback runs only when the run is done and not superseded, with the loading flag
// already lowered; it may touch the store freely (the store is alive).
class StoreAction : public QObject {
    Q_OBJECT
public:
    enum class Runs {
        every, // every run applies its result; loading while any runs
        newestWins, // a run started later makes the earlier ones superseded
        // each run applies its result unless a run started later has already applied its
        // own: polls slower than their interval still show, never an older answer over a
        // newer one. Loading while any runs.
        newestAppliedWins,
    };

    explicit StoreAction(ErrorStore* errors, Runs runs = Runs::every, QObject* parent = nullptr);

    bool loading() const { return m_running > 0; }

    // Failures the predicate accepts end the run as failed but stay out of the error state
    // (e.g. a connection failure where local data stands in).
    void setQuietWhen(std::function<bool(const Failure&)> quiet) { m_quiet = std::move(quiet); }

    // Awaits the work and ends when it ends, telling the outcome.
    template <class T, class Apply>
    QCoro::Task<ActionOutcome<T>> run(QCoro::Task<T> work, Apply apply)
    {
        const quint64 number = begin();
        return runStarted(number, std::move(work), std::move(apply));
    }
    // The same for work that must see the loading flag already up: `start` makes the task
    // (e.g. `[&] { return m_useCases.get.call(params); }`) once the flag is raised.
    template <class Start, class Apply, std::enable_if_t<std::is_invocable_v<Start&>, int> = 0>
    auto run(Start start, Apply apply)
    {
        const quint64 number = begin();
        return runStarted(number, std::invoke(start), std::move(apply));
    }
    template <class T> QCoro::Task<ActionOutcome<T>> run(QCoro::Task<T> work)
    {
        return run(std::move(work), [](const auto&...) {});
    }

    // Ends the runs in flight of a newest-wins (or newest-applied-wins) action as superseded,
    // as a newer run would: for answers that a change made meanwhile in the store has made
    // stale.
    void supersede();

    // The "returns at once" form: the same run, started without waiting.
    template <class T, class Apply> void start(QCoro::Task<T> work, Apply apply)
    {
        detach(run(std::move(work), std::move(apply)));
    }

signals:
    void loadingChanged();

private:
    template <class T, class Apply>
    QCoro::Task<ActionOutcome<T>> runStarted(quint64 number, QCoro::Task<T> work, Apply apply);
    quint64 begin();
    // Ends the run with the given number; answers false when a newer run superseded it.
    bool finish(quint64 run);
    // Reports the failure to the error store (unless quiet) and to SessionExpiry.
    void report(const Failure& failure);

    ErrorStore* m_errors;
    Runs m_runs;
    std::function<bool(const Failure&)> m_quiet;
    int m_running = 0;
    quint64 m_latest = 0;
    // newestAppliedWins: the newest run applied, and the runs that supersede() ended (no
    // longer counted as running).
    quint64 m_applied = 0;
    quint64 m_endedUpTo = 0;
};

template <class T, class Apply>
QCoro::Task<ActionOutcome<T>> StoreAction::runStarted(
    quint64 number, QCoro::Task<T> work, Apply apply)
{
    QPointer<StoreAction> self(this);
    ActionOutcome<T> outcome;
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(work);
            outcome.value.emplace();
        } else {
            T value = co_await std::move(work);
            outcome.value.emplace(std::move(value));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        outcome.value.reset();
        outcome.status = ActionStatus::abandoned;
        co_return outcome;
    }
    if (!finish(number)) {
        outcome.value.reset();
        outcome.status = ActionStatus::superseded;
        co_return outcome;
    }
    if (failure) {
        outcome.value.reset();
        outcome.status = ActionStatus::failed;
        outcome.failure = Failure::of(failure);
        outcome.m_thrown = failure;
        outcome.error = outcome.failure->text;
        report(*outcome.failure);
        co_return outcome;
    }
    outcome.status = ActionStatus::done;
    if constexpr (std::is_void_v<T>)
        std::invoke(apply);
    else
        std::invoke(apply, *outcome.value);
    co_return outcome;
}
