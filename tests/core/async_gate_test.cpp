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

} // namespace
