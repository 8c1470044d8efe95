#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include "core/async/async_gate.h"
#include "support/await.h"

namespace {

QCoro::Task<void> section(AsyncGate& gate, std::vector<QString>& log, QString name, bool fail)
{
    const AsyncGate::Pass pass = co_await gate.enter();
    log.push_back(name + QStringLiteral(" in"));
    QTimer timer;
    timer.start(5);
    co_await timer;
    log.push_back(name + QStringLiteral(" out"));
    if (fail)
        throw std::runtime_error("failed inside");
}

QCoro::Task<AsyncGate::Pass> take(AsyncGate& gate)
{
    AsyncGate::Pass pass = co_await gate.enter();
    co_return pass;
}

// Waits its turn, notes that it got in and keeps the gate until `release` opens.
QCoro::Task<void> waiter(AsyncGate& gate, bool& entered, test::Latch& release)
{
    const AsyncGate::Pass pass = co_await gate.enter();
    entered = true;
    co_await release.opened();
}

QCoro::Task<void> swallow(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::runtime_error&) { }
}

TEST(AsyncGateTest, OverlappingSectionsRunOneAfterTheOtherInArrivalOrder)
{
    AsyncGate gate;
    std::vector<QString> log;
    auto first = swallow(section(gate, log, QStringLiteral("a"), true));
    auto second = section(gate, log, QStringLiteral("b"), false);
    auto third = section(gate, log, QStringLiteral("c"), false);
    EXPECT_TRUE(gate.busy());

    test::await(std::move(first));
    test::await(std::move(second));
    test::await(std::move(third));

    const std::vector<QString> expected {QStringLiteral("a in"), QStringLiteral("a out"),
        QStringLiteral("b in"), QStringLiteral("b out"), QStringLiteral("c in"),
        QStringLiteral("c out")};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(gate.busy());
}

// The owner of a gate (a repository with its push) may be destroyed between the moment a
// section leaves and the moment the gate hands over to the next waiter from the event loop; the
// waiter must not go on into the destroyed owner.
TEST(AsyncGateTest, AGateDestroyedDuringAHandoverResumesNoWaiter)
{
    auto gate = std::make_unique<AsyncGate>();
    std::optional<AsyncGate::Pass> first(test::await(take(*gate)));
    test::Latch never;
    bool secondIn = false;
    bool thirdIn = false;
    auto second = waiter(*gate, secondIn, never);
    auto third = waiter(*gate, thirdIn, never);

    first.reset();
    gate.reset();
    test::processPending();

    EXPECT_FALSE(secondIn);
    EXPECT_FALSE(thirdIn);
}

} // namespace
