// Message queues: posting, retrieval in Win32's order, waiting, translation,
// dispatch and timers.
#include <poll.h>

#include <algorithm>

#include "window/InputRouter.h"
#include "window/MessageLoop.h"
#include "window/Painting.h"
#include "window/Presenter.h"

namespace korvex::win {

namespace {

// Feeds a thread's message loop. Posted messages and input wait in the thread's ThreadQueue, while
// quit, paint and timer messages are made from its state at the moment of retrieval. GetMessage,
// PeekMessage and WaitMessage look through peekLocked; the two that block alternate it with
// idleLocked and waitForWorkLocked. TranslateMessage then posts the character of a key message,
// and dispatch hands a message to its window or timer procedure. The global lock guards this state
// but is released around poll, hooks and procedures, so references into the queue must not be used
// after such calls.
MSG makeMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = tickCount();
    m.pt = InputState::get().cursor;
    return m;
}

// Finds a matching message in a deque; drops messages of windows that have gone.
bool takeFrom(std::deque<MSG>& queue, const MessageFilter& f, MSG* out, bool remove)
{
    for (auto it = queue.begin(); it != queue.end();) {
        // Stale entries are erased even when the caller only peeks or the filter excludes them.
        // Thread messages have a null hwnd and are exempt, since they belong to no window.
        if (it->hwnd != nullptr && WindowTree::find(it->hwnd, false) == nullptr) {
            it = queue.erase(it);
            continue;
        }
        if (f.matchesWindow(it->hwnd) && f.matchesMessage(it->message)) {
            *out = *it;
            if (remove) {
                queue.erase(it);
            }
            return true;
        }
        ++it;
    }
    return false;
}

// Records what GetMessageTime and GetMessagePos report. The position packs x in the low and y in
// the high 16 bits, so (100, -5) becomes 0xFFFB0064; readers must sign-extend each half.
void noteRetrieved(ThreadQueue& q, const MSG& m)
{
    q.lastMessageTime = static_cast<LONG>(m.time);
    q.lastMessagePos = static_cast<DWORD>(MAKELONG(static_cast<SHORT>(m.pt.x), static_cast<SHORT>(m.pt.y)));
}

}  // namespace

void postLocked(ThreadQueue& q, const MSG& msg)
{
    q.posted.push_back(msg);
    q.wake();
}

// The result goes straight to poll as its timeout, where -1 means no limit. With now at 1200 and
// the nearest timer due at 1500 it is 300.
int timerTimeoutLocked(ThreadQueue& q)
{
    if (q.timers.empty()) {
        return -1;
    }
    const uint64_t now = monotonicMs();
    uint64_t next = UINT64_MAX;
    for (const Timer& t : q.timers) {
        next = std::min(next, t.due);
    }
    if (next <= now) {
        return 0;
    }
    const uint64_t wait = next - now;
    // The 64-bit wait is capped at the largest int, because a plain cast could turn negative and
    // make poll wait without limit.
    return wait > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(wait);
}

void purgeWindowLocked(ThreadQueue& q, HWND hwnd)
{
    auto drop = [hwnd](std::deque<MSG>& d) {
        d.erase(std::remove_if(d.begin(), d.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }), d.end());
    };
    drop(q.posted);
    drop(q.cookedInput);
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                   q.timers.end());
}

