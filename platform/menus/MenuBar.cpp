// SetMenu, GetMenu, DrawMenuBar and the menu bar's part of the non-client area.
#include "menus/MenuBar.h"

#include "menus/MenuLook.h"
#include "menus/MenuLoop.h"
#include "menus/MenuStore.h"
#include "window/NonClientHooks.h"
#include "window/Window.h"

namespace korvex::menus {

namespace {

struct BarFacts {
    HMENU menu = nullptr;
    int height = 0;
    int top = 0;    // of the bar, in window coordinates
    int width = 0;
};

BarFacts barFactsOf(HWND hwnd)
{
    BarFacts f;
    win::LockedWindow w(hwnd, false);
    if (!w || w->special || !w->isTopLevel() || w->menu == nullptr || w->menuBarHeight <= 0) {
        return f;
    }
    f.menu = w->menu;
    f.height = w->menuBarHeight;
    f.top = w->clientInsets.top - w->menuBarHeight;
    f.width = w->width();
    return f;
}

// Runs the menu loop of hwnd's bar for a press at screen point pt, and posts the
// chosen command as WM_COMMAND.
void trackMenuBar(HWND hwnd, POINT pt)
{
    const MenuLoopResult r = runMenuBar(hwnd, pt);
    if (r.command != 0 && IsWindow(hwnd)) {
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(r.command), 0), 0);
    }
}

// The window that owned the bar is gone: the bar goes too.
void destroyMenuOfWindow(HMENU menu)
{
    MenuStore::destroy(menu);
}

int menuBarHeightFor(HMENU menu)
{
    return MenuStore::valid(menu) ? look::kBarHeight : 0;
}

}  // namespace

void paintMenuBar(HWND hwnd)
{
    const BarFacts f = barFactsOf(hwnd);
    MenuSnapshot snap;
    if (f.menu == nullptr || !MenuStore::snapshot(f.menu, snap)) {
        return;
    }
    HDC dc = GetWindowDC(hwnd);
    if (dc == nullptr) {
        return;
    }
    const RECT area{0, f.top, f.width, f.top + f.height};
    const std::vector<RECT> items = look::layBar(dc, snap, f.width);
    look::paintBar(dc, area, snap, items, hotBarItem(hwnd));
    ReleaseDC(hwnd, dc);
}

RECT barScreenRect(HWND hwnd)
{
    const BarFacts f = barFactsOf(hwnd);
    RECT wr{0, 0, 0, 0};
    if (f.menu == nullptr || !GetWindowRect(hwnd, &wr)) {
        return RECT{0, 0, 0, 0};
    }
    return RECT{wr.left, wr.top + f.top, wr.right, wr.top + f.top + f.height};
}

std::vector<RECT> barItemScreenRects(HWND hwnd)
{
    const BarFacts f = barFactsOf(hwnd);
    MenuSnapshot snap;
    if (f.menu == nullptr || !MenuStore::snapshot(f.menu, snap)) {
        return {};
    }
    const RECT bar = barScreenRect(hwnd);
    HDC dc = GetDC(hwnd);
    std::vector<RECT> items = look::layBar(dc, snap, f.width);
    ReleaseDC(hwnd, dc);
    for (RECT& r : items) {
        OffsetRect(&r, bar.left, bar.top);
    }
    return items;
}

}  // namespace korvex::menus

namespace korvex::win {

const NonClientHooks& menuBarHooks()
{
    static const NonClientHooks hooks{&menus::paintMenuBar, &menus::trackMenuBar, &menus::menuBarHeightFor,
                                      &menus::destroyMenuOfWindow};
    return hooks;
}

}  // namespace korvex::win

using namespace korvex;

KXAPI BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
    if (hMenu != nullptr && !menus::MenuStore::valid(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    HMENU old = nullptr;
    {
        win::LockedWindow w(hWnd);
        if (!w || w->special) {
            return FALSE;
        }
        if (!w->isTopLevel() || (w->style & WS_CHILD)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        old = w->menu;
        w->menu = hMenu;
        w->menuBarHeight = hMenu != nullptr ? menus::look::kBarHeight : 0;
    }
    if (old != nullptr && old != hMenu) {
        menus::MenuStore::setBarWindow(old, nullptr);
    }
    if (hMenu != nullptr) {
        menus::MenuStore::setBarWindow(hMenu, hWnd);
    }
    // The window keeps its size; the client area gives the bar its room.
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

KXAPI HMENU GetMenu(HWND hWnd)
{
    win::LockedWindow w(hWnd);
    if (!w || w->special || !w->isTopLevel()) {
        return nullptr;
    }
    return w->menu;
}

KXAPI BOOL DrawMenuBar(HWND hWnd)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    menus::paintMenuBar(hWnd);
    return TRUE;
}
