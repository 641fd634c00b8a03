// Menus of the window system: menu bars drawn in a top-level window's non-client area,
// popup menus, and the modal menu loop of TrackPopupMenu and of the menu bar, with the
// semantics of the Win32 menu functions, written from their documented values.
//
// Threads. A menu is a plain object that any thread may build and change; its handle is
// checked on every call (a destroyed or made-up handle fails with
// ERROR_INVALID_MENU_HANDLE). The menu loop runs on the thread of the window that owns
// it: TrackPopupMenu belongs on the thread of hWnd, and so does a click on a menu bar.
// While a menu loop runs, messages of the thread's other windows are still dispatched
// (timers, painting, sends), but mouse and key input belongs to the menu.
//
// Look. Items are drawn by the window system in one style with the controls: a bar of
// SM_CYMENU pixels, popups with a raised border; "&x" underlines x; a text's "\t"
// separates a right-aligned accelerator text.
//
// Notifications. Before a menu shows, its owner gets WM_INITMENU (bar or popup root,
// once per loop) and WM_INITMENUPOPUP for each popup as it opens; WM_ENTERMENULOOP and
// WM_EXITMENULOOP frame the loop; a chosen command is posted as WM_COMMAND (low word the
// id, high word 0, lParam 0) unless TPM_RETURNCMD asked for it as the result instead.
#pragma once

#include "WinTypes.h"

// AppendMenu / InsertMenu / ModifyMenu flags
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_RIGHTJUSTIFY 0x00004000L

// MENUITEMINFO types and states
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

// MENUITEMINFO masks
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

// TrackPopupMenu flags
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L
#define TPM_NOANIMATION 0x4000L

// WM_MENUSELECT: the menu was closed
#define MF_SYSMENU 0x00002000L
#define MF_MOUSESELECT 0x00008000L

#ifndef ERROR_POPUP_ALREADY_ACTIVE
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#endif

// The window class of popup menus, MAKEINTATOM(0x8000) on Win32.
#define KX_POPUPMENU_CLASS L"#32768"

struct MENUITEMINFOW {
    UINT cbSize;   // sizeof(MENUITEMINFOW), else ERROR_INVALID_PARAMETER
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
typedef MENUITEMINFOW* LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
typedef TPMPARAMS* LPTPMPARAMS;

// CreateMenu makes a menu bar, CreatePopupMenu a popup (drop-down or context) menu.
KXAPI HMENU CreateMenu();
KXAPI HMENU CreatePopupMenu();
// Destroys the menu and every submenu attached to it. A menu that is the bar of a window
// is destroyed with that window.
KXAPI BOOL DestroyMenu(HMENU hMenu);
KXAPI BOOL IsMenu(HMENU hMenu);

// uFlags: MF_STRING (lpNewItem is the text), MF_POPUP (uIDNewItem is the submenu, which
// the menu owns from then on), MF_SEPARATOR; MF_GRAYED / MF_DISABLED / MF_CHECKED /
// MF_DEFAULT set the state. MF_BITMAP and MF_OWNERDRAW are refused
// (ERROR_NOT_SUPPORTED).
KXAPI BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
KXAPI BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);   // UTF-8
KXAPI BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
// RemoveMenu detaches an item (a submenu survives); DeleteMenu also destroys its submenu.
KXAPI BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
KXAPI BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

// By command (MF_BYCOMMAND / fByPosition FALSE) an item is looked for in the menu and
// then in its submenus, depth first; by position only in the menu itself.
KXAPI BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii);
KXAPI BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii);
KXAPI BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi);
KXAPI int GetMenuItemCount(HMENU hMenu);
// -1 for a submenu or a position outside the menu.
KXAPI UINT GetMenuItemID(HMENU hMenu, int nPos);
KXAPI HMENU GetSubMenu(HMENU hMenu, int nPos);
// The previous state (MF_GRAYED / MF_DISABLED, MF_CHECKED), or -1 when there is no such
// item.
KXAPI UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
KXAPI BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
KXAPI DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
KXAPI int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);

// The menu bar of a top-level window (a child window has none: ERROR_INVALID_PARAMETER).
// Setting a bar makes room for it at the top of the window, so the client area shrinks
// by SM_CYMENU; null removes the bar. The previous bar is not destroyed.
KXAPI BOOL SetMenu(HWND hWnd, HMENU hMenu);
KXAPI HMENU GetMenu(HWND hWnd);
// Redraws the bar after its items changed.
KXAPI BOOL DrawMenuBar(HWND hWnd);

// Shows a popup menu at screen point (x, y) and runs the menu loop until an item is
// chosen or the menu is dismissed (Escape, a click outside it, the owner losing the
// activation). hWnd (of the calling thread) owns the menu and gets its notifications.
// With TPM_RETURNCMD the result is the chosen command id (0 when dismissed) and nothing
// is posted; otherwise the result is TRUE when the menu was shown, and a chosen item's
// WM_COMMAND is posted to hWnd. A release of the right button chooses too only with
// TPM_RIGHTBUTTON. One loop per thread: a second TrackPopupMenu while one runs fails
// (ERROR_POPUP_ALREADY_ACTIVE). prcRect and the TPMPARAMS exclusion are not used.
KXAPI BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
KXAPI BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
// Ends the menu loop of the calling thread, as a click outside the menu would.
KXAPI BOOL EndMenu();

// The screen rectangle of an item: of the bar of hWnd when hMenu is its bar, else of an
// open popup menu of the running menu loop (FALSE when the menu is not shown).
KXAPI BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem);
// The position of the item at a screen point, or -1.
KXAPI int MenuItemFromPoint(HWND hWnd, HMENU hMenu, POINT ptScreen);
