// Position, size, stacking and visibility: SetWindowPos, ShowWindow, EnableWindow and
// the coordinate functions.
#include "window/WindowPlacement.h"

#include <algorithm>

#include "gdi/Surface.h"
#include "window/InputRouter.h"
#include "window/MessageLoop.h"
#include "window/Painting.h"
#include "window/Presenter.h"

namespace korvex::win {

namespace {

constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

void restack(Window* w, HWND insertAfter)
{
    Window* parent = w->parent;
    if (parent == nullptr) {
        return;
    }
    auto& v = parent->children;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        v.insert(v.begin(), w);
    } else if (insertAfter == HWND_BOTTOM) {
        v.push_back(w);
    } else {
        Window* after = WindowTree::find(insertAfter, false);
        auto it = after != nullptr ? std::find(v.begin(), v.end(), after) : v.end();
        if (it == v.end()) {
            v.insert(v.begin(), w);
        } else {
            v.insert(it + 1, w);
        }
    }
}

void invalidateWhole(Window* w)
{
    invalidateLocked(w, nullptr, true, true, true, false);
}

}  // namespace

bool recalcClientLocked(Lock& lock, Window* w)
{
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = w->rect;
    p.rgrc[1] = w->rect;
    p.rgrc[2] = w->rect;
    callProcLocked(lock, w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!w->alive()) {
        return false;
    }
    const RECT& c = p.rgrc[0];
    RECT ins{std::max<LONG>(0, c.left - w->rect.left), std::max<LONG>(0, c.top - w->rect.top),
             std::max<LONG>(0, w->rect.right - c.right), std::max<LONG>(0, w->rect.bottom - c.bottom)};
    const bool changed = ins.left != w->clientInsets.left || ins.top != w->clientInsets.top ||
                         ins.right != w->clientInsets.right || ins.bottom != w->clientInsets.bottom;
    w->clientInsets = ins;
    return changed;
}

