/*
 * Tests StoreAction, which awaits a coroutine of work, passes its result to an apply callback and
 * returns an ActionOutcome. Along the way it keeps a loading flag and reports failures to an
 * ErrorStore. The Runs mode chosen at construction decides which overlapping runs may apply: every
 * run, only the newest, or any run not older than one already applied. The work here is built from
 * timers, so each test fixes the order in which runs end.
 */
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QCoro/QCoroTimer>

#include "core/i18n/app_localizations.h"
#include "core/store/error_store.h"
#include "core/store/store_action.h"
#include "support/await.h"

namespace {

// Answers the value after the delay, or fails then.
QCoro::Task<int> after(int msecs, int value, bool fail = false)
{
    // A single-shot timer held in the coroutine frame; co_await resumes once it fires.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(msecs);
    co_await timer;
    if (fail)
        throw std::runtime_error("failed");
    co_return value;
}

// Answers the value once the gate's timer fires; the test fires it with gate.start(0).
QCoro::Task<int> whenOpened(QTimer& gate, int value)
{
    // Resumes only when the test starts the gate, so the run ends exactly when the test chooses.
    co_await gate;
    co_return value;
}

// An hour-long single shot keeps the gate shut for any test; start(0) later restarts it to fire at
// once.
QTimer* closedGate(QTimer& gate)
{
    gate.setSingleShot(true);
    gate.start(std::chrono::hours(1));
    return &gate;
}

struct Fixture {
    // errors is declared before action, so it is built first and destroyed last, and action holds
    // its address.
    explicit Fixture(StoreAction::Runs runs) : action(&errors, runs) { }
    ErrorStore errors;
    StoreAction action;
    std::vector<int> applied;
    // Each call gives a new callback that appends to applied, so applied lists values in the order
    // they were applied.
    auto apply()
    {
        return [this](int value) { applied.push_back(value); };
    }
};

} // namespace

TEST(StoreActionTest, EveryRunAppliesAndLoadingCoversThemAll)
{
    Fixture f(StoreAction::Runs::every);
    QSignalSpy loading(&f.action, &StoreAction::loadingChanged);
    QTimer gate;
    // Started first, but its gate stays shut until the fast run has ended.
    auto slow = f.action.run(whenOpened(*closedGate(gate), 1), f.apply());
    auto fast = f.action.run(after(5, 2), f.apply());
    EXPECT_TRUE(f.action.loading());

    const ActionOutcome<int> second = test::await(std::move(fast));
    EXPECT_TRUE(f.action.loading()); // the slow one still runs
    gate.start(0);
    const ActionOutcome<int> first = test::await(std::move(slow));

    EXPECT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first.value, 1);
    EXPECT_EQ(second.value, 2);
    // Under every, values are applied in the order runs end, not the order they started: {2, 1}.
    EXPECT_EQ(f.applied, (std::vector<int> {2, 1}));
    EXPECT_FALSE(f.action.loading());
    // loadingChanged fires only when loading turns on or off, so two overlapping runs give exactly
    // two signals.
    EXPECT_EQ(loading.size(), 2); // on once, off once
}

TEST(StoreActionTest, NewestRunWinsWhicheverEndsFirst)
{
    for (const bool newestIsFaster : {true, false}) {
        SCOPED_TRACE(newestIsFaster);
        Fixture f(StoreAction::Runs::newestWins);
        // The delays of 40 and 5 ms swap places, so both end orders are tried. Either way the
        // older run is superseded with no value and only 2 is applied.
        auto older = f.action.run(after(newestIsFaster ? 40 : 5, 1), f.apply());
        auto newer = f.action.run(after(newestIsFaster ? 5 : 40, 2), f.apply());

        const ActionOutcome<int> oldOutcome = test::await(std::move(older));
        EXPECT_EQ(oldOutcome.status, ActionStatus::superseded);
        EXPECT_FALSE(oldOutcome.value);
        const ActionOutcome<int> newOutcome = test::await(std::move(newer));
        EXPECT_TRUE(newOutcome.ok());
        EXPECT_EQ(f.applied, std::vector<int> {2});
        EXPECT_FALSE(f.action.loading());
    }
}

