#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "core/local_db/search_index.h"

#ifdef __linux__

namespace {

// Binds the calling thread to its first `count` allowed processors for one test.
class ProcessorsScope {
public:
    explicit ProcessorsScope(int count)
    {
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &fewer);
                ++taken;
            }
        }
        m_bound = sched_setaffinity(0, sizeof fewer, &fewer) == 0;
    }
    ~ProcessorsScope() { sched_setaffinity(0, sizeof m_before, &m_before); }
    ProcessorsScope(const ProcessorsScope&) = delete;
    ProcessorsScope& operator=(const ProcessorsScope&) = delete;

    bool bound() const { return m_bound; }

private:
    cpu_set_t m_before;
    bool m_bound = false;
};

size_t rangesOf(size_t rows)
{
    std::mutex mutex;
    std::vector<std::pair<size_t, size_t>> ranges;
    dbInParallel(rows, [&](size_t first, size_t last) {
        const std::lock_guard lock(mutex);
        ranges.emplace_back(first, last);
    });
    size_t covered = 0;
    for (const auto& [first, last] : ranges)
        covered += last - first;
    EXPECT_EQ(covered, rows);
    return ranges.size();
}

} // namespace

// The database shares its work among no more threads than the processors it may run on,
// however many the machine has.
TEST(DbThreadsTest, WorkIsSharedAmongTheProcessorsThisProcessMayUse)
{
    for (const int processors : {1, 2}) {
        SCOPED_TRACE(processors);
        if (processors > 1 && dbUsableProcessors() < 2)
            continue;
        const ProcessorsScope scope(processors);
        ASSERT_TRUE(scope.bound());
        EXPECT_EQ(dbMaxThreads(), size_t(processors));
        EXPECT_EQ(rangesOf(100000), size_t(processors));
    }
}

#endif