BOOL setWindowPosLocked(Lock& lock, Window* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                        bool fromPresenter)
{
    if (w == nullptr || w->special || !w->alive()) {
        return FALSE;
    }
    WindowRef keep(w);
    WINDOWPOS wp{w->handle, insertAfter, x, y, cx, cy, flags & 0x67FF};
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->width();
        wp.cy = w->height();
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        callProcLocked(lock, w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!w->alive()) {
            return FALSE;
        }
    }
    flags = wp.flags;
    const RECT oldRect = w->rect;
    const RECT oldClient = w->clientRectLocal();
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    RECT newRect = oldRect;
    if (!(flags & SWP_NOMOVE)) {
        newRect.left = wp.x;
        newRect.top = wp.y;
    }
    const int newW = (flags & SWP_NOSIZE) ? oldRect.right - oldRect.left : std::max(0, wp.cx);
    const int newH = (flags & SWP_NOSIZE) ? oldRect.bottom - oldRect.top : std::max(0, wp.cy);
    newRect.right = newRect.left + newW;
    newRect.bottom = newRect.top + newH;
    const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    const bool sized = newW != oldRect.right - oldRect.left || newH != oldRect.bottom - oldRect.top;
    w->rect = newRect;
    bool frameChanged = (flags & SWP_FRAMECHANGED) != 0;
    if (sized || frameChanged) {
        frameChanged = recalcClientLocked(lock, w) || frameChanged;
        if (!w->alive()) {
            return FALSE;
        }
    }
    bool restacked = false;
    if (!(flags & SWP_NOZORDER)) {
        restack(w, wp.hwndInsertAfter);
        restacked = true;
        if (wp.hwndInsertAfter == HWND_TOPMOST) {
            w->exStyle |= WS_EX_TOPMOST;
        } else if (wp.hwndInsertAfter == HWND_NOTOPMOST) {
            w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        }
    }
    bool shown = false;
    bool hidden = false;
    if ((flags & SWP_SHOWWINDOW) && !wasVisible) {
        w->style |= WS_VISIBLE;
        shown = true;
    } else if ((flags & SWP_HIDEWINDOW) && wasVisible) {
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        hidden = true;
    }
    const bool nativeTop = w->parent == WindowTree::desktop();
    if (nativeTop && sized) {
        auto surface = gdi::Surface::create(std::max(1, newW), std::max(1, newH), false);
        if (surface && w->surface) {
            surface->copyFrom(*w->surface);
        }
        if (surface) {
            w->surface = surface;
        }
    }
    if (nativeTop) {
        Presenter& p = presenter();
        // A change the window manager made is already on the native window: echoing it
        // back would move a decorated window by its frame.
        if ((moved || sized) && !fromPresenter) {
            p.placeNative(w);
        }
        if (shown) {
            p.showNative(w, true);
        } else if (hidden) {
            p.showNative(w, false);
        } else if (restacked && wasVisible && !(flags & SWP_NOACTIVATE)) {
            p.raise(w, false);
        }
    }
    if (!(flags & SWP_NOREDRAW)) {
        if (w->isTopLevel()) {
            if (shown || (sized && (w->style & WS_VISIBLE)) || (frameChanged && (w->style & WS_VISIBLE))) {
                invalidateWhole(w);
            }
        } else if (hidden) {
            invalidateParentAreaLocked(w, oldRect);
        } else if (shown) {
            invalidateWhole(w);
        } else if ((w->style & WS_VISIBLE) && (moved || sized || frameChanged || restacked)) {
            if (moved || sized) {
                invalidateParentAreaLocked(w, oldRect);
            }
            invalidateWhole(w);
        }
    }
    if (hidden) {
        windowGoingAwayLocked(lock, w, false);
        if (!w->alive()) {
            return FALSE;
        }
    }
    const RECT newClient = w->clientRectLocal();
    WINDOWPOS done{w->handle, wp.hwndInsertAfter, w->rect.left, w->rect.top, w->width(), w->height(), flags};
    if (!moved && newClient.left == oldClient.left && newClient.top == oldClient.top) {
        done.flags |= kNoClientMove;
    }
    if (newClient.right - newClient.left == oldClient.right - oldClient.left &&
        newClient.bottom - newClient.top == oldClient.bottom - oldClient.top) {
        done.flags |= kNoClientSize;
    }
    if (!(flags & SWP_NOSENDCHANGING) || moved || sized || shown || hidden) {
        callProcLocked(lock, w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
        if (!w->alive()) {
            return TRUE;
        }
    }
    if (w->isTopLevel() && (w->style & WS_VISIBLE) && !(flags & SWP_NOACTIVATE) &&
        !(w->exStyle & WS_EX_NOACTIVATE) && (shown || !(flags & SWP_NOZORDER)) &&
        w->threadId == currentThreadId() && w->parent == WindowTree::desktop()) {
        setActiveLocked(lock, *QueueRegistry::current(), w, WA_ACTIVE);
    }
    return TRUE;
}

BOOL showWindowLocked(Lock& lock, Window* w, int cmd)
{
    WindowRef keep(w);
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool child = !w->isTopLevel();
    bool activate = !child;
    bool showIt = true;
    switch (cmd) {
    case SW_HIDE: showIt = false; break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
        break;
    case SW_SHOW: break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: activate = false; break;
    case SW_SHOWMINIMIZED:
        w->style = (w->style & ~static_cast<DWORD>(WS_MAXIMIZE)) | WS_MINIMIZE;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        w->style = (w->style & ~static_cast<DWORD>(WS_MAXIMIZE)) | WS_MINIMIZE;
        activate = false;
        break;
    case SW_SHOWMAXIMIZED:
        w->style = (w->style & ~static_cast<DWORD>(WS_MINIMIZE)) | WS_MAXIMIZE;
        break;
    default:
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!showIt) {
        if (!wasVisible) {
            return FALSE;
        }
        callProcLocked(lock, w, WM_SHOWWINDOW, FALSE, 0);
        if (w->alive()) {
            setWindowPosLocked(lock, w, nullptr, 0, 0, 0, 0,
                               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return TRUE;
    }
    if (!wasVisible) {
        callProcLocked(lock, w, WM_SHOWWINDOW, TRUE, 0);
        if (!w->alive()) {
            return FALSE;
        }
        setWindowPosLocked(lock, w, nullptr, 0, 0, 0, 0,
                           SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE));
    } else if (activate && w->threadId == currentThreadId()) {
        setActiveLocked(lock, *QueueRegistry::current(), w, WA_ACTIVE);
    }
    return wasVisible ? TRUE : FALSE;
}

}  // namespace korvex::win

