// Locks, conditions and semaphores: the behaviour other threads see.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "Condition.h"
#include "KxMutexLocker.h"
#include "Mutex.h"
#include "MutexOLD.h"
#include "Semaphore.h"

#include "LogCapture.h"

using namespace korvex;
using Clock = std::chrono::steady_clock;

namespace {

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Runs f on another thread and gives its result.
template <typename F>
auto onOtherThread(F f)
{
    return std::async(std::launch::async, f).get();
}

}  // namespace

TEST(MutexTest, RecursiveForItsOwnerExclusiveForOthers)
{
    Mutex mutex("test");
    EXPECT_TRUE(mutex.isValid());
    ASSERT_TRUE(mutex.lock());
    EXPECT_TRUE(mutex.tryLock());  // the owner again
    EXPECT_FALSE(onOtherThread([&] { return mutex.tryLock(); }));
    mutex.unlock();
    EXPECT_FALSE(onOtherThread([&] { return mutex.tryLock(); }));
    mutex.unlock();
    EXPECT_TRUE(onOtherThread([&] {
        bool had = mutex.tryLock();
        if (had)
            mutex.unlock();
        return had;
    }));
}

TEST(MutexTest, LockerHoldsForItsScope)
{
    Mutex mutex("scoped");
    {
        KxMutexLocker locker(mutex);
        EXPECT_TRUE(locker.isLocked());
        EXPECT_FALSE(onOtherThread([&] { return mutex.tryLock(); }));
    }
    EXPECT_TRUE(onOtherThread([&] {
        bool had = mutex.tryLock();
        if (had)
            mutex.unlock();
        return had;
    }));
}

TEST(MutexOLDTest, TryLockHeldByAnotherThreadFailsWithoutErrorLine)
{
    MutexOLD mutex("held elsewhere");
    ASSERT_TRUE(mutex.isValid());
    std::promise<void> taken, done;
    std::thread holder([&] {
        mutex.lock();
        taken.set_value();
        done.get_future().wait();
        mutex.unlock();
    });
    taken.get_future().wait();
    {
        LogCapture capture;
        EXPECT_FALSE(mutex.tryLock());
        EXPECT_EQ(capture.text(), "");
    }
    done.set_value();
    holder.join();
    EXPECT_TRUE(mutex.tryLock());
    EXPECT_TRUE(mutex.unlock());
}

TEST(MutexOLDTest, UnlockWithoutOwningWritesItsErrorLine)
{
    MutexOLD mutex("not mine");
    LogCapture capture;
    EXPECT_FALSE(mutex.unlock());
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 4), "E:0x");
    EXPECT_NE(lines[0].find(":ReleaseMutex failed with 288 for not mine"), std::string::npos) << lines[0];
}

TEST(ConditionTest, SignalBeforeWaitForIsKeptOnceAndCleared)
{
    Condition condition("early signal");
    condition.signal();
    const auto start = Clock::now();
    EXPECT_TRUE(condition.waitFor(2000));
    EXPECT_LT(millisecondsSince(start), 1000);
    // The wait cleared the signal.
    EXPECT_FALSE(condition.waitFor(20));
}

TEST(ConditionTest, WaitForTimesOutSilently)
{
    Condition condition("nobody signals");
    LogCapture capture;
    const auto start = Clock::now();
    EXPECT_FALSE(condition.waitFor(50));
    EXPECT_GE(millisecondsSince(start), 45);
    EXPECT_EQ(capture.text(), "");
}

TEST(ConditionTest, WaitGivesUpTheMutexUntilSignalled)
{
    Condition condition("handshake");
    std::atomic<bool> ready{false};
    ASSERT_TRUE(condition.lock());
    std::thread signaller([&] {
        // The waiter gave the mutex up: this thread can take it.
        condition.lock();
        ready = true;
        condition.signal();
        condition.unlock();
    });
    while (!ready)
        ASSERT_TRUE(condition.wait());
    // Back from the wait holding the mutex again.
    EXPECT_FALSE(onOtherThread([&] { return condition.tryLock(); }));
    condition.unlock();
    signaller.join();
}

struct ReleaseCase {
    uint32_t initial;
    uint32_t maximum;
    int releases;            // how many release calls
    int acceptedReleases;    // how many of them return true
};

class SemaphoreReleaseTest : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(SemaphoreReleaseTest, ReleaseStopsAtTheMaximum)
{
    const ReleaseCase& c = GetParam();
    Semaphore semaphore("counted", c.initial, c.maximum);
    int accepted = 0;
    for (int i = 0; i < c.releases; ++i)
        accepted += semaphore.release() ? 1 : 0;
    EXPECT_EQ(accepted, c.acceptedReleases);
    // The count is what was there plus what was accepted: no more, no less.
    const int expectedCount = int(c.initial) + c.acceptedReleases;
    for (int i = 0; i < expectedCount; ++i)
        ASSERT_TRUE(semaphore.tryAcquire()) << i;
    EXPECT_FALSE(semaphore.tryAcquire());
}

INSTANTIATE_TEST_SUITE_P(Cases, SemaphoreReleaseTest,
                         ::testing::Values(ReleaseCase{1, 1, 1, 0},      // full: refused
                                           ReleaseCase{0, 1, 2, 1},      // one place
                                           ReleaseCase{2, 5, 5, 3},
                                           ReleaseCase{0, 0, 1000, 1000},  // no maximum
                                           ReleaseCase{7, 0, 3, 3}));

TEST(SemaphoreTest, AcquireForTimesOutAndLeavesTheLockFree)
{
    Semaphore semaphore("stream start", 0, 1);
    LogCapture capture;
    const auto start = Clock::now();
    EXPECT_FALSE(semaphore.acquireFor(100));
    const long long waited = millisecondsSince(start);
    EXPECT_GE(waited, 95);
    EXPECT_LT(waited, 2000);
    EXPECT_EQ(capture.text(), "");
    // Another thread can take the lock: the timed-out wait does not hold it.
    EXPECT_TRUE(onOtherThread([&] {
        bool had = semaphore.tryLock();
        if (had)
            semaphore.unlock();
        return had;
    }));
}

TEST(SemaphoreTest, ReleaseDuringAcquireForEndsTheWait)
{
    Semaphore semaphore("first callback", 0, 1);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(semaphore.release());
    });
    const auto start = Clock::now();
    EXPECT_TRUE(semaphore.acquireFor(5000));
    EXPECT_LT(millisecondsSince(start), 4000);
    releaser.join();
    EXPECT_FALSE(semaphore.tryAcquire());
}

TEST(SemaphoreTest, AcquireWaitsForEachRelease)
{
    Semaphore semaphore("producer", 0, 0);
    constexpr int kItems = 200;
    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i)
            semaphore.release();
    });
    for (int i = 0; i < kItems; ++i)
        ASSERT_TRUE(semaphore.acquire());
    producer.join();
    EXPECT_FALSE(semaphore.tryAcquire());
}
