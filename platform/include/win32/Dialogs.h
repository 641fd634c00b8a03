// Dialog boxes of the window system: dialogs built from in-memory templates in Win32's
// DLGTEMPLATE / DLGTEMPLATEEX layout, the dialog manager (default and cancel buttons,
// Tab between controls, focus), modal loops and modeless dialogs, with the semantics of
// the Win32 dialog functions, written from their documented values.
//
// Templates. A template is the Win32 byte layout: a DLGTEMPLATE (or the DLGTEMPLATEEX
// header, signature 0xFFFF) followed by WORD-aligned arrays of 16-bit code units (menu,
// class, title, and with DS_SETFONT the point size [, weight, italic, charset] and the
// face name), then per control a DWORD-aligned DLGITEMTEMPLATE (or DLGITEMTEMPLATEEX)
// with its class (0xFFFF + atom 0x0080 Button, 0x0081 Edit, 0x0082 Static, 0x0085
// ComboBox, or a name), title and creation data. Strings in templates are UTF-16 code
// units (WORDs), as on Win32, not wchar_t. kx/DialogTemplate.h builds such templates.
// Menus named in templates and resource ordinals as titles are not supported (ignored).
//
// Dialog units: x is the dialog font's average character width / 4, y its height / 8.
// Top-level dialogs have no frame of their own (see win32/User.h), so the client area
// is the template's size. Positions and sizes are converted separately.
//
// Controls are created in template order and kept in that order among the dialog's
// children (GetWindow(GW_CHILD) is the first), which is the tab order; a control
// counts for Tab and groups by its own WS_VISIBLE / WS_DISABLED styles, so the order
// is known before the dialog is shown. Templates hold the Win32 styles as they are:
// a control without WS_VISIBLE stays hidden. DS_MODALFRAME adds WS_EX_DLGMODALFRAME,
// DS_SYSMODAL makes the dialog topmost, DS_CENTER centres it on the screen; a popup
// dialog's position is relative to its owner's client area unless DS_ABSALIGN. The
// dialog answers WM_GETFONT with its font.
//
// Threads. A dialog is a window of the thread that creates it; the modal loop runs on
// that thread. A dialog procedure may call any window function, create dialogs and run
// message boxes.
#pragma once

#include "WinTypes.h"
#include "User.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
typedef DLGTEMPLATE* LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef DLGTEMPLATE* LPDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef DLGITEMTEMPLATE* PDLGITEMTEMPLATEW;

// Dialog styles
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// The dialog class, MAKEINTATOM(0x8002) on Win32. A dialog of a class of its own must
// reserve DLGWINDOWEXTRA window bytes and call DefDlgProcW from its procedure.
#define WC_DIALOG L"#32770"
#define DLGWINDOWEXTRA (DWLP_USER + sizeof(LONG_PTR))

// Messages whose dialog-procedure answer is returned as it is (not DWLP_MSGRESULT)
#ifndef WM_QUERYDRAGICON
#define WM_QUERYDRAGICON 0x0037
#endif
#ifndef WM_VKEYTOITEM
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#endif
#ifndef WM_COMPAREITEM
#define WM_COMPAREITEM 0x0039
#endif

// Dialog manager messages
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE answers
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Creates a modeless dialog: its controls, WM_SETFONT, then WM_INITDIALOG (wParam the
// first control with WS_TABSTOP, lParam dwInitParam; TRUE sets the focus to it); shown
// when the template has WS_VISIBLE. hWndParent: the owner of a popup dialog, the
// parent of a WS_CHILD (DS_CONTROL) one. Null when a control cannot be created (unless
// DS_NOFAILCREATE) or the template is malformed (ERROR_INVALID_PARAMETER).
KXAPI HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                      DLGPROC lpDialogFunc, LPARAM dwInitParam);
// The same; the dialog procedure sees text messages in UTF-8.
KXAPI HWND CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                      DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Creates the dialog, disables its owner (the top-level window of hWndParent) before
// the controls and WM_INITDIALOG, shows the dialog whatever the template's WS_VISIBLE,
// makes it the foreground window, and runs the modal loop (with IsDialogMessage)
// until EndDialog; then enables the owner, destroys the dialog and returns EndDialog's
// result. -1 when the dialog could not be made. A WM_QUIT arriving
// meanwhile ends the loop and is posted again for the outer loop.
KXAPI INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                      DLGPROC lpDialogFunc, LPARAM dwInitParam);
KXAPI INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                      DLGPROC lpDialogFunc, LPARAM dwInitParam);
// Ends a modal dialog (the loop returns nResult once the current message is handled);
// the owner is enabled and the dialog hidden at once. For a modeless dialog it only
// hides it.
KXAPI BOOL EndDialog(HWND hDlg, INT_PTR nResult);

// The procedure of the dialog class: calls the dialog procedure (DWLP_DLGPROC) and, when
// it returns FALSE, does the default: WM_CLOSE sends WM_COMMAND IDCANCEL, focus kept
// across activation, DM_GETDEFID / DM_SETDEFID, WM_NEXTDLGCTL, the dialog background.
// For messages other than WM_INITDIALOG, WM_CTLCOLOR*, WM_QUERYDRAGICON, WM_VKEYTOITEM,
// WM_CHARTOITEM and WM_COMPAREITEM a TRUE answer's result is DWLP_MSGRESULT.
KXAPI LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
KXAPI LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);

// Dialog keyboard handling for a message of hDlg or its controls: Tab / Shift+Tab to the
// next / previous WS_TABSTOP control, Enter to the focused push button or the default
// button, Escape to IDCANCEL, each unless the control asks for the key (WM_GETDLGCODE).
// Returns TRUE when the message was for the dialog (it has then been handled and
// dispatched), FALSE otherwise.
KXAPI BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
KXAPI BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg);
// The next (previous) visible, enabled control with WS_TABSTOP after hCtl, wrapping.
KXAPI HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
KXAPI HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

// Dialog units of the dialog's font to pixels.
KXAPI BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
// Of the default dialog font: low word the width unit, high word the height unit.
KXAPI LONG GetDialogBaseUnits();

// Dialog items by id (GetDlgItem, SendDlgItemMessageW and the wide text functions
// are in win32/User.h). Each fails (FALSE / 0) when the dialog has no such item.
KXAPI BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
KXAPI UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
// Checks nIDCheckButton and unchecks the other buttons with ids from first to last.
KXAPI BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
KXAPI LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
// UTF-8 text; GetDlgItemTextA returns the bytes copied, cut to cchMax with the null.
KXAPI BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
KXAPI UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
// The item's text as a decimal number; *lpTranslated (may be null) tells whether the
// whole text (blanks around it allowed) was a number in range.
KXAPI BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
KXAPI UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
