// Menu objects and the menu functions that only build or read menus.
#include "menus/MenuStore.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "core/HandleTable.h"
#include "core/LockedFind.h"
#include "core/WideText.h"
#include "window/Window.h"

namespace korvex::menus {

namespace {

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
    HWND barOf = nullptr;
};

std::mutex& menuMutex()
{
    static std::mutex* m = new std::mutex();
    return *m;
}

win::HandleTable<Menu*>& table()
{
    static auto* t = new win::HandleTable<Menu*>();
    return *t;
}

uint64_t valueOf(HMENU m)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m));
}

Menu* findLocked(HMENU m)
{
    Menu** p = table().find(valueOf(m), win::HandleKind::Menu);
    return p != nullptr ? *p : nullptr;
}

// The menus' mutex and the menu of a handle, or null (and the last error
// ERROR_INVALID_MENU_HANDLE when setError); see core/LockedFind.h.
class LockedMenu : public win::LockedFind<Menu*, std::mutex> {
public:
    explicit LockedMenu(HMENU h, bool setError = true)
        : LockedFind(menuMutex(), [h, setError] {
              Menu* m = findLocked(h);
              if (m == nullptr && setError) {
                  win::setLastError(ERROR_INVALID_MENU_HANDLE);
              }
              return m;
          })
    {
    }
};