using namespace korvex::win;
namespace gdi = korvex::gdi;

KXAPI BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    LockedWindow w(hWnd);
    if (w == nullptr || w->special) {
        return FALSE;
    }
    return showWindowLocked(w.lock(), w, nCmdShow);
}

KXAPI BOOL IsWindowVisible(HWND hWnd)
{
    LockedWindow w(hWnd, false);
    return w != nullptr && WindowTree::reallyVisible(w) ? TRUE : FALSE;
}

KXAPI BOOL IsIconic(HWND hWnd)
{
    LockedWindow w(hWnd, false);
    return w != nullptr && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

KXAPI BOOL IsZoomed(HWND hWnd)
{
    LockedWindow w(hWnd, false);
    return w != nullptr && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

KXAPI BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    LockedWindow w(hWnd);
    if (w == nullptr || w->special) {
        return FALSE;
    }
    WindowRef keep(w);
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (bEnable && wasDisabled) {
        w->style &= ~static_cast<DWORD>(WS_DISABLED);
        sendLocked(w.lock(), w, WM_ENABLE, TRUE, 0);
    } else if (!bEnable && !wasDisabled) {
        w->style |= WS_DISABLED;
        if (auto q = w->queue.lock()) {
            if (w->threadId == currentThreadId()) {
                Window* focus = WindowTree::find(q->focus, false);
                if (focus != nullptr && (focus == w || WindowTree::isDescendant(w, focus))) {
                    setFocusLocked(w.lock(), *q, nullptr);
                }
                if (w->alive() && q->capture == w->handle) {
                    releaseCaptureLocked(w.lock(), *q);
                }
            }
        }
        if (w->alive()) {
            sendLocked(w.lock(), w, WM_ENABLE, FALSE, 0);
        }
    }
    return wasDisabled ? TRUE : FALSE;
}

KXAPI BOOL IsWindowEnabled(HWND hWnd)
{
    LockedWindow w(hWnd);
    return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

KXAPI BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    LockedWindow w(hWnd);
    if (w == nullptr || w->special) {
        return FALSE;
    }
    return setWindowPosLocked(w.lock(), w, hWndInsertAfter, X, Y, cx, cy, uFlags);
}

KXAPI BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

KXAPI BOOL BringWindowToTop(HWND hWnd)
{
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

KXAPI BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    if (lpRect == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return FALSE;
    }
    *lpRect = WindowTree::screenRect(w);
    return TRUE;
}

KXAPI BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    if (lpRect == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return FALSE;
    }
    *lpRect = WindowTree::clientRect(w);
    return TRUE;
}

KXAPI BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    LockedWindow w(hWnd);
    if (w == nullptr || lpPoint == nullptr) {
        return FALSE;
    }
    const POINT o = WindowTree::screenClientOrigin(w);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

KXAPI BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    LockedWindow w(hWnd);
    if (w == nullptr || lpPoint == nullptr) {
        return FALSE;
    }
    const POINT o = WindowTree::screenClientOrigin(w);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

