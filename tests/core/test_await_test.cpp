#include <gtest/gtest.h>

#include <memory>

#include "support/await.h"

using namespace std::chrono_literals;

namespace {

// Ends only once the gate is open, so the test, not the machine's load, decides when.
QCoro::Task<std::shared_ptr<int>> slowResult(
    test::Gate* gate, std::weak_ptr<int>* made, bool* ended)
{
    co_await gate->opened();
    auto result = std::make_shared<int>(7);
    *made = result;
    *ended = true;
    co_return result;
}

} // namespace

// A task that ends after await gave up still has somewhere to put its result, and that result
// is released once the task is over.
TEST(TestAwaitTest, ATaskEndingAfterTheTimeOutKeepsItsOutcomeAlive)
{
    test::Gate gate;
    std::weak_ptr<int> made;
    bool ended = false;
    EXPECT_THROW(test::await(slowResult(&gate, &made, &ended), 1ms), std::runtime_error);
    ASSERT_FALSE(ended);
    gate.open();
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    EXPECT_TRUE(test::waitUntil([&] { return made.expired(); }));
}

TEST(TestAwaitTest, ProcessPendingRunsWhatWasQueuedBefore)
{
    int order = 0;
    int queued = 0;
    QTimer::singleShot(0, [&] { queued = ++order; });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++order; }, Qt::QueuedConnection);
    test::processPending();
    EXPECT_EQ(queued, 1);
    EXPECT_EQ(order, 2);
}
