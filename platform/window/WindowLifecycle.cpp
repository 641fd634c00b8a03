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

// Where a new window hangs in the tree.
struct Placement {
    Window* parent = nullptr;  // the desktop, the message root or the given parent
    Window* owner = nullptr;   // top-level windows: the top-level window of the given parent
    bool messageOnly = false;
    bool topLevel = false;
};

// The parent and owner a window of this style gets for parentHandle; false (with the
// last error set) when there is no such parent.
bool placeLocked(HWND parentHandle, DWORD style, Placement& p)
{
    p.messageOnly = parentHandle == HWND_MESSAGE;
    if (p.messageOnly) {
        p.parent = WindowTree::messageRoot();
    } else if (style & WS_CHILD) {
        if (parentHandle == nullptr) {
            setLastError(ERROR_TLW_WITH_WSCHILD);
            return false;
        }
        p.parent = WindowTree::find(parentHandle);
        if (p.parent == nullptr) {
            return false;
        }
    } else {
        p.parent = WindowTree::desktop();
        if (parentHandle != nullptr) {
            Window* o = WindowTree::find(parentHandle);
            if (o == nullptr) {
                return false;
            }
            p.owner = o->special ? nullptr : WindowTree::topLevelOf(o);
        }
    }
    p.topLevel = p.parent->special;
    return true;
}

// CW_USEDEFAULT made real: shown top-level windows cascade at 640 x 480, others get
// nothing; no size is negative.
void defaultGeometry(bool shownTopLevel, int& x, int& y, int& width, int& height)
{
    if (x == CW_USEDEFAULT) {
        if (shownTopLevel) {
            const int k = defaultPositionIndex++ % 10;
            x = 100 + 26 * k;
            y = 80 + 26 * k;
        } else {
            x = 0;
            y = 0;
        }
    }
    if (width == CW_USEDEFAULT) {
        if (shownTopLevel) {
            width = 640;
            height = 480;
        } else {
            width = 0;
            height = 0;
        }
    }
    width = std::max(0, width);
    height = std::max(0, height);
}

// The window object of a class, with its handle, in the tree, and (shown top-level
// windows) with its surface and native window; null when the handle table is full.
Window* makeWindowLocked(WindowClass* cls, DWORD exStyle, DWORD style, const RECT& rect, HMENU menu, HINSTANCE instance,
                         const Placement& p)
{
    auto* w = new Window();
    w->threadId = currentThreadId();
    w->queue = QueueRegistry::current();
    w->cls = cls;
    ++cls->windowCount;
    w->proc = cls->proc;
    w->unicode = cls->unicode;
    w->style = style;
    w->exStyle = exStyle;
    w->owner = p.owner;
    w->rect = rect;
    w->clientInsets = WindowTree::defaultInsets(style, exStyle, p.topLevel, 0);
    w->instance = instance;
    w->extra.assign(static_cast<size_t>(cls->cbWndExtra), 0);
    if (p.topLevel) {
        w->menu = menu;
        if (menu != nullptr) {
            w->menuBarHeight = menuBarHooks().height(menu);
            w->clientInsets = WindowTree::defaultInsets(style, exStyle, p.topLevel, w->menuBarHeight);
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
    WindowTree::linkToParent(w, p.parent, !p.topLevel);
    if (p.topLevel && !p.messageOnly) {
        w->surface =
            gdi::Surface::create(std::max(1, rect.right - rect.left), std::max(1, rect.bottom - rect.top), false);
        presenter().createNative(w);
    }
    return w;
}

// WM_GETMINMAXINFO: the size of a top-level window made at x, y kept within the
// tracking sizes the procedure gives; false when the window is gone.
bool applyTrackSizeLocked(Lock& lock, Window* w, int x, int y, int& width, int& height)
{
    MINMAXINFO mmi{};
    int sw = 1280;
    int sh = 1024;
    presenter().screenSize(sw, sh);
    mmi.ptMaxSize = POINT{sw, sh};
    mmi.ptMaxTrackSize = POINT{sw * 4, sh * 4};
    callProcLocked(lock, w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!w->alive()) {
        return false;
    }
    if (mmi.ptMinTrackSize.x > 0 || mmi.ptMinTrackSize.y > 0 || mmi.ptMaxTrackSize.x < sw * 4 ||
        mmi.ptMaxTrackSize.y < sh * 4) {
        const int cw =
            std::clamp<int>(width, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        const int ch =
            std::clamp<int>(height, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        if (cw != width || ch != height) {
            width = cw;
            height = ch;
            w->rect.right = x + width;
            w->rect.bottom = y + height;
            w->surface = gdi::Surface::create(std::max(1, width), std::max(1, height), false);
            presenter().placeNative(w);
        }
    }
    return true;
}

// WM_NCCREATE, the client area, WM_CREATE: false when the procedure refused the window
// (it is destroyed then) or it is gone.
bool sendCreateLocked(Lock& lock, Window* w, CREATESTRUCTW& cs)
{
    if (!callProcLocked(lock, w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (w->alive()) {
            destroyWindowLocked(lock, w);
        }
        return false;
    }
    if (!w->alive()) {
        return false;
    }
    recalcClientLocked(lock, w);
    if (!w->alive()) {
        return false;
    }
    if (callProcLocked(lock, w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (w->alive()) {
            destroyWindowLocked(lock, w);
        }
        return false;
    }
    return w->alive();
}

// The first WM_SIZE and WM_MOVE of a new window; false when it is gone.
bool sendFirstPlaceLocked(Lock& lock, Window* w)
{
    const RECT c = WindowTree::clientRect(w);
    callProcLocked(lock, w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
    if (!w->alive()) {
        return false;
    }
    POINT origin{w->rect.left + w->clientInsets.left, w->rect.top + w->clientInsets.top};
    callProcLocked(lock, w, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    return w->alive();
}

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
    Placement place;
    if (!placeLocked(parentHandle, style, place)) {
        return nullptr;
    }
    if (place.topLevel) {
        // Top-level windows clip their siblings; an overlapped window has a caption.
        style |= WS_CLIPSIBLINGS;
        if (!(style & WS_POPUP) && !(style & WS_CHILD)) {
            style |= WS_CAPTION;
        }
    }
    const bool show = (style & WS_VISIBLE) != 0;
    style &= ~static_cast<DWORD>(WS_VISIBLE);
    const bool shownTopLevel = place.topLevel && !place.messageOnly;
    defaultGeometry(shownTopLevel, x, y, width, height);

    Window* w = makeWindowLocked(cls, exStyle, style, RECT{x, y, x + width, y + height}, menu, instance, place);
    if (w == nullptr) {
        return nullptr;
    }
    WindowRef keep(w);
    const HWND hwnd = w->handle;
    if (shownTopLevel && !applyTrackSizeLocked(lock, w, x, y, width, height)) {
        return nullptr;
    }

    CREATESTRUCTW cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = place.messageOnly ? HWND_MESSAGE : parentHandle;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    (void)unicodeCaller;
    if (!sendCreateLocked(lock, w, cs) || !sendFirstPlaceLocked(lock, w)) {
        return nullptr;
    }
    if (show) {
        showWindowLocked(lock, w, place.topLevel ? SW_SHOW : SW_SHOWNA);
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
