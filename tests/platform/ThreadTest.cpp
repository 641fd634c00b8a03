// Win32 threads and priorities, the clocks and the processor instructions.
#include <windows.h>
#include <win32/Intrin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ThreadRecord {
    DWORD reportedId = 0;
    int priorityInThread = THREAD_PRIORITY_ERROR_RETURN;
    BOOL setResult = FALSE;
    int requested = THREAD_PRIORITY_NORMAL;
};

DWORD WINAPI recordThread(LPVOID parameter)
{
    auto* record = static_cast<ThreadRecord*>(parameter);
    record->reportedId = GetCurrentThreadId();
    record->setResult = SetThreadPriority(GetCurrentThread(), record->requested);
    record->priorityInThread = GetThreadPriority(GetCurrentThread());
    return 7;
}

TEST(Thread, RunsReportsItsIdAndExitCode)
{
    ThreadRecord record;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, recordThread, &record, 0, &id);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(record.reportedId, id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(thread), id);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));
}

DWORD WINAPI waitForEvent(LPVOID parameter)
{
    WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
    return 1;
}

TEST(Thread, StillActiveWhileRunningAndSuspendedUntilResumed)
{
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 64 * 1024, waitForEvent, go, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);   // still suspended
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(go);
}

struct SelfCloser {
    std::atomic<HANDLE> ownHandle{nullptr};
    std::atomic<int> closed{-1};
};

DWORD WINAPI closeOwnHandle(LPVOID parameter)
{
    auto* record = static_cast<SelfCloser*>(parameter);
    while (!record->ownHandle.load())
        Sleep(1);
    record->closed = CloseHandle(record->ownHandle.load());
    return 0;
}

TEST(Thread, MayCloseItsOwnHandleWhileRunning)
{
    SelfCloser record;
    HANDLE thread = CreateThread(nullptr, 0, closeOwnHandle, &record, CREATE_SUSPENDED, nullptr);
    record.ownHandle = thread;
    ResumeThread(thread);
    for (int i = 0; i < 5000 && record.closed < 0; ++i)
        Sleep(1);
    EXPECT_EQ(record.closed.load(), TRUE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);   // that handle is gone
}

TEST(ThreadPriority, LoweringWorksAndIsReadBack)
{
    for (int level : {THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_IDLE}) {
        ThreadRecord record;
        record.requested = level;
        HANDLE thread = CreateThread(nullptr, 0, recordThread, &record, 0, nullptr);
        WaitForSingleObject(thread, 5000);
        EXPECT_TRUE(record.setResult) << level;
        EXPECT_EQ(record.priorityInThread, level);
        CloseHandle(thread);
    }
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 5));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetThreadPriority(reinterpret_cast<HANDLE>(0x40), THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Without the privilege to raise priorities, a raise fails harmlessly: FALSE with
// ERROR_PRIVILEGE_NOT_HELD, the thread keeps its priority and runs on. Run in a child
// that gives up root, so the test holds for privileged and unprivileged runs alike.
TEST(ThreadPriority, RaiseWithoutPrivilegeFailsHarmlessly)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(10);
        ThreadRecord record;
        record.requested = THREAD_PRIORITY_HIGHEST;
        HANDLE thread = CreateThread(nullptr, 0, recordThread, &record, 0, nullptr);
        if (WaitForSingleObject(thread, 5000) != WAIT_OBJECT_0)
            _exit(11);
        if (record.setResult)
            _exit(12);   // the system allowed it: not the case under test
        if (record.priorityInThread != THREAD_PRIORITY_NORMAL)
            _exit(13);
        if (SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL)
            || GetLastError() != static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD))
            _exit(14);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 12)
        GTEST_SKIP() << "this system lets unprivileged threads raise their priority";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Clock, CountersAdvanceWithSleep)
{
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000LL);
    DWORD ticksBefore = timeGetTime();
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    Sleep(25);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    DWORD ticksAfter = timeGetTime();
    EXPECT_GE(after.QuadPart - before.QuadPart, 25LL * 1000000);
    EXPECT_GE(static_cast<DWORD>(ticksAfter - ticksBefore), 24u);
    // Both clocks are the same monotonic clock.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    EXPECT_LE(static_cast<DWORD>(static_cast<uint64_t>(now.QuadPart / 1000000) - timeGetTime()) + 1u, 2u);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
}

TEST(Intrinsics, ProcessorIdentificationAndTimeStampCounter)
{
    int regs[4];
    __cpuid(regs, 0);
    EXPECT_GE(regs[0], 1);
    char vendor[13] = {};
    std::memcpy(vendor, &regs[1], 4);
    std::memcpy(vendor + 4, &regs[3], 4);
    std::memcpy(vendor + 8, &regs[2], 4);
    EXPECT_EQ(std::strlen(vendor), 12u);
    unsigned long long first = __rdtsc();
    Sleep(1);
    EXPECT_GT(__rdtsc(), first);
}

} // namespace
