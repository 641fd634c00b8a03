// Message queues: retrieval order, filters, the quit request, posting from other
// threads (and waking the loop without spinning), sending across threads, timers,
// WM_PAINT regeneration and nested modal loops.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "MessageLog.h"
#include "ThreadCpuTime.h"
#include "kx/WindowTestAPI.h"

namespace {

using korvex::test::threadCpuMs;

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageLog::get().clear();
        window = CreateWindowExW(0, testClass(L"KxMessagesClass"), L"m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                 100, nullptr, nullptr, nullptr, nullptr);
        child = CreateWindowExW(0, L"KxMessagesClass", L"c", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, window, nullptr,
                                nullptr, nullptr);
        other = CreateWindowExW(0, L"KxMessagesClass", L"o", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
        kxRunUntilIdle(2000);
        MessageLog::get().clear();
    }
    void TearDown() override
    {
        DestroyWindow(window);
        DestroyWindow(other);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HWND window = nullptr;
    HWND child = nullptr;
    HWND other = nullptr;
};

}  // namespace

TEST_F(MessagesTest, RetrievalOrderIsPostedInputPaintTimer)
{
    SetTimer(window, 1, 10, nullptr);
    InvalidateRect(window, nullptr, TRUE);
    kxInjectMouseMove(window, 100, 50);
    PostMessageW(window, WM_USER, 1, 0);
    PostMessageW(window, WM_USER, 2, 0);
    Sleep(30);   // the timer is due too
    MSG m;
    std::vector<std::pair<UINT, HWND>> order;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        order.emplace_back(m.message, m.hwnd);
        DispatchMessageW(&m);
        if (m.message == WM_TIMER) {
            break;
        }
    }
    KillTimer(window, 1);
    // The child is painted after its parent (which does not clip its children).
    const std::vector<std::pair<UINT, HWND>> expected = {
        {WM_USER, window}, {WM_USER, window}, {WM_MOUSEMOVE, window},
        {WM_PAINT, window}, {WM_PAINT, child}, {WM_TIMER, window}};
    EXPECT_EQ(order, expected);
}

TEST_F(MessagesTest, QuitComesAfterPostedMessagesWithItsExitCode)
{
    PostQuitMessage(7);
    PostMessageW(window, WM_USER, 0, 0);
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(MessagesTest, WindowFilterTakesDescendantsAndLeavesTheRest)
{
    PostMessageW(other, WM_USER, 1, 0);
    PostMessageW(child, WM_USER, 2, 0);
    PostMessageW(nullptr, WM_USER, 3, 0);   // a thread message
    PostQuitMessage(0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, child);
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekMessageW(&m, window, 0, 0, PM_REMOVE)) << "other windows, thread messages and WM_QUIT stay";
    ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, 3u);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, other);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    // A filter window that is not there fails.
    EXPECT_EQ(GetMessageW(&m, reinterpret_cast<HWND>(0x4242), 0, 0), -1);
}

TEST_F(MessagesTest, RangeFilterPicksMessagesOutOfOrderButQuitAlwaysComes)
{
    PostMessageW(window, WM_USER + 1, 0, 0);
    PostMessageW(window, WM_USER + 5, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 5));
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE)) << "PM_NOREMOVE left it";
    PostQuitMessage(3);
    EXPECT_EQ(GetMessageW(&m, nullptr, WM_USER + 100, WM_USER + 200), FALSE);
}

TEST_F(MessagesTest, PostFromAnotherThreadWakesAWaitingLoopThatUsesNoProcessor)
{
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        PostMessageW(window, WM_USER + 3, 42, 0);
    });
    const double cpu0 = threadCpuMs();
    const double t0 = nowMs();
    MSG m;
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    const double waited = nowMs() - t0;
    const double cpu = threadCpuMs() - cpu0;
    poster.join();
    ASSERT_EQ(got, TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 3));
    EXPECT_EQ(m.wParam, 42u);
    EXPECT_GE(waited, 250.0);
    EXPECT_LT(waited, 3000.0);
    EXPECT_LT(cpu, 50.0) << "the wait must block, not spin";

    const DWORD me = GetCurrentThreadId();
    std::thread threadPoster([me] { PostThreadMessageW(me, WM_USER + 4, 9, 0); });
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    threadPoster.join();
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 4));
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

namespace {

std::atomic<DWORD> gProcThread{0};
HWND gWorkerWindow = nullptr;
LRESULT CALLBACK crossThreadProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 10) {
        gProcThread = GetCurrentThreadId();
        return static_cast<LRESULT>(w * 2);
    }
    if (m == WM_USER + 11) {
        // Sends back to the thread that is waiting for this very answer.
        return SendMessageW(gWorkerWindow, WM_USER + 12, w, 0) + 1;
    }
    if (m == WM_USER + 12) {
        return static_cast<LRESULT>(w * 10);
    }
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

