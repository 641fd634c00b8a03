// Keyboard focus, active and foreground window, mouse capture and the key state.
#include "window/InputRouter.h"
#include "window/MessageLoop.h"
#include "window/Presenter.h"

namespace korvex::win {

// Keeps a thread queue's focus, active and capture handles, along with the shared foreground and
// global capture in InputState, and tells windows when these change. The exported setters check
// the window and then go through the Locked functions. Setting the focus may first activate the
// top-level window, and activating nothing clears the focus, so these two functions call each
// other. Messages are sent in the middle of a change and their handlers may destroy windows, hence
// the WindowRef holders and the repeated alive() checks.
HWND setFocusLocked(Lock& lock, ThreadQueue& q, Window* w)
{
    const HWND old = q.focus;
    WindowRef keep(w);
    if (w != nullptr) {
        if (!w->alive() || w->special || w->threadId != q.tid) {
            return nullptr;
        }
        // The top-level window has to be active before a window in it takes the focus. Handling
        // WM_ACTIVATE may itself set the focus, as onActivate does, or destroy w, so both are
        // looked at again afterwards.
        Window* top = WindowTree::topLevelOf(w);
        if (top != nullptr && top->handle != q.active && top->parent == WindowTree::desktop()) {
            setActiveLocked(lock, q, top, WA_ACTIVE);
            if (!w->alive()) {
                return nullptr;
            }
        }
    }
    const HWND next = w != nullptr ? w->handle : nullptr;
    if (q.focus == next) {
        return old;
    }
    // Read again rather than taken from old, because the activation above may have moved the
    // focus; old remains the caller's result.
    const HWND losing = q.focus;
    if (Window* lw = WindowTree::find(losing, false)) {
        sendLocked(lock, lw, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
    }
    // The WM_KILLFOCUS handler may have destroyed w, and a dead window must not become the focus.
    if (w != nullptr && !w->alive()) {
        return old;
    }
    q.focus = next;
    if (w != nullptr) {
        sendLocked(lock, w, WM_SETFOCUS, reinterpret_cast<WPARAM>(losing), 0);
    }
    return old;
}

HWND setActiveLocked(Lock& lock, ThreadQueue& q, Window* top, int how)
{
    const HWND old = q.active;
    WindowRef keep(top);
    // Activating the window that is already active sends nothing and returns it; a dead window or
    // one of another thread gives null. A null top passes through and means that nothing is to be
    // active.
    if (top != nullptr && (top->handle == old || !top->alive() || top->threadId != q.tid)) {
        return top->handle == old ? old : nullptr;
    }
    const HWND next = top != nullptr ? top->handle : nullptr;
    // The old window is told while q.active still names it, and the new one only after q.active
    // has changed. The high word of WM_ACTIVATE's wParam says whether the receiver is minimized;
    // onActivate takes no focus in that case.
    if (Window* ow = WindowTree::find(old, false)) {
        WindowRef keepOld(ow);
        sendLocked(lock, ow, WM_NCACTIVATE, FALSE, 0);
        if (ow->alive()) {
            sendLocked(lock, ow, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (ow->style & WS_MINIMIZE) ? 1 : 0),
                       reinterpret_cast<LPARAM>(next));
        }
    }
    q.active = next;
    if (top != nullptr && top->alive()) {
        InputState::get().foreground = next;
        sendLocked(lock, top, WM_NCACTIVATE, TRUE, 0);
        if (top->alive()) {
            sendLocked(lock, top, WM_ACTIVATE, MAKEWPARAM(how, (top->style & WS_MINIMIZE) ? 1 : 0),
                       reinterpret_cast<LPARAM>(old));
        }
    } else {
        // Without a live window to activate, the focus is dropped as well. setFocusLocked skips
        // its activation step for null, so it does not call back into this function.
        Window* focus = WindowTree::find(q.focus, false);
        if (focus != nullptr) {
            setFocusLocked(lock, q, nullptr);
        }
    }
    return old;
}

HWND setCaptureLocked(Lock& lock, ThreadQueue& q, Window* w)
{
    const HWND old = q.capture;
    const HWND next = w != nullptr ? w->handle : nullptr;
    // Both records change before WM_CAPTURECHANGED goes out, so its handler already sees the new
    // capture. captureGlobal is what queueRawInputLocked uses to pick the thread that gets mouse
    // input.
    q.capture = next;
    InputState::get().captureGlobal = next;
    if (old != nullptr && old != next) {
        if (Window* ow = WindowTree::find(old, false)) {
            sendLocked(lock, ow, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(next));
        }
    }
    return old;
}

void releaseCaptureLocked(Lock& lock, ThreadQueue& q)
{
    const HWND old = q.capture;
    if (old == nullptr) {
        return;
    }
    q.capture = nullptr;
    InputState& s = InputState::get();
    // Another thread may have taken the global capture since; it is cleared only if it is still
    // this thread's window.
    if (s.captureGlobal == old) {
        s.captureGlobal = nullptr;
    }
    if (Window* ow = WindowTree::find(old, false)) {
        sendLocked(lock, ow, WM_CAPTURECHANGED, 0, 0);
    }
}

// Takes capture, focus and activation away from a window about to be hidden or destroyed, and
// hands the last two on. It does nothing unless called on the window's own thread, whose queue it
// changes.
void windowGoingAwayLocked(Lock& lock, Window* w, bool destroying)
{
    std::shared_ptr<ThreadQueue> q = w->queue.lock();
    if (!q || w->threadId != currentThreadId()) {
        return;
    }
    WindowRef keep(w);
    // True if the handle names w or a window below it, since a child's focus or capture is lost
    // with its ancestor.
    auto within = [w](HWND h) {
        Window* x = WindowTree::find(h, false);
        return x != nullptr && (x == w || WindowTree::isDescendant(w, x));
    };
    if (within(q->capture)) {
        releaseCaptureLocked(lock, *q);
    }
    if (within(q->focus)) {
        // A child passes the focus to its parent if that is still alive and visible; otherwise,
        // and for a top-level window, the focus becomes null.
        Window* parent = w->isTopLevel() ? nullptr : w->parent;
        if (parent != nullptr && (!parent->alive() || !WindowTree::reallyVisible(parent) ||
                                  parent->state != WindowState::Alive)) {
            parent = nullptr;
        }
        setFocusLocked(lock, *q, parent);
    }
    if (q->active == w->handle) {
        Window* next = nullptr;
        Window* owner = w->owner;
        // A successor must belong to the same thread because setActiveLocked refuses others; it
        // must also be visible, enabled and directly under the desktop.
        auto usable = [w](Window* c) {
            return c != nullptr && c != w && c->alive() && c->state == WindowState::Alive && c->threadId == w->threadId &&
                   (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && c->parent == WindowTree::desktop();
        };
        // The owner comes first, so closing a dialog returns to the window it belongs to. Failing
        // that, the first usable top-level window is taken, but not one owned by a window that is
        // being destroyed.
        if (usable(owner)) {
            next = owner;
        } else {
            for (Window* top : WindowTree::allTopLevels()) {
                if (usable(top) && !(destroying && top->owner == w)) {
                    next = top;
                    break;
                }
            }
        }
        setActiveLocked(lock, *q, next, WA_ACTIVE);
    }
}

}  // namespace korvex::win

using namespace korvex::win;

KXAPI HWND SetFocus(HWND hWnd)
{
    LockedQueue q;
    Window* w = nullptr;
    if (hWnd != nullptr) {
        w = WindowTree::find(hWnd);
        if (w == nullptr || w->threadId != q->tid) {
            return nullptr;
        }
    }
    return setFocusLocked(q.lock(), *q, w);
}

KXAPI HWND GetFocus()
{
    LockedQueue q;
    // The stored handle may have outlived its window, so it is looked up before it is returned.
    return WindowTree::find(q->focus, false) != nullptr ? q->focus : nullptr;
}

KXAPI HWND SetActiveWindow(HWND hWnd)
{
    LockedQueue q;
    Window* w = nullptr;
    if (hWnd != nullptr) {
        w = WindowTree::find(hWnd);
        if (w == nullptr || w->threadId != q->tid) {
            return nullptr;
        }
        // A child stands for its top-level window, as only those are activated.
        w = WindowTree::topLevelOf(w);
    }
    return setActiveLocked(q.lock(), *q, w, WA_ACTIVE);
}

KXAPI HWND GetActiveWindow()
{
    LockedQueue q;
    return WindowTree::find(q->active, false) != nullptr ? q->active : nullptr;
}

KXAPI BOOL SetForegroundWindow(HWND hWnd)
{
    LockedWindow w(hWnd);
    if (w == nullptr || w->special) {
        return FALSE;
    }
    Window* top = WindowTree::topLevelOf(w);
    InputState::get().foreground = top->handle;
    if (top->parent == WindowTree::desktop() && top->native != nullptr && (top->style & WS_VISIBLE)) {
        presenter().raise(top, true);
    }
    // Only a window of the calling thread is activated here, through that thread's queue; for one
    // of another thread, the foreground record and the raise are all that happens.
    if (top->threadId == currentThreadId()) {
        setActiveLocked(w.lock(), *QueueRegistry::current(), top, WA_ACTIVE);
    }
    return TRUE;
}

KXAPI HWND GetForegroundWindow()
{
    Lock lock(globalMutex());
    const HWND f = InputState::get().foreground;
    return WindowTree::find(f, false) != nullptr ? f : nullptr;
}

KXAPI HWND SetCapture(HWND hWnd)
{
    LockedQueue q;
    Window* w = WindowTree::find(hWnd);
    if (w == nullptr || w->special || w->threadId != q->tid) {
        return nullptr;
    }
    const HWND old = setCaptureLocked(q.lock(), *q, w);
    return WindowTree::find(old, false) != nullptr ? old : nullptr;
}

KXAPI BOOL ReleaseCapture()
{
    Lock lock(globalMutex());
    releaseCaptureLocked(lock, *QueueRegistry::current());
    return TRUE;
}

KXAPI HWND GetCapture()
{
    LockedQueue q;
    return WindowTree::find(q->capture, false) != nullptr ? q->capture : nullptr;
}

KXAPI SHORT GetKeyState(int nVirtKey)
{
    if (nVirtKey < 0 || nVirtKey > 255) {
        return 0;
    }
    Lock lock(globalMutex());
    const BYTE s = QueueRegistry::current()->keyState[nVirtKey];
    // The down bit fills the upper bits to make the result negative, and the toggle bit stays in
    // bit 0: a state of 0x81 gives 0xFF81. This state advances as the thread's input is cooked, so
    // it can lag behind GetAsyncKeyState.
    return static_cast<SHORT>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

KXAPI SHORT GetAsyncKeyState(int vKey)
{
    if (vKey < 0 || vKey > 255) {
        return 0;
    }
    Lock lock(globalMutex());
    const BYTE s = InputState::get().asyncKeys[vKey];
    return static_cast<SHORT>((s & 0x80) ? 0x8000 : 0);
}

KXAPI BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (lpPoint == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Lock lock(globalMutex());
    *lpPoint = InputState::get().cursor;
    return TRUE;
}

KXAPI BOOL SetCursorPos(int X, int Y)
{
    Lock lock(globalMutex());
    InputState::get().cursor = POINT{X, Y};
    return TRUE;
}

KXAPI UINT GetDoubleClickTime()
{
    // In milliseconds; cookMouse measures double clicks against it.
    return 500;
}

KXAPI BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
    if (lpEventTrack == nullptr || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedQueue q;
    if (lpEventTrack->dwFlags & TME_QUERY) {
        lpEventTrack->hwndTrack = q->leaveTrack;
        lpEventTrack->dwFlags = q->leaveTrack != nullptr ? (TME_LEAVE | (q->leaveFlags & TME_NONCLIENT)) : 0;
        lpEventTrack->dwHoverTime = 0;
        return TRUE;
    }
    Window* w = WindowTree::find(lpEventTrack->hwndTrack);
    if (w == nullptr) {
        return FALSE;
    }
    if (lpEventTrack->dwFlags & TME_CANCEL) {
        // Cancelling for a window that is not the tracked one changes nothing and still succeeds.
        if ((lpEventTrack->dwFlags & TME_LEAVE) && q->leaveTrack == w->handle) {
            q->leaveTrack = nullptr;
            q->leaveFlags = 0;
        }
        return TRUE;
    }
    if (lpEventTrack->dwFlags & TME_LEAVE) {
        // mouseWindow is the window that cookMouse last found for the pointer. The request holds
        // for one leave message, as postLeave clears it.
        if (q->mouseWindow == w->handle) {
            q->leaveTrack = w->handle;
            q->leaveFlags = lpEventTrack->dwFlags;
        } else {
            // The pointer is not over the window: it has left already.
            MSG m{};
            m.hwnd = w->handle;
            m.message = (lpEventTrack->dwFlags & TME_NONCLIENT) ? 0x02A2 : WM_MOUSELEAVE;
            m.time = tickCount();
            m.pt = InputState::get().cursor;
            postLocked(*q, m);
        }
    }
    return TRUE;
}
