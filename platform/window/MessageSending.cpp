// Calling window procedures and sending messages, within a thread and across threads.
#include <cstring>
#include <string>
#include <vector>

#include <kx/Utf8Prefix.h>

#include "core/WideText.h"
#include "posix/PlatformText.h"
#include "window/MessageLoop.h"

namespace korvex::win {

namespace {

bool isTextMessage(UINT msg)
{
    switch (msg) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_NCCREATE:
    case WM_CREATE:
        return true;
    default:
        return false;
    }
}

// Runs a UTF-8 procedure for a caller with wide arguments. Converted strings are locals that live
// until the procedure returns, so it must copy any text it wants to keep.
LRESULT wideToAnsiCall(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETTEXT: {
        const std::string s = utf8FromWide(reinterpret_cast<const wchar_t*>(lParam));
        // A null text stays null instead of turning into an empty string.
        return proc(hwnd, msg, wParam, lParam ? reinterpret_cast<LPARAM>(s.c_str()) : 0);
    }
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) {
            return proc(hwnd, msg, wParam, lParam);
        }
        // The caller's size counts wide characters, and one can take up to four UTF-8 bytes: room
        // for 10 becomes a buffer of 41 bytes.
        std::vector<char> buffer(size_t(wParam) * 4 + 1, 0);
        LRESULT n = proc(hwnd, msg, static_cast<WPARAM>(buffer.size()), reinterpret_cast<LPARAM>(buffer.data()));
        if (n < 0) {
            n = 0;
        }
        // The procedure's count is not relied on: negative becomes 0 and anything above the buffer
        // size is cut to it, so the conversion stays inside the buffer.
        const std::wstring w = wideFromUtf8(buffer.data(), static_cast<int>(std::min<size_t>(size_t(n), buffer.size())));
        return static_cast<LRESULT>(platform::copyToBuffer(w, reinterpret_cast<wchar_t*>(lParam), size_t(wParam)));
    }
    case WM_NCCREATE:
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs == nullptr) {
            return proc(hwnd, msg, wParam, lParam);
        }
        const std::string name = utf8FromWide(cs->lpszName);
        std::string cls;
        CREATESTRUCTA a;
        // Both forms of the structure have the same layout and differ in the type of their string
        // pointers, so a byte copy carries the other fields over. The procedure gets this copy,
        // and changes it makes there do not reach the caller.
        std::memcpy(&a, cs, sizeof(a));
        a.lpszName = cs->lpszName ? name.c_str() : nullptr;
        // A class given as an atom is a small integer in the pointer, not text; reading it as a
        // string would crash. The copied value is left as it is.
        if (cs->lpszClass != nullptr && !IS_INTRESOURCE(cs->lpszClass)) {
            cls = utf8FromWide(cs->lpszClass);
            a.lpszClass = cls.c_str();
        }
        return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&a));
    }
    default:
        return proc(hwnd, msg, wParam, lParam);
    }
}

// The mirror of wideToAnsiCall: a wide procedure is run for a caller with UTF-8 arguments, under
// the same rules for string lifetime.
LRESULT ansiToWideCall(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETTEXT: {
        const std::wstring w = wideFromUtf8(reinterpret_cast<const char*>(lParam));
        return proc(hwnd, msg, wParam, lParam ? reinterpret_cast<LPARAM>(w.c_str()) : 0);
    }
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) {
            return proc(hwnd, msg, wParam, lParam);
        }
        std::vector<wchar_t> buffer(size_t(wParam) + 1, 0);
        LRESULT n = proc(hwnd, msg, static_cast<WPARAM>(buffer.size()), reinterpret_cast<LPARAM>(buffer.data()));
        if (n < 0) {
            n = 0;
        }
        const std::string s = utf8FromWide(buffer.data(), static_cast<int>(std::min<size_t>(size_t(n), buffer.size())));
        auto* out = reinterpret_cast<char*>(lParam);
        // The limit is in bytes and leaves one for the terminator: a caller's size of 10 allows at
        // most 9 bytes of text. The test for 0 above keeps this subtraction from wrapping around.
        const size_t count = kxUtf8PrefixLength(s.data(), s.size(), size_t(wParam) - 1);
        std::memcpy(out, s.c_str(), count);
        out[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_NCCREATE:
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs == nullptr) {
            return proc(hwnd, msg, wParam, lParam);
        }
        const std::wstring name = wideFromUtf8(cs->lpszName);
        std::wstring cls;
        CREATESTRUCTW w;
        std::memcpy(&w, cs, sizeof(w));
        w.lpszName = cs->lpszName ? name.c_str() : nullptr;
        if (cs->lpszClass != nullptr && !IS_INTRESOURCE(cs->lpszClass)) {
            cls = wideFromUtf8(cs->lpszClass);
            w.lpszClass = cls.c_str();
        }
        return proc(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&w));
    }
    default:
        return proc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT invokeProc(WNDPROC proc, bool procUnicode, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                   bool argsUnicode)
{
    if (proc == nullptr) {
        return 0;
    }
    if (procUnicode == argsUnicode || !isTextMessage(msg)) {
        return proc(hwnd, msg, wParam, lParam);
    }
    return argsUnicode ? wideToAnsiCall(proc, hwnd, msg, wParam, lParam)
                       : ansiToWideCall(proc, hwnd, msg, wParam, lParam);
}