KXAPI int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    Lock lock(globalMutex());
    Window* from = hWndFrom == nullptr ? WindowTree::desktop() : WindowTree::find(hWndFrom);
    Window* to = hWndTo == nullptr ? WindowTree::desktop() : WindowTree::find(hWndTo);
    if (from == nullptr || to == nullptr) {
        return 0;
    }
    const POINT a = WindowTree::screenClientOrigin(from);
    const POINT b = WindowTree::screenClientOrigin(to);
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    for (UINT i = 0; lpPoints != nullptr && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    setLastError(0);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace {

bool containsScreen(Window* w, POINT pt)
{
    const RECT r = WindowTree::screenRect(w);
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

Window* deepestAt(Window* w, POINT pt)
{
    const POINT co = WindowTree::screenClientOrigin(w);
    const RECT c = WindowTree::clientRect(w);
    if (pt.x < co.x || pt.x >= co.x + c.right || pt.y < co.y || pt.y >= co.y + c.bottom) {
        return w;
    }
    for (Window* child : w->children) {
        if (child->alive() && (child->style & WS_VISIBLE) && !(child->style & WS_DISABLED) &&
            containsScreen(child, pt)) {
            return deepestAt(child, pt);
        }
    }
    return w;
}

}  // namespace

KXAPI HWND WindowFromPoint(POINT Point)
{
    Lock lock(globalMutex());
    for (Window* top : WindowTree::allTopLevels()) {
        if ((top->style & WS_VISIBLE) && containsScreen(top, Point)) {
            return deepestAt(top, Point)->handle;
        }
    }
    return nullptr;
}

KXAPI HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags)
{
    LockedWindow w(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    const RECT c = WindowTree::clientRect(w);
    if (!w->special && (pt.x < 0 || pt.y < 0 || pt.x >= c.right || pt.y >= c.bottom)) {
        return nullptr;
    }
    for (Window* child : w->children) {
        if (!child->alive()) {
            continue;
        }
        if ((flags & CWP_SKIPINVISIBLE) && !(child->style & WS_VISIBLE)) {
            continue;
        }
        if ((flags & CWP_SKIPDISABLED) && (child->style & WS_DISABLED)) {
            continue;
        }
        if ((flags & CWP_SKIPTRANSPARENT) && (child->exStyle & WS_EX_TRANSPARENT)) {
            continue;
        }
        if (pt.x >= child->rect.left && pt.x < child->rect.right && pt.y >= child->rect.top &&
            pt.y < child->rect.bottom) {
            return child->handle;
        }
    }
    return w->handle;
}

KXAPI HWND ChildWindowFromPoint(HWND hWndParent, POINT Point)
{
    return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}

KXAPI BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    if (lpRect == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT ins = WindowTree::defaultInsets(dwStyle, dwExStyle, !(dwStyle & WS_CHILD),
                                               bMenu ? GetSystemMetrics(SM_CYMENU) : 0);
    lpRect->left -= ins.left;
    lpRect->top -= ins.top;
    lpRect->right += ins.right;
    lpRect->bottom += ins.bottom;
    return TRUE;
}

KXAPI BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu)
{
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

KXAPI HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    LockedWindow w(hWndChild);
    if (w == nullptr || w->special) {
        return nullptr;
    }
    if (w->threadId != currentThreadId()) {
        setLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    Window* parent = hWndNewParent == nullptr ? WindowTree::desktop() : WindowTree::find(hWndNewParent);
    if (parent == nullptr) {
        return nullptr;
    }
    if (parent == w || WindowTree::isDescendant(w, parent)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    WindowRef keep(w);
    Window* old = w->parent;
    const HWND oldHandle = old->handle;
    if (w->style & WS_VISIBLE) {
        invalidateParentAreaLocked(w, w->rect);
    }
    const bool wasNative = old == WindowTree::desktop();
    const bool nowNative = parent == WindowTree::desktop();
    if (wasNative && !nowNative) {
        presenter().destroyNative(w);
        w->native = nullptr;
        w->surface.reset();
    }
    WindowTree::unlinkFromParent(w);
    WindowTree::linkToParent(w, parent, false);
    if (nowNative && !wasNative) {
        w->surface = gdi::Surface::create(std::max(1, w->width()), std::max(1, w->height()), false);
        presenter().createNative(w);
        if (w->style & WS_VISIBLE) {
            presenter().showNative(w, true);
        }
    }
    if (w->style & WS_VISIBLE) {
        invalidateLocked(w, nullptr, true, true, true, false);
    }
    return oldHandle;
}