// Runs that overlap because each takes longer than the next one waits: every answer shows
// unless a newer one already has, and an older one never replaces a newer one.
TEST(StoreActionTest, NewestAppliedWinsAppliesSlowRunsButNeverAnOlderOverANewer)
{
    Fixture f(StoreAction::Runs::newestAppliedWins);
    // The test decides the order the answers come back in: first, third, second.
    QTimer gates[3];
    auto first = f.action.run(whenOpened(*closedGate(gates[0]), 1), f.apply());
    auto second = f.action.run(whenOpened(*closedGate(gates[1]), 2), f.apply());
    auto third = f.action.run(whenOpened(*closedGate(gates[2]), 3), f.apply());
    gates[0].start(0);
    // first applies while newer runs are still pending, because nothing newer has applied yet.
    EXPECT_TRUE(test::await(std::move(first)).ok()) << "a newer run still going is no reason";
    gates[2].start(0);
    EXPECT_TRUE(test::await(std::move(third)).ok());
    EXPECT_TRUE(f.action.loading()) << "the second is still on its way";
    gates[1].start(0);
    // second ends after third has applied, so it is superseded and never writes over 3.
    EXPECT_EQ(test::await(std::move(second)).status, ActionStatus::superseded);
    EXPECT_EQ(f.applied, (std::vector<int> {1, 3}));
    EXPECT_FALSE(f.action.loading());

    QTimer gate;
    auto stale = f.action.run(whenOpened(*closedGate(gate), 4), f.apply());
    // supersede drops the pending run and turns loading off at once, before that run's work ends.
    f.action.supersede();
    EXPECT_FALSE(f.action.loading());
    gate.start(0);
    EXPECT_EQ(test::await(std::move(stale)).status, ActionStatus::superseded);
    // A run started after supersede applies as usual.
    EXPECT_TRUE(test::await(f.action.run(after(1, 5), f.apply())).ok());
    EXPECT_EQ(f.applied, (std::vector<int> {1, 3, 5}));
    EXPECT_FALSE(f.action.loading());
}

TEST(StoreActionTest, SupersededRunsApplyNothingAndLaterRunsDo)
{
    Fixture f(StoreAction::Runs::newestWins);
    QSignalSpy loading(&f.action, &StoreAction::loadingChanged);
    QTimer gate;
    auto stale = f.action.run(whenOpened(*closedGate(gate), 1), f.apply());
    f.action.supersede();
    EXPECT_FALSE(f.action.loading());
    EXPECT_EQ(loading.size(), 2); // on at the run, off at the supersede
    gate.start(0);
    EXPECT_EQ(test::await(std::move(stale)).status, ActionStatus::superseded);

    EXPECT_TRUE(test::await(f.action.run(after(1, 2), f.apply())).ok());
    EXPECT_EQ(f.applied, std::vector<int> {2});
    EXPECT_FALSE(f.action.loading());
}

TEST(StoreActionTest, FailureGoesIntoTheErrorStateAndTheOutcome)
{
    Fixture f(StoreAction::Runs::every);
    QSignalSpy errors(&f.errors, &ErrorStore::failed);
    const ActionOutcome<int> outcome = test::await(f.action.run(after(1, 1, true), f.apply()));
    const QString unexpected = translate("Unexpected error occurred");
    EXPECT_EQ(outcome.status, ActionStatus::failed);
    // An exception of no known kind reaches both the outcome and ErrorStore as the generic
    // message, marked local. rethrowFailure still throws the original exception.
    EXPECT_EQ(outcome.error, unexpected);
    EXPECT_THROW(outcome.rethrowFailure(), std::runtime_error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(
        errors.front().front().value<Failure>(), (Failure {Failure::Kind::local, unexpected}));
    EXPECT_TRUE(f.applied.empty());
    EXPECT_FALSE(f.action.loading());

    // A failure the store marks as quiet ends the run as failed but leaves the error state.
    errors.clear();
    // A quiet rule that accepts every failure: the outcome still says failed with the same
    // message, but ErrorStore::failed is not emitted.
    f.action.setQuietWhen([](const Failure&) { return true; });
    const ActionOutcome<int> quiet = test::await(f.action.run(after(1, 1, true), f.apply()));
    EXPECT_EQ(quiet.status, ActionStatus::failed);
    EXPECT_EQ(quiet.error, unexpected);
    EXPECT_TRUE(errors.isEmpty());
}

TEST(StoreActionTest, OwnerDestroyedWhileRunningTouchesNothing)
{
    ErrorStore errors;
    auto action = std::make_unique<StoreAction>(&errors);
    bool applied = false;
    auto running = action->run(after(20, 1), [&](int) { applied = true; });
    // The action is destroyed before its 20 ms work ends. The run still completes, as abandoned,
    // and the apply callback is never called.
    action.reset();
    const ActionOutcome<int> outcome = test::await(std::move(running));
    EXPECT_EQ(outcome.status, ActionStatus::abandoned);
    EXPECT_FALSE(applied);
}

TEST(StoreActionTest, StartReturnsAtOnceAndAppliesLater)
{
    Fixture f(StoreAction::Runs::every);
    // start returns no task; the run goes on by itself and applies after 5 ms.
    f.action.start(after(5, 7), f.apply());
    EXPECT_TRUE(f.applied.empty());
    EXPECT_TRUE(f.action.loading());
    ASSERT_TRUE(test::waitUntil([&] { return !f.applied.empty(); }));
    EXPECT_EQ(f.applied, std::vector<int> {7});
}

TEST(StoreActionTest, VoidWorkIsAppliedWithoutAValue)
{
    Fixture f(StoreAction::Runs::every);
    int applied = 0;
    // Wraps an int task in a Task<void>, so the apply callback takes no argument.
    QCoro::Task<void> work = [](QCoro::Task<int> inner) -> QCoro::Task<void> {
        co_await std::move(inner);
    }(after(1, 0));
    const ActionOutcome<void> outcome
        = test::await(f.action.run(std::move(work), [&] { ++applied; }));
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(applied, 1);
}