TEST_F(MessagesTest, SendFromAnotherThreadRunsOnTheOwnerAndCanSendBack)
{
    const wchar_t* cls = testClass(L"KxCrossThreadClass", crossThreadProc);
    HWND target = CreateWindowExW(0, cls, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::atomic<LRESULT> first{0};
    std::atomic<LRESULT> second{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        gWorkerWindow = CreateWindowExW(0, cls, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        first = SendMessageW(target, WM_USER + 10, 21, 0);
        second = SendMessageW(target, WM_USER + 11, 4, 0);
        DestroyWindow(gWorkerWindow);
        done = true;
        PostMessageW(target, WM_NULL, 0, 0);
    });
    MSG m;
    while (!done && GetMessageW(&m, nullptr, 0, 0) > 0) {
        DispatchMessageW(&m);
    }
    worker.join();
    EXPECT_EQ(first, 42);
    EXPECT_EQ(gProcThread, GetCurrentThreadId());
    EXPECT_EQ(second, 41);
    DestroyWindow(target);
}

TEST_F(MessagesTest, TimersRepeatUntilKilledAndNeverPileUp)
{
    SetTimer(window, 7, 15, nullptr);
    const double t0 = nowMs();
    int ticks = 0;
    MSG m;
    while (ticks < 4 && GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (m.message == WM_TIMER && m.hwnd == window && m.wParam == 7) {
            ++ticks;
        }
        DispatchMessageW(&m);
    }
    EXPECT_EQ(ticks, 4);
    EXPECT_GE(nowMs() - t0, 45.0) << "four ticks of 15 ms take at least three periods";

    // Long after the timer is due, only one WM_TIMER waits.
    Sleep(100);
    EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));

    EXPECT_TRUE(KillTimer(window, 7));
    EXPECT_FALSE(KillTimer(window, 7));
    Sleep(40);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

namespace {
int gTimerProcCalls = 0;
UINT_PTR gTimerProcId = 0;
void CALLBACK countingTimerProc(HWND, UINT msg, UINT_PTR id, DWORD)
{
    if (msg == WM_TIMER) {
        ++gTimerProcCalls;
        gTimerProcId = id;
    }
}
}  // namespace

TEST_F(MessagesTest, ThreadTimerCallsItsProcedureThroughDispatch)
{
    const UINT_PTR id = SetTimer(nullptr, 0, 10, countingTimerProc);
    ASSERT_NE(id, 0u);
    kxRunFor(60);
    EXPECT_GE(gTimerProcCalls, 2);
    EXPECT_EQ(gTimerProcId, id);
    KillTimer(nullptr, id);
    // A WM_TIMER forged with some function pointer calls nothing.
    MSG forged{};
    forged.message = WM_TIMER;
    forged.wParam = id;
    forged.lParam = reinterpret_cast<LPARAM>(countingTimerProc);
    const int before = gTimerProcCalls;
    DispatchMessageW(&forged);
    EXPECT_EQ(gTimerProcCalls, before);
}

TEST_F(MessagesTest, TimerWaitsBehindPostedMessagesAndDiesWithItsWindow)
{
    SetTimer(child, 3, 10, nullptr);
    Sleep(20);
    for (int i = 0; i < 3; ++i) {
        PostMessageW(window, WM_USER, i, 0);
    }
    MSG m;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    }
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    DestroyWindow(child);
    Sleep(20);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(SetTimer(other, 1, 10, nullptr), 1u);
    UINT_PTR fromThread = 1;
    std::thread t([&] { fromThread = SetTimer(other, 2, 10, nullptr); });
    t.join();
    EXPECT_EQ(fromThread, 0u) << "a timer of another thread's window is refused";
    KillTimer(other, 1);
}

namespace {
LRESULT CALLBACK lazyPainter(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        return 0;   // never validates
    }
    return DefWindowProcW(h, m, w, l);
}
}  // namespace

TEST_F(MessagesTest, PaintIsRetrievedAgainUntilTheWindowIsValidated)
{
    HWND w = CreateWindowExW(0, testClass(L"KxLazyPaint", lazyPainter), L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50,
                             50, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessageW(&m, w, WM_PAINT, WM_PAINT, PM_REMOVE)) << i;
        DispatchMessageW(&m);
    }
    ValidateRect(w, nullptr);
    EXPECT_FALSE(PeekMessageW(&m, w, WM_PAINT, WM_PAINT, PM_REMOVE));
    DestroyWindow(w);
}

namespace {

// A modal loop in a window procedure, as a dialog runs one, that ends on WM_USER + 21.
bool gModalDone = false;
int gNestedSeen = 0;
LRESULT CALLBACK modalProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 20) {
        MSG msg;
        gModalDone = false;
        while (!gModalDone && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            DispatchMessageW(&msg);
        }
        return 5;
    }
    if (m == WM_USER + 21) {
        gModalDone = true;
        return 0;
    }
    if (m == WM_USER + 22) {
        ++gNestedSeen;
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

void answerModal(void* context)
{
    // Runs when the modal loop has nothing to do: acts as the user would.
    HWND w = static_cast<HWND>(context);
    PostMessageW(w, WM_USER + 22, 0, 0);
    PostMessageW(w, WM_USER + 21, 0, 0);
    kxSetIdleHook(nullptr, nullptr);
}

}  // namespace

TEST_F(MessagesTest, NestedModalLoopIsAnsweredThroughTheIdleHook)
{
    HWND w = CreateWindowExW(0, testClass(L"KxModalClass", modalProc), L"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                             nullptr, nullptr, nullptr);
    kxSetIdleHook(answerModal, w);
    EXPECT_EQ(SendMessageW(w, WM_USER + 20, 0, 0), 5);
    EXPECT_EQ(gNestedSeen, 1);
    DestroyWindow(w);
}
