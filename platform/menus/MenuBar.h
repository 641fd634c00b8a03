// The menu bar of a top-level window: its room at the top of the non-client area, its
// drawing (WM_NCPAINT) and the menu loop a press on it starts (WM_NCLBUTTONDOWN on
// HTMENU). The window system calls these from its default window procedure and from
// window creation and destruction.
#pragma once

#include <windows.h>

#include <vector>

namespace korvex::menus {

// Draws the bar of hwnd (nothing when it has none). Thread of hwnd; no lock held.
void paintMenuBar(HWND hwnd);
// Runs the menu loop of hwnd's bar for a press at screen point pt, and posts the
// chosen command as WM_COMMAND. Thread of hwnd; no lock held.
void trackMenuBar(HWND hwnd, POINT pt);
// The window that owned the bar is gone: the bar goes too. Called with the window
// system's lock held; takes only the menus' own mutex.
void destroyMenuOfWindow(HMENU menu);
// The height of the bar a window gets for menu (0 for no valid menu). Called with the
// window system's lock held; takes only the menus' own mutex.
int menuBarHeightFor(HMENU menu);

// The screen rectangle of hwnd's bar (empty when it has none).
RECT barScreenRect(HWND hwnd);
// The item rectangles of hwnd's bar in screen coordinates.
std::vector<RECT> barItemScreenRects(HWND hwnd);

}  // namespace korvex::menus