LRESULT callProcLocked(Lock& lock, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode)
{
    if (w == nullptr || !w->alive() || w->special) {
        return 0;
    }
    // The procedure may destroy its own window. The reference is declared before Unlocked, so it
    // is released last, when the lock is held again.
    WindowRef keep(w);
    // Everything the call needs is read while the lock is held, since another thread may change
    // the window once it is released.
    const WNDPROC proc = w->proc;
    const bool procUnicode = w->unicode;
    const HWND hwnd = w->handle;
    Unlocked unlocked(lock);
    return invokeProc(proc, procUnicode, hwnd, msg, wParam, lParam, unicode);
}

// A window that is null, dead or special, or whose thread has gone, yields 0, which callers cannot
// tell from a procedure's own answer of 0. On the same thread notifyOnly has no effect and the
// procedure's result is returned.
LRESULT sendLocked(Lock& lock, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, bool notifyOnly)
{
    if (w == nullptr || !w->alive() || w->special) {
        return 0;
    }
    if (w->threadId == currentThreadId()) {
        return callProcLocked(lock, w, msg, wParam, lParam, unicode);
    }
    std::shared_ptr<ThreadQueue> target = w->queue.lock();
    if (!target || !target->alive) {
        return 0;
    }
    std::shared_ptr<ThreadQueue> self = QueueRegistry::current();
    // Sender and receiver share ownership, so the record outlives its removal from the incoming
    // list and the sender can still read the result.
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = w->handle;
    sent->message = msg;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->unicode = unicode;
    sent->notifyOnly = notifyOnly;
    sent->sender = self;
    target->incoming.push_back(sent);
    target->wake();
    if (notifyOnly) {
        return TRUE;
    }
    while (!sent->done) {
        // The thread being waited for may itself be sending to this one. Serving those sends here
        // lets both go on, but it also means that window procedures can run on this thread in the
        // middle of a send.
        processIncomingSendsLocked(lock, *self);
        if (sent->done) {
            break;
        }
        waitForWorkLocked(lock, *self, -1);
    }
    return sent->result;
}

void processIncomingSendsLocked(Lock& lock, ThreadQueue& q)
{
    while (!q.incoming.empty()) {
        std::shared_ptr<SentMessage> sent = q.incoming.front();
        // The entry is taken out before the procedure runs, because that procedure may send or
        // retrieve messages and come back to this loop, which would otherwise handle it twice.
        q.incoming.pop_front();
        Window* w = WindowTree::find(sent->hwnd, false);
        LRESULT result = 0;
        // The window may have been destroyed since the message was queued. The send is then
        // completed with result 0, so that the waiting sender is released.
        if (w != nullptr && w->threadId == q.tid) {
            // A counter rather than a flag, because a procedure can receive further sends while it
            // runs; InSendMessage reports TRUE until the outermost one is finished.
            ++q.inSend;
            result = callProcLocked(lock, w, sent->message, sent->wParam, sent->lParam, sent->unicode);
            --q.inSend;
        }
        sent->result = result;
        sent->done = true;
        if (auto sender = sent->sender.lock()) {
            sender->wake();
        }
    }
}

// The thread-only filter accepts messages without a window and no filter accepts everything.
// Otherwise the window itself matches by handle before any lookup, and other handles must resolve
// to a descendant.
bool MessageFilter::matchesWindow(HWND hwnd) const
{
    if (threadOnly) {
        return hwnd == nullptr;
    }
    if (window == nullptr) {
        return true;
    }
    if (hwnd == window->handle) {
        return true;
    }
    Window* w = WindowTree::find(hwnd, false);
    return w != nullptr && WindowTree::isDescendant(window, w);
}

}  // namespace korvex::win

using namespace korvex::win;

KXAPI LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (lpPrevWndFunc == nullptr) {
        return 0;
    }
    // The arguments are passed on as they are, with no text conversion and without taking the
    // lock.
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

KXAPI LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (lpPrevWndFunc == nullptr) {
        return 0;
    }
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

static LRESULT sendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, bool unicode)
{
    Lock lock(globalMutex());
    if (hWnd == HWND_BROADCAST) {
        // Sending releases the lock while procedures run, so windows may be destroyed during the
        // loop. References keep the objects valid, and sendLocked passes over those no longer
        // alive.
        std::vector<WindowRef> tops;
        for (Window* w : WindowTree::allTopLevels()) {
            tops.emplace_back(w);
        }
        for (WindowRef& w : tops) {
            // Other threads are notified without waiting, so one that does not answer cannot hold
            // up the broadcast; windows of this thread are still called directly.
            sendLocked(lock, w.get(), Msg, wParam, lParam, unicode, true);
        }
        return 0;
    }
    Window* w = WindowTree::find(hWnd);
    if (w == nullptr) {
        return 0;
    }
    return sendLocked(lock, w, Msg, wParam, lParam, unicode);
}

KXAPI LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return sendMessage(hWnd, Msg, wParam, lParam, true);
}

KXAPI LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return sendMessage(hWnd, Msg, wParam, lParam, false);
}

KXAPI BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return FALSE;
    }
    sendLocked(w.lock(), w, Msg, wParam, lParam, true, true);
    // TRUE means that the window was found, not that its procedure has run or what it answered.
    return TRUE;
}

KXAPI BOOL InSendMessage()
{
    Lock lock(globalMutex());
    return QueueRegistry::current()->inSend > 0 ? TRUE : FALSE;
}
