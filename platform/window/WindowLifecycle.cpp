// CreateWindowEx and DestroyWindow.
#include "window/WindowLifecycle.h"

#include <algorithm>

#include "core/WideText.h"
#include "gdi/Surface.h"
#include "window/InputRouter.h"
#include "window/MessageLoop.h"
#include "window/NonClientHooks.h"
#include "window/Presenter.h"
#include "window/WindowClass.h"
#include "window/WindowPlacement.h"

namespace korvex::win {

namespace {

void sendDestroyTree(Lock& lock, Window* w)
{
    WindowRef keep(w);
    if (!w->destroySent) {
        w->destroySent = true;
        w->state = WindowState::Destroying;
        callProcLocked(lock, w, WM_DESTROY, 0, 0);
    }
    for (WindowRef& c : WindowTree::childrenOf(w)) {
        if (c->alive()) {
            sendDestroyTree(lock, c.get());
        }
    }
}

void sendNcDestroyTree(Lock& lock, Window* w)
{
    WindowRef keep(w);
    for (WindowRef& c : WindowTree::childrenOf(w)) {
        if (c->alive()) {
            sendNcDestroyTree(lock, c.get());
        }
    }
    if (w->alive()) {
        w->state = WindowState::Destroying;
        callProcLocked(lock, w, WM_NCDESTROY, 0, 0);
        finalizeWindowLocked(w);
    }
}

}  // namespace

void finalizeWindowLocked(Window* w)
{
    if (!w->alive() || w->special) {
        return;
    }
    WindowRef keep(w);
    // Children that are somehow still here go with it.
    for (WindowRef& c : WindowTree::childrenOf(w)) {
        finalizeWindowLocked(c.get());
    }
    const HWND h = w->handle;
    // A top-level window's menu bar belongs to it.
    if (w->menu != nullptr && w->isTopLevel()) {
        menuBarHooks().destroy(w->menu);
    }
    w->menu = nullptr;
    if (auto q = w->queue.lock()) {
        purgeWindowLocked(*q, h);
        if (q->focus == h) {
            q->focus = nullptr;
        }
        if (q->active == h) {
            q->active = nullptr;
        }
        if (q->capture == h) {
            q->capture = nullptr;
        }
        if (q->mouseWindow == h) {
            q->mouseWindow = nullptr;
        }
        if (q->leaveTrack == h) {
            q->leaveTrack = nullptr;
        }
    }
    InputState& input = InputState::get();
    if (input.foreground == h) {
        input.foreground = nullptr;
    }
    if (input.captureGlobal == h) {
        input.captureGlobal = nullptr;
    }
    for (Window* top : WindowTree::allTopLevels()) {
        if (top->owner == w) {
            top->owner = nullptr;
        }
    }
    for (Window* top : WindowTree::messageRoot()->children) {
        if (top->owner == w) {
            top->owner = nullptr;
        }
    }
    if (w->parent == WindowTree::desktop() && w->native != nullptr) {
        presenter().destroyNative(w);
    }
    w->native = nullptr;
    w->surface.reset();
    WindowTree::unlinkFromParent(w);
    if (w->cls != nullptr) {
        --w->cls->windowCount;
        w->cls = nullptr;
    }
    WindowTree::removeHandle(w);
    w->state = WindowState::Dead;
    w->update = gdi::CairoRegion();
}

bool destroyWindowLocked(Lock& lock, Window* w)
{
    if (w->state != WindowState::Alive) {
        return false;
    }
    WindowRef keep(w);
    w->state = WindowState::Destroying;
    // Owned windows first.
    std::vector<WindowRef> owned;
    for (Window* top : WindowTree::allTopLevels()) {
        if (top->owner == w && top->threadId == w->threadId) {
            owned.emplace_back(top);
        }
    }
    for (Window* top : WindowTree::messageRoot()->children) {
        if (top->owner == w && top->threadId == w->threadId) {
            owned.emplace_back(top);
        }
    }
    for (WindowRef& o : owned) {
        destroyWindowLocked(lock, o.get());
    }
    if (w->alive() && (w->style & WS_VISIBLE)) {
        setWindowPosLocked(lock, w, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }
    if (w->alive()) {
        windowGoingAwayLocked(lock, w, true);
    }
    if (w->alive()) {
        sendDestroyTree(lock, w);
    }
    if (w->alive()) {
        sendNcDestroyTree(lock, w);
    }
    return true;
}

}  // namespace korvex::win

using namespace korvex::win;
namespace gdi = korvex::gdi;

namespace {

int defaultPositionIndex = 0;

HWND createWindow(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param, bool unicodeCaller)
{
    Lock lock(globalMutex());
    registerSystemClassesLocked();
    WindowClass* cls = ClassRegistry::instance().findForCreate(className, instance);
    if (cls == nullptr) {
        setLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parent = nullptr;
    Window* owner = nullptr;
    const bool messageOnly = parentHandle == HWND_MESSAGE;
    if (messageOnly) {
        parent = WindowTree::messageRoot();
    } else if (style & WS_CHILD) {
        if (parentHandle == nullptr) {
            setLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        parent = WindowTree::find(parentHandle);
        if (parent == nullptr) {
            return nullptr;
        }
    } else {
        parent = WindowTree::desktop();
        if (parentHandle != nullptr) {
            Window* o = WindowTree::find(parentHandle);
            if (o == nullptr) {
                return nullptr;
            }
            owner = o->special ? nullptr : WindowTree::topLevelOf(o);
        }
    }
    const bool topLevel = parent->special;
    if (topLevel) {
        // Top-level windows clip their siblings; an overlapped window has a caption.
        style |= WS_CLIPSIBLINGS;
        if (!(style & WS_POPUP) && !(style & WS_CHILD)) {
            style |= WS_CAPTION;
        }
    }
    const bool show = (style & WS_VISIBLE) != 0;
    style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (x == CW_USEDEFAULT) {
        if (topLevel && !messageOnly) {
            const int k = defaultPositionIndex++ % 10;
            x = 100 + 26 * k;
            y = 80 + 26 * k;
        } else {
            x = 0;
            y = 0;
        }
    }
    if (width == CW_USEDEFAULT) {
        if (topLevel && !messageOnly) {
            width = 640;
            height = 480;
        } else {
            width = 0;
            height = 0;
        }
    }
    width = std::max(0, width);
    height = std::max(0, height);

    auto* w = new Window();
    w->threadId = currentThreadId();
    std::shared_ptr<ThreadQueue> q = QueueRegistry::current();
    w->queue = q;
    w->cls = cls;
    ++cls->windowCount;
    w->proc = cls->proc;
    w->unicode = cls->unicode;
    w->style = style;
    w->exStyle = exStyle;
    w->owner = owner;
    w->rect = RECT{x, y, x + width, y + height};
    w->clientInsets = WindowTree::defaultInsets(style, exStyle, topLevel, 0);
    w->instance = instance;
    w->extra.assign(static_cast<size_t>(cls->cbWndExtra), 0);
    if (topLevel) {
        w->menu = menu;
        if (menu != nullptr) {
            w->menuBarHeight = menuBarHooks().height(menu);
            w->clientInsets = WindowTree::defaultInsets(style, exStyle, topLevel, w->menuBarHeight);
        }
    } else {
        w->id = reinterpret_cast<UINT_PTR>(menu);
    }
    w->handle = WindowTree::addHandle(w);
    if (w->handle == nullptr) {
        --cls->windowCount;
        delete w;
        setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A new child goes below its siblings, so that the order of creation is the order
    // from the top (what GW_CHILD/GW_HWNDNEXT walk and a dialog tabs through); a new
    // top-level window goes on top of its kind.
    WindowTree::linkToParent(w, parent, !topLevel);
    WindowRef keep(w);
    if (topLevel && !messageOnly) {
        w->surface = gdi::Surface::create(std::max(1, width), std::max(1, height), false);
        presenter().createNative(w);
    }
    const HWND hwnd = w->handle;

    if (topLevel && !messageOnly) {
        MINMAXINFO mmi{};
        int sw = 1280;
        int sh = 1024;
        presenter().screenSize(sw, sh);
        mmi.ptMaxSize = POINT{sw, sh};
        mmi.ptMaxTrackSize = POINT{sw * 4, sh * 4};
        callProcLocked(lock, w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!w->alive()) {
            return nullptr;
        }
        if (mmi.ptMinTrackSize.x > 0 || mmi.ptMinTrackSize.y > 0 || mmi.ptMaxTrackSize.x < sw * 4 ||
            mmi.ptMaxTrackSize.y < sh * 4) {
            const int cw = std::clamp<int>(width, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
            const int ch = std::clamp<int>(height, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
            if (cw != width || ch != height) {
                width = cw;
                height = ch;
                w->rect.right = x + width;
                w->rect.bottom = y + height;
                w->surface = gdi::Surface::create(std::max(1, width), std::max(1, height), false);
                presenter().placeNative(w);
            }
        }
    }

    CREATESTRUCTW cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = messageOnly ? HWND_MESSAGE : parentHandle;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    (void)unicodeCaller;
    if (!callProcLocked(lock, w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (w->alive()) {
            destroyWindowLocked(lock, w);
        }
        return nullptr;
    }
    if (!w->alive()) {
        return nullptr;
    }
    recalcClientLocked(lock, w);
    if (!w->alive()) {
        return nullptr;
    }
    if (callProcLocked(lock, w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (w->alive()) {
            destroyWindowLocked(lock, w);
        }
        return nullptr;
    }
    if (!w->alive()) {
        return nullptr;
    }
    {
        const RECT c = WindowTree::clientRect(w);
        callProcLocked(lock, w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
        if (!w->alive()) {
            return nullptr;
        }
        POINT origin{w->rect.left + w->clientInsets.left, w->rect.top + w->clientInsets.top};
        callProcLocked(lock, w, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
        if (!w->alive()) {
            return nullptr;
        }
    }
    if (show) {
        showWindowLocked(lock, w, topLevel ? SW_SHOW : SW_SHOWNA);
        if (!w->alive()) {
            return nullptr;
        }
    }
    return hwnd;
}

}  // namespace

KXAPI HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                           int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                           LPVOID lpParam)
{
    return createWindow(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu,
                        hInstance, lpParam, true);
}

KXAPI HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                           int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                           LPVOID lpParam)
{
    std::wstring cls;
    LPCWSTR clsW = reinterpret_cast<LPCWSTR>(lpClassName);
    if (lpClassName != nullptr && !IS_INTRESOURCE(lpClassName)) {
        cls = wideFromUtf8(lpClassName);
        clsW = cls.c_str();
    }
    std::wstring name;
    LPCWSTR nameW = nullptr;
    if (lpWindowName != nullptr) {
        name = wideFromUtf8(lpWindowName);
        nameW = name.c_str();
    }
    return createWindow(dwExStyle, clsW, nameW, dwStyle, X, Y, nWidth, nHeight, hWndParent, hMenu, hInstance,
                        lpParam, false);
}

KXAPI BOOL DestroyWindow(HWND hWnd)
{
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (w->special || w->threadId != currentThreadId()) {
        setLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return destroyWindowLocked(w.lock(), w) ? TRUE : FALSE;
}

KXAPI BOOL IsWindow(HWND hWnd)
{
    Lock lock(globalMutex());
    return WindowTree::find(hWnd, false) != nullptr ? TRUE : FALSE;
}
