// Layout and drawing of menus, shared by the menu bar and the popup menus: where each
// item of a menu snapshot lies and how it is drawn in the look of the controls.
// Stateless; called on the thread of the window that shows the menu.
#pragma once

#include <windows.h>

#include <vector>

#include "menus/MenuStore.h"

namespace korvex::menus::look {

// Height of a menu bar (SM_CYMENU).
constexpr int kBarHeight = 20;
// Border of a popup menu window on each side.
constexpr int kPopupBorder = 3;

// Item rectangles of a bar that starts at (0, 0) of its area and is `width` wide; one
// row, items left to right.
std::vector<RECT> layBar(HDC dc, const MenuSnapshot& menu, int width);
// Item rectangles of a popup in its window's client coordinates, and the window size
// the popup needs (border included).
std::vector<RECT> layPopup(HDC dc, const MenuSnapshot& menu, SIZE& windowSize);

// Draws the bar into `area` of dc; `hot` is the item shown selected (-1: none).
void paintBar(HDC dc, const RECT& area, const MenuSnapshot& menu, const std::vector<RECT>& items, int hot);
// Draws a popup into a window of the size given, hot item selected.
void paintPopup(HDC dc, SIZE size, const MenuSnapshot& menu, const std::vector<RECT>& items, int hot);

// The item whose rectangle holds pt, or -1.
int itemAt(const std::vector<RECT>& items, POINT pt);
// The mnemonic ("&x") of an item's text, folded to lower case; 0 when it has none.
WCHAR mnemonicOf(const MenuItem& item);

}  // namespace korvex::menus::look
