// The menu objects behind HMENU handles.
//
// Menus live in a checked handle table of their own, guarded by the menus' own mutex
// (never the window system's global lock): every function here takes that mutex only
// for the time it reads or changes menu data and calls nothing outside this file while
// holding it. So any thread may call them, also with the window system's lock held.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korvex::menus {

struct MenuItem {
    UINT type = MFT_STRING;    // MFT_STRING or MFT_SEPARATOR (plus break flags)
    UINT state = 0;            // MFS_GRAYED, MFS_CHECKED, MFS_DEFAULT, MFS_HILITE
    UINT id = 0;
    HMENU submenu = nullptr;   // owned by the menu that holds the item
    std::wstring text;
    ULONG_PTR data = 0;

    bool separator() const { return (type & MFT_SEPARATOR) != 0; }
    bool grayed() const { return (state & MFS_GRAYED) != 0; }
};

// A copy of a menu as it was when taken; what the menu loop and the painting work on.
struct MenuSnapshot {
    bool popup = false;
    std::vector<MenuItem> items;
};

class MenuStore {
public:
    static HMENU create(bool popup);
    // Destroys the menu and its submenus; false (ERROR_INVALID_MENU_HANDLE) for a bad
    // handle.
    static bool destroy(HMENU menu);
    static bool valid(HMENU menu);
    static bool snapshot(HMENU menu, MenuSnapshot& out);

    // Inserts before position (or appends for a position at or past the end).
    static bool insert(HMENU menu, size_t position, const MenuItem& item);
    // Removes the item; destroys its submenu when destroySubmenu.
    static bool remove(HMENU menu, UINT item, bool byPosition, bool destroySubmenu);

    // Finds an item (by command: depth first through the submenus) and applies f to it
    // under the mutex. f must not call out. False (ERROR_MENU_ITEM_NOT_FOUND) when there
    // is no such item, (ERROR_INVALID_MENU_HANDLE) for a bad menu.
    template <class F>
    static bool withItem(HMENU menu, UINT item, bool byPosition, F f)
    {
        return withItemImpl(menu, item, byPosition, [](MenuItem& it, void* ctx) { (*static_cast<F*>(ctx))(it); },
                            &f);
    }

    // The owner window of a menu used as a menu bar (null when it is none).
    static void setBarWindow(HMENU menu, HWND window);
    static HWND barWindow(HMENU menu);

private:
    static bool withItemImpl(HMENU menu, UINT item, bool byPosition, void (*f)(MenuItem&, void*), void* ctx);
};

}  // namespace korvex::menus

#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif
