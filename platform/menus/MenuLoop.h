// The modal menu loop: popup menus shown as windows of class "#32768", the menu bar's
// selected item, mouse and key input while a menu is open, and the command chosen.
//
// A loop runs on the thread of its owner window and takes the mouse capture for the
// owner while it runs; every mouse and key message of the thread is the menu's then,
// all other messages are dispatched as usual. The loop ends when a command is chosen,
// on Escape, on a click outside the menus, when the capture or the owner goes away,
// on EndMenu, and on WM_QUIT (which is put back for the caller's loop).
#pragma once

#include <windows.h>

namespace korvex::menus {

struct MenuLoopResult {
    bool shown = false;   // the loop ran
    UINT command = 0;     // the chosen command, 0 when dismissed
};

// A popup menu at screen point pt (TPM_* alignment flags). Notifications go to owner
// unless TPM_NONOTIFY; nothing is posted (the caller posts WM_COMMAND).
MenuLoopResult runPopupMenu(HWND owner, HMENU menu, UINT flags, POINT pt);
// The menu bar of owner, entered by a press at screen point pt on the bar.
MenuLoopResult runMenuBar(HWND owner, POINT pt);

// The selected item of owner's bar while a loop of the calling thread tracks it, else -1.
int hotBarItem(HWND owner);
// Screen rectangle of an item of a popup shown by the calling thread's loop.
bool openItemRect(HMENU menu, UINT position, RECT& out);
// Position of the item of a shown popup at a screen point; -2 when the menu is not shown.
int openItemAt(HMENU menu, POINT screen);
// Ends the calling thread's loop as a click outside the menus would.
bool endMenuLoop();
// Whether a loop runs on the calling thread.
bool menuLoopRunning();

}  // namespace korvex::menus
