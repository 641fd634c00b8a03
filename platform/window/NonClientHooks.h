// What the window system leaves to another area in a top-level window's non-client
// area: the menu bar (platform/menus) gets its room when the window is made, draws
// itself on WM_NCPAINT, runs its menu loop on a press on it, and goes with its window.
// The window system reaches it only through this table, which the menus fill in, as
// the presenters are reached through the presenter table (PresenterTable.cpp).
#pragma once

#include <windows.h>

namespace korvex::win {

struct NonClientHooks {
    // Draws the bar of hwnd (nothing when it has none). Thread of hwnd; no lock held.
    void (*paint)(HWND hwnd);
    // A press on the bar of hwnd at screen point pt (WM_NCLBUTTONDOWN on HTMENU).
    // Thread of hwnd; no lock held.
    void (*track)(HWND hwnd, POINT pt);
    // The room a new window gets for menu (0 when it is no valid menu). Lock held;
    // takes only the menus' own mutex.
    int (*height)(HMENU menu);
    // The window that owned menu as its bar is gone. Lock held; takes only the menus'
    // own mutex.
    void (*destroy)(HMENU menu);
};

// The menu bar's hooks (platform/menus/MenuBar.cpp).
const NonClientHooks& menuBarHooks();

}  // namespace korvex::win
