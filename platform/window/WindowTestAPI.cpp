// Test driving: injected input and running the loop until idle or for a time.
#include <kx/WindowTestAPI.h>

#include "window/MessageLoop.h"
#include "window/Presenter.h"

using namespace korvex::win;

namespace {

BOOL injectMouse(HWND hwnd, int x, int y, RawInput::Type type, int button, bool down, int delta)
{
    LockedWindow w(hwnd);
    if (w == nullptr || w->special) {
        return FALSE;
    }
    Window* top = WindowTree::topLevelOf(w);
    const POINT o = WindowTree::screenClientOrigin(w);
    RawInput in;
    in.type = type;
    in.top = top->handle;
    in.screen = POINT{o.x + x, o.y + y};
    in.button = button;
    in.down = down;
    in.delta = delta;
    in.time = tickCount();
    queueRawInputLocked(in);
    return TRUE;
}

// Whether anything but a timer that is not due waits on the thread.
bool hasWorkLocked(ThreadQueue& q)
{
    return !q.posted.empty() || !q.rawInput.empty() || !q.cookedInput.empty() || !q.incoming.empty() ||
           q.quitPosted || paintPendingLocked(q) || timerTimeoutLocked(q) == 0;
}

// Dispatches everything waiting; false when WM_QUIT came (it is put back).
bool drain(uint64_t deadline)
{
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return false;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
        if (monotonicMs() > deadline) {
            break;
        }
    }
    return true;
}

}  // namespace

KXAPI BOOL kxInjectMouseMove(HWND hwnd, int x, int y)
{
    return injectMouse(hwnd, x, y, RawInput::Type::MouseMove, 0, false, 0);
}

KXAPI BOOL kxInjectMouseButton(HWND hwnd, int x, int y, int button, BOOL down)
{
    if (button < KX_MOUSE_LEFT || button > KX_MOUSE_X2) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return injectMouse(hwnd, x, y, RawInput::Type::MouseMove, 0, false, 0) &&
           injectMouse(hwnd, x, y, RawInput::Type::MouseButton, button, down != FALSE, 0);
}

KXAPI BOOL kxInjectClick(HWND hwnd, int x, int y)
{
    return kxInjectMouseButton(hwnd, x, y, KX_MOUSE_LEFT, TRUE) &&
           kxInjectMouseButton(hwnd, x, y, KX_MOUSE_LEFT, FALSE);
}

KXAPI BOOL kxInjectMouseWheel(HWND hwnd, int x, int y, int delta)
{
    return injectMouse(hwnd, x, y, RawInput::Type::MouseMove, 0, false, 0) &&
           injectMouse(hwnd, x, y, RawInput::Type::MouseWheel, 0, false, delta);
}

KXAPI BOOL kxInjectKey(UINT vk, BOOL down, WCHAR ch)
{
    if (vk == 0 || vk > 255) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedQueue q;
    Window* target = WindowTree::find(q->active, false);
    if (target == nullptr) {
        target = WindowTree::find(q->focus, false);
    }
    if (target == nullptr) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RawInput in;
    in.type = RawInput::Type::Key;
    in.top = WindowTree::topLevelOf(target)->handle;
    in.vk = vk;
    in.down = down != FALSE;
    in.ch = ch;
    in.screen = InputState::get().cursor;
    in.time = tickCount();
    queueRawInputLocked(in);
    return TRUE;
}

KXAPI BOOL kxInjectText(LPCWSTR text)
{
    if (text == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (const wchar_t* p = text; *p != 0; ++p) {
        const wchar_t c = *p;
        UINT vk = 0;
        if (c >= L'a' && c <= L'z') {
            vk = static_cast<UINT>(c - 32);
        } else if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) {
            vk = static_cast<UINT>(c);
        } else if (c == L' ') {
            vk = VK_SPACE;
        } else if (c == L'\t') {
            vk = VK_TAB;
        } else if (c == L'\r' || c == L'\n') {
            vk = VK_RETURN;
        }
        // Keys without a virtual key of their own type through a key the program ignores.
        const UINT key = vk != 0 ? vk : 0xE7;   // VK_PACKET
        const WCHAR ch = c == L'\n' ? L'\r' : c;
        if (!kxInjectKey(key, TRUE, ch) || !kxInjectKey(key, FALSE, 0)) {
            return FALSE;
        }
    }
    return TRUE;
}

KXAPI BOOL kxRunUntilIdle(DWORD timeoutMs)
{
    const uint64_t deadline = monotonicMs() + timeoutMs;
    for (;;) {
        if (!drain(deadline)) {
            return FALSE;
        }
        {
            LockedQueue q;
            presentPaintedLocked();
            const uint64_t now = monotonicMs();
            const int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
            const bool settled = presenter().settleLocked(left);
            if (!hasWorkLocked(*q)) {
                if (settled) {
                    presentPaintedLocked();
                    return TRUE;
                }
            }
        }
        if (monotonicMs() >= deadline) {
            return FALSE;
        }
    }
}

KXAPI BOOL kxRunFor(DWORD ms)
{
    const uint64_t deadline = monotonicMs() + ms;
    for (;;) {
        if (!drain(UINT64_MAX)) {
            return FALSE;
        }
        const uint64_t now = monotonicMs();
        if (now >= deadline) {
            return TRUE;
        }
        LockedQueue q;
        if (hasWorkLocked(*q)) {
            continue;
        }
        idleLocked(q.lock(), *q, false);
        int wait = static_cast<int>(deadline - now);
        const int timer = timerTimeoutLocked(*q);
        if (timer >= 0 && timer < wait) {
            wait = timer;
        }
        waitForWorkLocked(q.lock(), *q, wait);
    }
}

KXAPI void kxSetIdleHook(KxIdleHook hook, void* context)
{
    LockedQueue q;
    q->idleHook = hook;
    q->idleContext = context;
}