// Depth-first search by command; depth bounds a menu that was made a submenu of itself.
// Command items anywhere in the tree come before submenu items, whose id is their
// handle's low half: a handle may look like a small command id, and must not hide the
// command item that the caller means.
MenuItem* findItemLocked(Menu* menu, UINT id, bool submenus, int depth)
{
    if (depth > 32) {
        return nullptr;
    }
    for (MenuItem& it : menu->items) {
        if (!it.separator() && it.id == id && (it.submenu != nullptr) == submenus) {
            return &it;
        }
    }
    for (MenuItem& it : menu->items) {
        if (it.submenu != nullptr) {
            if (Menu* sub = findLocked(it.submenu)) {
                if (MenuItem* found = findItemLocked(sub, id, submenus, depth + 1)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

MenuItem* findByCommandLocked(Menu* menu, UINT id)
{
    MenuItem* it = findItemLocked(menu, id, false, 0);
    return it != nullptr ? it : findItemLocked(menu, id, true, 0);
}

void destroyLocked(HMENU handle, int depth)
{
    Menu* menu = findLocked(handle);
    if (menu == nullptr || depth > 32) {
        return;
    }
    table().remove(valueOf(handle));
    for (const MenuItem& it : menu->items) {
        if (it.submenu != nullptr) {
            destroyLocked(it.submenu, depth + 1);
        }
    }
    delete menu;
}

}  // namespace

HMENU MenuStore::create(bool popup)
{
    std::lock_guard<std::mutex> lock(menuMutex());
    auto* m = new Menu();
    m->popup = popup;
    const uint64_t v = table().add(win::HandleKind::Menu, m);
    if (v == 0) {
        delete m;
        win::setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<HMENU>(static_cast<uintptr_t>(v));
}

bool MenuStore::destroy(HMENU menu)
{
    LockedMenu m(menu);
    if (!m) {
        return false;
    }
    destroyLocked(menu, 0);
    return true;
}

bool MenuStore::valid(HMENU menu)
{
    LockedMenu m(menu, false);
    return static_cast<bool>(m);
}

bool MenuStore::snapshot(HMENU menu, MenuSnapshot& out)
{
    LockedMenu m(menu);
    if (!m) {
        return false;
    }
    out.popup = m->popup;
    out.items = m->items;
    return true;
}

bool MenuStore::insert(HMENU menu, size_t position, const MenuItem& item)
{
    LockedMenu m(menu);
    if (!m) {
        return false;
    }
    if (item.submenu != nullptr && (item.submenu == menu || findLocked(item.submenu) == nullptr)) {
        win::setLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    if (position >= m->items.size()) {
        m->items.push_back(item);
    } else {
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(position), item);
    }
    return true;
}

bool MenuStore::remove(HMENU menu, UINT item, bool byPosition, bool destroySubmenu)
{
    LockedMenu m(menu);
    if (!m) {
        return false;
    }
    // By command the item may sit in a submenu: find the menu that holds it.
    Menu* holder = nullptr;
    size_t index = 0;
    if (byPosition) {
        if (item < m->items.size()) {
            holder = m.get();
            index = item;
        }
    } else {
        std::vector<Menu*> pending{m.get()};
        for (size_t k = 0; k < pending.size() && holder == nullptr && k < 256; ++k) {
            Menu* cur = pending[k];
            for (size_t i = 0; i < cur->items.size(); ++i) {
                const MenuItem& it = cur->items[i];
                if (!it.separator() && it.id == item && it.submenu == nullptr) {
                    holder = cur;
                    index = i;
                    break;
                }
                if (it.submenu != nullptr) {
                    if (Menu* sub = findLocked(it.submenu)) {
                        pending.push_back(sub);
                    }
                }
            }
        }
    }
    if (holder == nullptr) {
        win::setLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return false;
    }
    const HMENU sub = holder->items[index].submenu;
    holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (destroySubmenu && sub != nullptr) {
        destroyLocked(sub, 0);
    }
    return true;
}

bool MenuStore::withItemImpl(HMENU menu, UINT item, bool byPosition, void (*f)(MenuItem&, void*), void* ctx)
{
    LockedMenu m(menu);
    if (!m) {
        return false;
    }
    MenuItem* it = nullptr;
    if (byPosition) {
        if (item < m->items.size()) {
            it = &m->items[item];
        }
    } else {
        it = findByCommandLocked(m.get(), item);
    }
    if (it == nullptr) {
        win::setLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return false;
    }
    f(*it, ctx);
    return true;
}

void MenuStore::setBarWindow(HMENU menu, HWND window)
{
    LockedMenu m(menu, false);
    if (m) {
        m->barOf = window;
    }
}

HWND MenuStore::barWindow(HMENU menu)
{
    LockedMenu m(menu, false);
    return m ? m->barOf : nullptr;
}

}  // namespace korvex::menus

using namespace korvex::menus;

namespace {

// The state bits that the AppendMenu family's flags carry.
UINT stateFromFlags(UINT flags)
{
    UINT s = 0;
    if (flags & (MF_GRAYED | MF_DISABLED)) {
        s |= MFS_GRAYED;
    }
    if (flags & MF_CHECKED) {
        s |= MFS_CHECKED;
    }
    if (flags & MF_DEFAULT) {
        s |= MFS_DEFAULT;
    }
    if (flags & MF_HILITE) {
        s |= MFS_HILITE;
    }
    return s;
}

bool itemFromFlags(UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR text, MenuItem& item)
{
    if (uFlags & (MF_BITMAP | MF_OWNERDRAW)) {
        korvex::win::setLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    item.state = stateFromFlags(uFlags);
    item.type = uFlags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    if (uFlags & MF_SEPARATOR) {
        item.type |= MFT_SEPARATOR;
        return true;
    }
    if (uFlags & MF_POPUP) {
        item.submenu = reinterpret_cast<HMENU>(uIDNewItem);
        item.id = static_cast<UINT>(uIDNewItem);
    } else {
        item.id = static_cast<UINT>(uIDNewItem);
    }
    if (text != nullptr) {
        item.text = text;
    }
    return true;
}

}  // namespace

KXAPI HMENU CreateMenu()
{
    return MenuStore::create(false);
}

KXAPI HMENU CreatePopupMenu()
{
    return MenuStore::create(true);
}

KXAPI BOOL DestroyMenu(HMENU hMenu)
{
    return MenuStore::destroy(hMenu) ? TRUE : FALSE;
}

KXAPI BOOL IsMenu(HMENU hMenu)
{
    return MenuStore::valid(hMenu) ? TRUE : FALSE;
}

KXAPI BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    MenuItem item;
    if (!itemFromFlags(uFlags, uIDNewItem, lpNewItem, item)) {
        return FALSE;
    }
    size_t position = SIZE_MAX;
    if (uFlags & MF_BYPOSITION) {
        position = uPosition == UINT(-1) ? SIZE_MAX : uPosition;
    } else {
        // By command: before the item with that id in the menu itself, else appended.
        MenuSnapshot s;
        if (!MenuStore::snapshot(hMenu, s)) {
            return FALSE;
        }
        for (size_t i = 0; i < s.items.size(); ++i) {
            if (!s.items[i].separator() && s.items[i].id == uPosition) {
                position = i;
                break;
            }
        }
    }
    return MenuStore::insert(hMenu, position, item) ? TRUE : FALSE;
}

KXAPI BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    return InsertMenuW(hMenu, UINT(-1), (uFlags & ~UINT(MF_BYCOMMAND)) | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

KXAPI BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem)
{
    if ((uFlags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) || lpNewItem == nullptr) {
        return AppendMenuW(hMenu, uFlags, uIDNewItem, nullptr);
    }
    const std::wstring text = korvex::win::wideFromUtf8(lpNewItem);
    return AppendMenuW(hMenu, uFlags, uIDNewItem, text.c_str());
}

KXAPI BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return MenuStore::remove(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0, false) ? TRUE : FALSE;
}

KXAPI BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return MenuStore::remove(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0, true) ? TRUE : FALSE;
}

KXAPI BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii)
{
    if (lpmii == nullptr || lpmii->cbSize != sizeof(MENUITEMINFOW)) {
        korvex::win::setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuItem copy;
    if (!MenuStore::withItem(hmenu, item, fByPosition != FALSE, [&copy](MenuItem& it) { copy = it; })) {
        return FALSE;
    }
    const UINT mask = lpmii->fMask;
    if (mask & (MIIM_FTYPE | MIIM_TYPE)) {
        lpmii->fType = copy.type;
    }
    if (mask & MIIM_STATE) {
        lpmii->fState = copy.state;
    }
    if (mask & MIIM_ID) {
        lpmii->wID = copy.id;
    }
    if (mask & MIIM_SUBMENU) {
        lpmii->hSubMenu = copy.submenu;
    }
    if (mask & MIIM_CHECKMARKS) {
        lpmii->hbmpChecked = nullptr;
        lpmii->hbmpUnchecked = nullptr;
    }
    if (mask & MIIM_DATA) {
        lpmii->dwItemData = copy.data;
    }
    if (mask & MIIM_BITMAP) {
        lpmii->hbmpItem = nullptr;
    }
    if (mask & (MIIM_STRING | MIIM_TYPE)) {
        if (copy.separator()) {
            lpmii->cch = 0;
            if (lpmii->dwTypeData != nullptr && lpmii->cch > 0) {
                lpmii->dwTypeData[0] = 0;
            }
        } else if (lpmii->dwTypeData == nullptr) {
            // Asks for the length only.
            lpmii->cch = static_cast<UINT>(copy.text.size());
        } else if (lpmii->cch > 0) {
            const size_t n = std::min<size_t>(copy.text.size(), lpmii->cch - 1);
            copy.text.copy(lpmii->dwTypeData, n);
            lpmii->dwTypeData[n] = 0;
            lpmii->cch = static_cast<UINT>(n);
        }
    }
    return TRUE;
}

KXAPI BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii)
{
    if (lpmii == nullptr || lpmii->cbSize != sizeof(MENUITEMINFOW)) {
        korvex::win::setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const UINT mask = lpmii->fMask;
    if ((mask & (MIIM_FTYPE | MIIM_TYPE)) && (lpmii->fType & (MFT_BITMAP | MFT_OWNERDRAW))) {
        korvex::win::setLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if ((mask & MIIM_SUBMENU) && lpmii->hSubMenu != nullptr &&
        (lpmii->hSubMenu == hmenu || !MenuStore::valid(lpmii->hSubMenu))) {
        korvex::win::setLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    const std::wstring text =
        ((mask & (MIIM_STRING | MIIM_TYPE)) && lpmii->dwTypeData != nullptr) ? std::wstring(lpmii->dwTypeData)
                                                                               : std::wstring();
    return MenuStore::withItem(hmenu, item, fByPositon != FALSE,
                               [&](MenuItem& it) {
                                   if (mask & (MIIM_FTYPE | MIIM_TYPE)) {
                                       it.type = lpmii->fType;
                                   }
                                   if (mask & MIIM_STATE) {
                                       it.state = lpmii->fState;
                                   }
                                   if (mask & MIIM_ID) {
                                       it.id = lpmii->wID;
                                   }
                                   if (mask & MIIM_SUBMENU) {
                                       it.submenu = lpmii->hSubMenu;
                                   }
                                   if (mask & MIIM_DATA) {
                                       it.data = lpmii->dwItemData;
                                   }
                                   if ((mask & (MIIM_STRING | MIIM_TYPE)) && !it.separator()) {
                                       it.text = text;
                                   }
                               })
               ? TRUE
               : FALSE;
}

KXAPI BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi)
{
    if (lpmi == nullptr || lpmi->cbSize != sizeof(MENUITEMINFOW)) {
        korvex::win::setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuItem it;
    const UINT mask = lpmi->fMask;
    if (mask & (MIIM_FTYPE | MIIM_TYPE)) {
        if (lpmi->fType & (MFT_BITMAP | MFT_OWNERDRAW)) {
            korvex::win::setLastError(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        it.type = lpmi->fType;
    }
    if (mask & MIIM_STATE) {
        it.state = lpmi->fState;
    }
    if (mask & MIIM_ID) {
        it.id = lpmi->wID;
    }
    if (mask & MIIM_SUBMENU) {
        it.submenu = lpmi->hSubMenu;
    }
    if (mask & MIIM_DATA) {
        it.data = lpmi->dwItemData;
    }
    if ((mask & (MIIM_STRING | MIIM_TYPE)) && lpmi->dwTypeData != nullptr && !it.separator()) {
        it.text = lpmi->dwTypeData;
    }
    size_t position = SIZE_MAX;
    if (fByPosition) {
        position = item == UINT(-1) ? SIZE_MAX : item;
    } else {
        MenuSnapshot s;
        if (!MenuStore::snapshot(hmenu, s)) {
            return FALSE;
        }
        for (size_t i = 0; i < s.items.size(); ++i) {
            if (!s.items[i].separator() && s.items[i].id == item) {
                position = i;
                break;
            }
        }
    }
    return MenuStore::insert(hmenu, position, it) ? TRUE : FALSE;
}

KXAPI int GetMenuItemCount(HMENU hMenu)
{
    MenuSnapshot s;
    if (!MenuStore::snapshot(hMenu, s)) {
        return -1;
    }
    return static_cast<int>(s.items.size());
}

KXAPI UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    MenuSnapshot s;
    if (!MenuStore::snapshot(hMenu, s) || nPos < 0 || static_cast<size_t>(nPos) >= s.items.size()) {
        return UINT(-1);
    }
    const MenuItem& it = s.items[static_cast<size_t>(nPos)];
    if (it.submenu != nullptr) {
        return UINT(-1);
    }
    return it.separator() ? 0 : it.id;
}

KXAPI HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    MenuSnapshot s;
    if (!MenuStore::snapshot(hMenu, s) || nPos < 0 || static_cast<size_t>(nPos) >= s.items.size()) {
        return nullptr;
    }
    return s.items[static_cast<size_t>(nPos)].submenu;
}

KXAPI UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    UINT result = UINT(-1);
    MenuStore::withItem(hMenu, uId, (uFlags & MF_BYPOSITION) != 0, [&result](MenuItem& it) {
        result = (it.state & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT)) | (it.type & MFT_SEPARATOR);
        if (it.submenu != nullptr) {
            result |= MF_POPUP;
        }
    });
    return result;
}

KXAPI BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    UINT previous = 0;
    const bool found = MenuStore::withItem(hMenu, uIDEnableItem, (uEnable & MF_BYPOSITION) != 0,
                                           [&](MenuItem& it) {
                                               previous = it.state & MFS_GRAYED;
                                               it.state &= ~UINT(MFS_GRAYED);
                                               if (uEnable & (MF_GRAYED | MF_DISABLED)) {
                                                   it.state |= MFS_GRAYED;
                                               }
                                           });
    return found ? static_cast<BOOL>(previous) : -1;
}

KXAPI DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
{
    DWORD previous = 0;
    const bool found = MenuStore::withItem(hMenu, uIDCheckItem, (uCheck & MF_BYPOSITION) != 0,
                                           [&](MenuItem& it) {
                                               previous = it.state & MFS_CHECKED;
                                               it.state &= ~UINT(MFS_CHECKED);
                                               if (uCheck & MF_CHECKED) {
                                                   it.state |= MFS_CHECKED;
                                               }
                                           });
    return found ? previous : DWORD(-1);
}

KXAPI int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags)
{
    std::wstring text;
    if (!MenuStore::withItem(hMenu, uIDItem, (flags & MF_BYPOSITION) != 0,
                             [&text](MenuItem& it) { text = it.text; })) {
        return 0;
    }
    if (lpString == nullptr || cchMax <= 0) {
        return static_cast<int>(text.size());
    }
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(cchMax) - 1);
    text.copy(lpString, n);
    lpString[n] = 0;
    return static_cast<int>(n);
}
