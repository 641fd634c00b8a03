// Detached threads: start, priority, self-deletion.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <windows.h>

#include "ThreadDetached.h"

#include "LogCapture.h"

using namespace korvex;

namespace {

struct Report {
    std::atomic<bool> idKnownAtEntry{false};
    std::atomic<int> priorityInEntry{THREAD_PRIORITY_ERROR_RETURN};
    std::atomic<int> steps{0};  // 1 Entry, 2 onExit, 3 destroyed
    std::promise<void> destroyed;
    std::promise<void> release;
    std::shared_future<void> releaseFuture = release.get_future().share();
};

class Worker : public ThreadDetached {
public:
    explicit Worker(Report& report, bool waitForRelease = false) : _report(report), _wait(waitForRelease) {}
    ~Worker() override
    {
        _report.steps = _report.steps * 10 + 3;
        _report.destroyed.set_value();
    }

protected:
    uint32_t Entry() override
    {
        // start has stored the id before the body runs.
        _report.idKnownAtEntry = getThreadId() == GetCurrentThreadId();
        _report.priorityInEntry = GetThreadPriority(GetCurrentThread());
        _report.steps = 1;
        if (_wait)
            _report.releaseFuture.wait();
        return 7;
    }
    void onExit() override { _report.steps = _report.steps * 10 + 2; }

private:
    Report& _report;
    bool _wait;
};

void waitDestroyed(Report& report)
{
    ASSERT_EQ(report.destroyed.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace

struct PriorityCase {
    uint32_t priority;
    int windows;
};

class ThreadPriorityTest : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(ThreadPriorityTest, ScaleMapsOntoWindowsPriorities)
{
    EXPECT_EQ(ThreadDetached::windowsPriority(GetParam().priority), GetParam().windows);
}

INSTANTIATE_TEST_SUITE_P(Scale, ThreadPriorityTest,
                         ::testing::Values(PriorityCase{0, THREAD_PRIORITY_LOWEST}, PriorityCase{20, THREAD_PRIORITY_LOWEST},
                                           PriorityCase{21, THREAD_PRIORITY_BELOW_NORMAL},
                                           PriorityCase{40, THREAD_PRIORITY_BELOW_NORMAL},
                                           PriorityCase{41, THREAD_PRIORITY_NORMAL}, PriorityCase{60, THREAD_PRIORITY_NORMAL},
                                           PriorityCase{61, THREAD_PRIORITY_ABOVE_NORMAL},
                                           PriorityCase{80, THREAD_PRIORITY_ABOVE_NORMAL},
                                           PriorityCase{81, THREAD_PRIORITY_HIGHEST},
                                           PriorityCase{100, THREAD_PRIORITY_HIGHEST},
                                           PriorityCase{101, THREAD_PRIORITY_NORMAL},
                                           PriorityCase{0xFFFFFFFFu, THREAD_PRIORITY_NORMAL}));

TEST(ThreadDetachedTest, RunsEntryThenOnExitThenDeletesItself)
{
    Report report;
    Worker* worker = new Worker(report);
    worker->setPriority(50);
    EXPECT_EQ(worker->getPriority(), 50u);
    ASSERT_TRUE(worker->start());
    waitDestroyed(report);
    EXPECT_EQ(report.steps.load(), 123);
    EXPECT_TRUE(report.idKnownAtEntry);
}

TEST(ThreadDetachedTest, ManyThreadsKnowTheirIdAtOnce)
{
    // The new thread must not run before start has stored its id and handle.
    constexpr int kThreads = 50;
    std::vector<std::unique_ptr<Report>> reports;
    for (int i = 0; i < kThreads; ++i) {
        reports.push_back(std::make_unique<Report>());
        Worker* worker = new Worker(*reports.back());
        ASSERT_TRUE(worker->start());
    }
    for (auto& report : reports) {
        waitDestroyed(*report);
        EXPECT_TRUE(report->idKnownAtEntry);
    }
}

TEST(ThreadDetachedTest, SecondStartIsRefused)
{
    Report report;
    Worker* worker = new Worker(report, true);
    ASSERT_TRUE(worker->start());
    const uint32_t id = worker->getThreadId();
    {
        LogCapture capture;
        EXPECT_FALSE(worker->start());
        EXPECT_EQ(capture.text(), "");
    }
    EXPECT_EQ(worker->getThreadId(), id);
    report.release.set_value();
    waitDestroyed(report);
}

TEST(ThreadDetachedTest, LowPriorityIsSetOnTheThread)
{
    Report report;
    Worker* worker = new Worker(report);
    worker->setPriority(20);
    ASSERT_TRUE(worker->start());
    waitDestroyed(report);
    EXPECT_EQ(report.priorityInEntry.load(), THREAD_PRIORITY_LOWEST);
}

TEST(ThreadDetachedTest, RefusedHighPriorityIsLoggedAndHarmless)
{
    Report report;
    LogCapture capture;
    Worker* worker = new Worker(report);
    worker->setPriority(100);
    ASSERT_TRUE(worker->start());
    waitDestroyed(report);
    EXPECT_EQ(report.steps.load(), 123);
    if (report.priorityInEntry.load() == THREAD_PRIORITY_HIGHEST) {
        EXPECT_EQ(capture.text(), "");
    } else {
        // Without the privilege to raise it, the thread runs on at normal priority.
        EXPECT_EQ(report.priorityInEntry.load(), THREAD_PRIORITY_NORMAL);
        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(0, 4), "E:0x");
        EXPECT_EQ(lines[0].substr(lines[0].size() - 25), ":SetThreadPriority failed");
    }
}