// Looks in a fixed order: sends from other threads, posted messages, cooked input, raw input,
// quit, paint, timers. Each source is reached when the earlier ones hold nothing that matches, so
// a steady flow of posted messages delays painting and timers.
PeekResult peekLocked(Lock& lock, ThreadQueue& q, MSG* out, const MessageFilter& f, bool remove)
{
    for (;;) {
        processIncomingSendsLocked(lock, q);
        if (takeFrom(q.posted, f, out, remove)) {
            noteRetrieved(q, *out);
            return PeekResult::Message;
        }
        if (takeFrom(q.cookedInput, f, out, remove)) {
            noteRetrieved(q, *out);
            return PeekResult::Message;
        }
        // Raw input is cooked whatever the filter says, because the messages it will become are
        // not known yet. One item is taken per round, so posts and sends caused by it are seen
        // before the next item.
        if (!q.rawInput.empty()) {
            // Turning input into messages may call window procedures: look again after.
            cookOneInputLocked(lock, q);
            continue;
        }
        // Quit ignores the message range but is held back while the caller filters on a window.
        // Since it is a flag and not a queue entry, matching messages posted after PostQuitMessage
        // still come out first.
        if (q.quitPosted && f.window == nullptr) {
            *out = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
            if (remove) {
                q.quitPosted = false;
            }
            noteRetrieved(q, *out);
            return PeekResult::Quit;
        }
        if (f.matchesMessage(WM_PAINT) && !f.threadOnly) {
            if (Window* w = findPaintWindowLocked(q, f)) {
                *out = makeMessage(w->handle, WM_PAINT, 0, 0);
                // No paint message is stored in the queue; clearing internalPaint on removal stops
                // that request from producing another one.
                if (remove) {
                    w->internalPaint = false;
                }
                noteRetrieved(q, *out);
                return PeekResult::Message;
            }
        }
        if (f.matchesMessage(WM_TIMER) && !q.timers.empty()) {
            const uint64_t now = monotonicMs();
            for (Timer& t : q.timers) {
                if (t.due > now || !f.matchesWindow(t.hwnd)) {
                    continue;
                }
                if (t.hwnd != nullptr && WindowTree::find(t.hwnd, false) == nullptr) {
                    continue;
                }
                *out = makeMessage(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
                if (remove) {
                    // The next due time counts from now, not from the old due time, so missed
                    // periods collapse into one message. With a period of 10 and a due time of
                    // 1000, retrieval at 1035 gives one WM_TIMER and sets 1045. A peek without
                    // removal leaves the timer due.
                    t.due = now + t.period;
                }
                noteRetrieved(q, *out);
                return PeekResult::Message;
            }
        }
        return PeekResult::None;
    }
}

// Returns without saying why it woke, and the result of poll is ignored: a timeout, a signal and
// real work look alike. Callers must therefore look at the queue again in a loop.
void waitForWorkLocked(Lock& lock, ThreadQueue& q, int timeoutMs)
{
    Presenter& p = presenter();
    p.pumpLocked();
    // Pumping may just have queued work, so this is checked before sleeping, while the lock is
    // still held.
    if (!q.posted.empty() || !q.rawInput.empty() || !q.incoming.empty() || !q.cookedInput.empty()) {
        return;
    }
    const int fd = p.eventFd();
    {
        // Other threads need the lock to post or send, so it must be free during the sleep. Their
        // wake reaches this thread through wakeFd, which poll reports even if it became readable
        // before poll began.
        Unlocked unlocked(lock);
        pollfd fds[2] = {{q.wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
        // A negative native descriptor means there is none, and then just the wake descriptor is
        // polled.
        poll(fds, fd >= 0 ? 2 : 1, timeoutMs);
    }
    q.drainWake();
    p.pumpLocked();
}

void idleLocked(Lock& lock, ThreadQueue& q, bool runHook)
{
    presentPaintedLocked();
    // The hook may run a message loop of its own, which leads back here; inIdleHook keeps it from
    // being entered again. Hook and context are copied first because the queue may change once the
    // lock is released.
    if (runHook && q.idleHook != nullptr && !q.inIdleHook) {
        KxIdleHook hook = q.idleHook;
        void* context = q.idleContext;
        q.inIdleHook = true;
        {
            Unlocked unlocked(lock);
            hook(context);
        }
        q.inIdleHook = false;
    }
}

}  // namespace korvex::win

using namespace korvex::win;

namespace {

// Resolves a message filter; false (with the error set) for a bad window.
bool makeFilter(HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, MessageFilter& f, WindowRef& keep)
{
    f.min = wMsgFilterMin;
    f.max = wMsgFilterMax;
    if (hWnd == reinterpret_cast<HWND>(-1)) {
        f.threadOnly = true;
        return true;
    }
    if (hWnd == nullptr) {
        return true;
    }
    Window* w = WindowTree::find(hWnd);
    if (w == nullptr) {
        return false;
    }
    if (w->threadId != currentThreadId()) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    f.window = w;
    // The reference keeps the Window object in memory while the lock is released during retrieval.
    // The window can still be destroyed meanwhile, which is why getMessage tests alive() in each
    // round.
    keep = WindowRef(w);
    return true;
}

// Returns 1 for a message, 0 for WM_QUIT and -1 for an error, so a caller that tests for nonzero
// takes an error for a message.
BOOL getMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (lpMsg == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    LockedQueue q;
    MessageFilter f;
    WindowRef keep;
    if (!makeFilter(hWnd, wMsgFilterMin, wMsgFilterMax, f, keep)) {
        return -1;
    }
    // Idle work runs once each time the queue runs empty, followed by another look, because the
    // hook may have posted something. Only when that look also finds nothing does the thread
    // sleep, and waking makes the hook due again.
    bool hookDue = true;
    for (;;) {
        if (f.window != nullptr && !f.window->alive()) {
            setLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        const PeekResult r = peekLocked(q.lock(), *q, lpMsg, f, true);
        if (r == PeekResult::Message) {
            return TRUE;
        }
        if (r == PeekResult::Quit) {
            return FALSE;
        }
        if (hookDue) {
            idleLocked(q.lock(), *q, true);
            hookDue = false;
            continue;
        }
        waitForWorkLocked(q.lock(), *q, timerTimeoutLocked(*q));
        hookDue = true;
    }
}

}  // namespace

KXAPI BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    return getMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
}

KXAPI BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    return getMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax);
}

