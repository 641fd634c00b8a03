// Win32 mutexes, events, semaphores, critical sections and waiting.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Runs body on a thread of its own and waits for it.
template <class Body>
void onOtherThread(Body body)
{
    std::thread thread(body);
    thread.join();
}

DWORD waitFromOtherThread(HANDLE handle, DWORD milliseconds)
{
    DWORD result = 0;
    onOtherThread([&] { result = WaitForSingleObject(handle, milliseconds); });
    return result;
}

TEST(Mutex, OwnerWaitsAtOnceOthersTimeOutUntilReleased)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(waitFromOtherThread(mutex, 0), WAIT_TIMEOUT);
    EXPECT_EQ(waitFromOtherThread(mutex, 30), 258u);

    // Recursive: two acquisitions need two releases.
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(waitFromOtherThread(mutex, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));

    DWORD result = 0;
    BOOL released = FALSE;
    onOtherThread([&] {
        result = WaitForSingleObject(mutex, 0);
        released = ReleaseMutex(mutex);
    });
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_TRUE(released);
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST(Mutex, ReleaseByAThreadThatDoesNotOwnItFails)
{
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);   // owned by this thread
    BOOL released = TRUE;
    DWORD error = 0;
    onOtherThread([&] {
        released = ReleaseMutex(mutex);
        error = GetLastError();
    });
    EXPECT_FALSE(released);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    CloseHandle(mutex);
}

TEST(Mutex, EndingThreadAbandonsItsMutexToTheNextWaiter)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    onOtherThread([&] { ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); });
    EXPECT_EQ(WaitForSingleObject(mutex, 1000), WAIT_ABANDONED);
    // The waiter owns it now; the next acquisition is ordinary.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(Event, ManualResetStaysSignalledUntilReset)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    // A signal given while nobody waits is not lost.
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(waitFromOtherThread(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Event, ManualResetReleasesEveryWaiterAutoResetOnlyOne)
{
    for (BOOL manual : {TRUE, FALSE}) {
        HANDLE event = CreateEventA(nullptr, manual, FALSE, nullptr);
        std::atomic<int> woken{0};
        std::thread a([&] { woken += WaitForSingleObject(event, 2000) == WAIT_OBJECT_0; });
        std::thread b([&] { woken += WaitForSingleObject(event, 2000) == WAIT_OBJECT_0; });
        Sleep(50);
        SetEvent(event);
        if (!manual) {
            Sleep(100);
            EXPECT_EQ(woken.load(), 1);
            SetEvent(event);   // lets the second one go
        }
        a.join();
        b.join();
        EXPECT_EQ(woken.load(), 2) << "manual " << manual;
        EXPECT_EQ(WaitForSingleObject(event, 0), manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        CloseHandle(event);
    }
}

// The condition's wait: the mutex and the event together, wait for all.
TEST(WaitForMultipleObjects, MutexAndEventAreTakenOnlyTogether)
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE both[2] = {mutex, event};

    // Mutex free, event clear: times out, and the mutex was not taken.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 30), WAIT_TIMEOUT);
    EXPECT_EQ(waitFromOtherThread(mutex, 0), WAIT_OBJECT_0);   // that thread ends: abandons it
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    ReleaseMutex(mutex);

    // Event set, mutex held elsewhere: the waiter returns only once the mutex is free.
    std::atomic<bool> holderRelease{false};
    std::atomic<bool> holderHasIt{false};
    std::thread holder([&] {
        WaitForSingleObject(mutex, INFINITE);
        holderHasIt = true;
        while (!holderRelease)
            Sleep(1);
        ReleaseMutex(mutex);
    });
    while (!holderHasIt)
        Sleep(1);
    SetEvent(event);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 30), WAIT_TIMEOUT);
    holderRelease = true;
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 2000), WAIT_OBJECT_0);
    holder.join();
    // This thread now owns the mutex; the manual event stays set.
    EXPECT_EQ(waitFromOtherThread(mutex, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));

    // Wait for any: the lowest signalled index.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    HANDLE reversed[2] = {event, mutex};
    EXPECT_EQ(WaitForMultipleObjects(2, reversed, FALSE, 0), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForMultipleObjects(2, reversed, FALSE, 0), WAIT_OBJECT_0 + 1);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    CloseHandle(event);
}

TEST(WaitForMultipleObjects, RefusesBadArguments)
{
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE twice[2] = {event, event};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, twice, FALSE, 0), WAIT_FAILED);
    CloseHandle(event);
}

TEST(Handles, StaleAndMadeUpHandlesFailWithInvalidHandle)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    HANDLE reused = CreateEventA(nullptr, TRUE, TRUE, nullptr);   // may take the same slot
    const HANDLE bad[] = {event, reinterpret_cast<HANDLE>(1), reinterpret_cast<HANDLE>(0x12345678),
                          reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0xDEADBEEF00000010ull)), nullptr,
                          INVALID_HANDLE_VALUE};
    for (HANDLE handle : bad) {
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED) << handle;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << handle;
        EXPECT_FALSE(SetEvent(handle));
        EXPECT_FALSE(ReleaseMutex(handle));
        if (handle != INVALID_HANDLE_VALUE) {   // which is also the current process's pseudo handle
            EXPECT_FALSE(CloseHandle(handle));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        }
    }
    // The closed handle's slot, reused, still answers only to the new handle.
    EXPECT_EQ(WaitForSingleObject(reused, 0), WAIT_OBJECT_0);
    // A handle of the wrong kind is refused too.
    EXPECT_FALSE(ReleaseMutex(reused));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(reused);
}

TEST(Semaphore, CountsAndRefusesToPassItsMaximum)
{
    HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 2, nullptr);
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 10), WAIT_TIMEOUT);
    EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, nullptr), nullptr);
    CloseHandle(semaphore);
}

TEST(NamedObjects, SameNameOpensTheSameObject)
{
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, "kx-test-event");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateEventW(nullptr, TRUE, FALSE, L"kx-test-event");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_NE(second, nullptr);
    SetEvent(first);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "kx-test-event"), nullptr);   // name taken by another kind
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(first);
    CloseHandle(second);
}

TEST(CriticalSection, IsRecursiveAndTryEnterNeverWaits)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    BOOL other = TRUE;
    onOtherThread([&] { other = TryEnterCriticalSection(&section); });
    EXPECT_FALSE(other);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    onOtherThread([&] {
        other = TryEnterCriticalSection(&section);
        if (other)
            LeaveCriticalSection(&section);
    });
    EXPECT_TRUE(other);
    DeleteCriticalSection(&section);
}

} // namespace
