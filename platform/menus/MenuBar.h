// The menu bar of a top-level window: its room at the top of the non-client area, its
// drawing (WM_NCPAINT) and the menu loop a press on it starts (WM_NCLBUTTONDOWN on
// HTMENU). The window system reaches these through the non-client hooks that
// MenuBar.cpp fills in (window/NonClientHooks.h).
#pragma once

#include <windows.h>

#include <vector>

namespace korvex::menus {

// Draws the bar of hwnd (nothing when it has none). Thread of hwnd; no lock held.
void paintMenuBar(HWND hwnd);

// The screen rectangle of hwnd's bar (empty when it has none).
RECT barScreenRect(HWND hwnd);
// The item rectangles of hwnd's bar in screen coordinates.
std::vector<RECT> barItemScreenRects(HWND hwnd);

}  // namespace korvex::menus