KXAPI BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (lpMsg == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedQueue q;
    MessageFilter f;
    WindowRef keep;
    if (!makeFilter(hWnd, wMsgFilterMin, wMsgFilterMax, f, keep)) {
        return FALSE;
    }
    // This call does not wait, so a program that loops on PeekMessage gets its native events
    // through this pump.
    presenter().pumpLocked();
    const PeekResult r = peekLocked(q.lock(), *q, lpMsg, f, (wRemoveMsg & PM_REMOVE) != 0);
    if (r == PeekResult::None) {
        // Painted areas are still shown when nothing is found, but the idle hook is left to the
        // blocking calls.
        idleLocked(q.lock(), *q, false);
        return FALSE;
    }
    return TRUE;
}

KXAPI BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    return PeekMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg);
}

KXAPI BOOL WaitMessage()
{
    LockedQueue q;
    MessageFilter all;
    bool hookDue = true;
    for (;;) {
        MSG m;
        // The copy in m is thrown away; without removal the message stays for the next GetMessage
        // or PeekMessage.
        if (peekLocked(q.lock(), *q, &m, all, false) != PeekResult::None) {
            return TRUE;
        }
        if (hookDue) {
            idleLocked(q.lock(), *q, true);
            hookDue = false;
            continue;
        }
        waitForWorkLocked(q.lock(), *q, timerTimeoutLocked(*q));
        hookDue = true;
    }
}

KXAPI BOOL TranslateMessage(const MSG* lpMsg)
{
    if (lpMsg == nullptr) {
        return FALSE;
    }
    const UINT m = lpMsg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP) {
        return FALSE;
    }
    // A key release types nothing but still counts as translated.
    if (m == WM_KEYUP || m == WM_SYSKEYUP) {
        return TRUE;
    }
    LockedQueue q;
    // A character already carried in lPrivate wins over a lookup, which would use the shift state
    // of this moment. It is cleared in the posted copy.
    WCHAR ch = static_cast<WCHAR>(lpMsg->lPrivate);
    if (ch == 0) {
        ch = characterOfKeyLocked(*q, static_cast<UINT>(lpMsg->wParam));
    }
    if (ch != 0) {
        MSG c = *lpMsg;
        c.message = m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        c.wParam = ch;
        c.lPrivate = 0;
        // Posted messages are retrieved before cooked input, so the character arrives ahead of the
        // next key even when that key is already queued.
        postLocked(*q, c);
    }
    return TRUE;
}

static LRESULT dispatch(const MSG* lpMsg, bool unicode)
{
    if (lpMsg == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Lock lock(globalMutex());
    if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
        // Only the procedure of a live timer of this thread is called.
        std::shared_ptr<ThreadQueue> q = QueueRegistry::current();
        auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        // A timer killed or given another procedure after its message was retrieved no longer
        // matches, and the message is dropped with result 0. The procedure pointer in lParam is
        // not called on the message's word alone.
        for (const Timer& t : q->timers) {
            if (t.hwnd == lpMsg->hwnd && t.id == lpMsg->wParam && t.proc == proc) {
                // The callback may kill or add timers, which can invalidate t, so the values are
                // copied out and the loop is left right after the call.
                const HWND hwnd = lpMsg->hwnd;
                const UINT_PTR id = t.id;
                Unlocked unlocked(lock);
                proc(hwnd, WM_TIMER, id, tickCount());
                return 0;
            }
        }
        return 0;
    }
    // Thread messages have no procedure to go to; the program's own loop must handle them before
    // dispatching.
    if (lpMsg->hwnd == nullptr) {
        return 0;
    }
    Window* w = WindowTree::find(lpMsg->hwnd);
    if (w == nullptr) {
        return 0;
    }
    return sendLocked(lock, w, lpMsg->message, lpMsg->wParam, lpMsg->lParam, unicode);
}

KXAPI LRESULT DispatchMessageW(const MSG* lpMsg)
{
    return dispatch(lpMsg, true);
}

KXAPI LRESULT DispatchMessageA(const MSG* lpMsg)
{
    return dispatch(lpMsg, false);
}

static BOOL postMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Lock lock(globalMutex());
    if (hWnd == nullptr) {
        postLocked(*QueueRegistry::current(), makeMessage(nullptr, Msg, wParam, lParam));
        return TRUE;
    }
    if (hWnd == HWND_BROADCAST) {
        // Plain Window pointers are enough here because posting does not release the lock. The
        // result is TRUE however many windows received the message.
        for (Window* w : WindowTree::allTopLevels()) {
            if (auto q = w->queue.lock()) {
                postLocked(*q, makeMessage(w->handle, Msg, wParam, lParam));
            }
        }
        return TRUE;
    }
    Window* w = WindowTree::find(hWnd);
    if (w == nullptr) {
        return FALSE;
    }
    std::shared_ptr<ThreadQueue> q = w->queue.lock();
    if (w->special || !q || !q->alive) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    postLocked(*q, makeMessage(hWnd, Msg, wParam, lParam));
    return TRUE;
}

KXAPI BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return postMessage(hWnd, Msg, wParam, lParam);
}

KXAPI BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return postMessage(hWnd, Msg, wParam, lParam);
}

KXAPI BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Lock lock(globalMutex());
    std::shared_ptr<ThreadQueue> q = QueueRegistry::ofThread(idThread);
    if (!q || !q->alive) {
        setLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    postLocked(*q, makeMessage(nullptr, Msg, wParam, lParam));
    return TRUE;
}

KXAPI void PostQuitMessage(int nExitCode)
{
    // A second call before the quit is retrieved replaces the exit code and does not produce a
    // second WM_QUIT.
    LockedQueue q;
    q->quitPosted = true;
    q->quitCode = nExitCode;
    q->wake();
}

KXAPI LONG GetMessageTime()
{
    Lock lock(globalMutex());
    return QueueRegistry::current()->lastMessageTime;
}

KXAPI DWORD GetMessagePos()
{
    Lock lock(globalMutex());
    return QueueRegistry::current()->lastMessagePos;
}

KXAPI UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    LockedQueue q;
    if (hWnd != nullptr) {
        Window* w = WindowTree::find(hWnd);
        if (w == nullptr) {
            return 0;
        }
        // Timers live in the queue of the calling thread, so one for another thread's window would
        // be retrieved by the wrong loop.
        if (w->threadId != q->tid) {
            setLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    // An elapse of 0 is raised to USER_TIMER_MINIMUM, which keeps a timer from being due at every
    // look.
    const UINT period = std::clamp<UINT>(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const uint64_t due = monotonicMs() + period;
    if (hWnd == nullptr) {
        // Thread timers: an existing id is replaced, otherwise a new id is chosen.
        for (Timer& t : q->timers) {
            if (t.hwnd == nullptr && t.id == nIDEvent && nIDEvent != 0) {
                t.period = period;
                t.proc = lpTimerFunc;
                t.due = due;
                return t.id;
            }
        }
        // A requested id that matches no thread timer is ignored and a free one is handed out. If
        // nextTimerId is 5 and 5 is in use, the new timer gets 6 and nextTimerId becomes 7. Zero
        // is skipped because it reports failure.
        UINT_PTR id = q->nextTimerId;
        for (;;) {
            bool used = false;
            for (const Timer& t : q->timers) {
                used = used || (t.hwnd == nullptr && t.id == id);
            }
            if (!used && id != 0) {
                break;
            }
            ++id;
        }
        q->nextTimerId = id + 1;
        q->timers.push_back(Timer{nullptr, id, period, lpTimerFunc, due});
        q->wake();
        return id;
    }
    for (Timer& t : q->timers) {
        if (t.hwnd == hWnd && t.id == nIDEvent) {
            t.period = period;
            t.proc = lpTimerFunc;
            t.due = due;
            return nIDEvent != 0 ? nIDEvent : 1;
        }
    }
    q->timers.push_back(Timer{hWnd, nIDEvent, period, lpTimerFunc, due});
    q->wake();
    // Id 0 is valid for a window timer, but returning 0 would mean failure, so 1 is returned. The
    // stored id stays 0, and that is the value WM_TIMER carries and KillTimer must be given.
    return nIDEvent != 0 ? nIDEvent : 1;
}

KXAPI BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    LockedQueue q;
    if (hWnd != nullptr) {
        Window* w = WindowTree::find(hWnd);
        if (w == nullptr) {
            return FALSE;
        }
        if (w->threadId != q->tid) {
            setLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // WM_TIMER is made at retrieval, so removing the entry is enough; no queued timer message has
    // to be searched for.
    for (auto it = q->timers.begin(); it != q->timers.end(); ++it) {
        if (it->hwnd == hWnd && it->id == uIDEvent) {
            q->timers.erase(it);
            return TRUE;
        }
    }
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
