// The window system of the platform layer: window classes, windows, window
// procedures, message queues, timers, painting, input, focus and capture, with the
// semantics of the Win32 user interface services, written from their documented values.
//
// Threads. Message queues are per thread: a thread gets its queue on its first call of
// a queue or window function. A window belongs to the thread that created it; only
// that thread may destroy it, and its messages are delivered on that thread only.
// Every function may be called from any thread, with these rules:
// - PostMessageW/A and PostThreadMessageW queue the message for the owning thread and
//   wake its loop; they never wait.
// - SendMessageW/A to a window of another thread waits until the owning thread has
//   processed it (the owner handles incoming sends whenever it gets or peeks messages,
//   waits for messages, or itself waits in a send); while waiting, the sender handles
//   sends addressed to itself, so two threads sending to each other do not dead-lock.
//   A send to a window whose thread has ended returns 0.
// - DestroyWindow, SetTimer and KillTimer of another thread's window fail with
//   ERROR_ACCESS_DENIED; SetFocus, SetCapture and SetActiveWindow of another thread's
//   window do nothing and return null.
// - Window procedures, timer procedures and enumeration callbacks are called on the
//   window's thread, with no lock of the window system held: they may call any
//   function here, create and destroy windows and run nested message loops.
//
// Handles. Window handles are checked on every call: a destroyed, stale or made-up
// handle, or a handle of another kind (a brush, a device context), makes the call fail
// with ERROR_INVALID_WINDOW_HANDLE, the way Win32 fails. A handle stays invalid once
// its window is destroyed; handle values are not reused for a long time. The window's
// memory is freed only when no window procedure of it is running any more, so a
// procedure may destroy its own window and return normally.
//
// Platform adaptations (see also the functions' comments):
// - Top-level windows have no frame or caption of their own: the presenter shows them
//   as native windows of the desktop, whose window manager draws the decorations. So
//   a top-level window's client rectangle equals its window rectangle (less the room
//   of a menu bar, once one is set); child windows keep the non-client borders of
//   WS_BORDER, WS_DLGFRAME, WS_THICKFRAME, WS_EX_CLIENTEDGE, WS_EX_STATICEDGE and
//   WS_EX_WINDOWEDGE. Non-client scroll bars (WS_HSCROLL, WS_VSCROLL) take no room:
//   controls that have scroll bars draw them themselves.
// - Update regions are exact (rectangle sets); the screen has one monitor.
// - A window procedure obtained with GetWindowLongPtrW/A(GWLP_WNDPROC) is the plain
//   function pointer (no thunk), so CallWindowProcW/A calls it without converting
//   text. Text messages (WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_CHAR,
//   WM_NCCREATE, WM_CREATE) are converted between wide text and UTF-8 when the window
//   system delivers them to a window whose procedure was set through an A function.
#pragma once

#include "WinTypes.h"

// ---------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
    DWORD lPrivate;   // key messages of the input system: the character the key types
};
typedef MSG* LPMSG;
typedef MSG* PMSG;

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
struct WNDCLASSEXW {
    UINT cbSize;   // sizeof(WNDCLASSEXW), else the registration fails
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSW* LPWNDCLASSW;
typedef WNDCLASSA* LPWNDCLASSA;
typedef WNDCLASSEXW* LPWNDCLASSEXW;
typedef WNDCLASSEXA* LPWNDCLASSEXA;

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTW* LPCREATESTRUCTW;
typedef CREATESTRUCTA* LPCREATESTRUCTA;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;   // TRUE when the background still needs erasing (WM_ERASEBKGND returned 0)
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;
typedef WINDOWPOS* PWINDOWPOS;

struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    PWINDOWPOS lppos;
};
typedef NCCALCSIZE_PARAMS* LPNCCALCSIZE_PARAMS;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;

// ---------------------------------------------------------------------------------
// Resource names, cursors and icons
// ---------------------------------------------------------------------------------
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define MAKEINTATOM(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_SHIELD MAKEINTRESOURCEW(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// ---------------------------------------------------------------------------------
// Window messages
// ---------------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_UNICHAR 0x0109
#define WM_KEYLAST 0x0109
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_UNINITMENUPOPUP 0x0125
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_XBUTTONDOWN 0x020B
#define WM_XBUTTONUP 0x020C
#define WM_XBUTTONDBLCLK 0x020D
#define WM_MOUSEHWHEEL 0x020E
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_MOUSEACTIVATE results
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4
// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
// WM_SETICON / WM_GETICON
#define ICON_SMALL 0
#define ICON_BIG 1
// WM_SYSCOMMAND
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// WM_NCHITTEST results
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#define HTHELP 21

// Mouse-key flags of mouse messages (wParam)
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define MK_XBUTTON1 0x0020
#define MK_XBUTTON2 0x0040

#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))
#define GET_XBUTTON_WPARAM(wParam) (HIWORD(wParam))
#define XBUTTON1 0x0001
#define XBUTTON2 0x0002

// ---------------------------------------------------------------------------------
// Styles
// ---------------------------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_CHILDWINDOW WS_CHILD
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
#define WS_EX_LEFT 0x00000000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LTRREADING 0x00000000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_RIGHTSCROLLBAR 0x00000000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOINHERITLAYOUT 0x00100000L
#define WS_EX_LAYOUTRTL 0x00400000L
// Painted into the window's off-screen picture like every window here (all drawing is
// double-buffered), so it changes nothing.
#define WS_EX_COMPOSITED 0x02000000L
#define WS_EX_NOACTIVATE 0x08000000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000
#define CS_DROPSHADOW 0x00020000

#define CW_USEDEFAULT ((int)0x80000000)

// Special window handles
#define HWND_DESKTOP ((HWND)0)
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define HWND_BROADCAST ((HWND)0xffff)

// ---------------------------------------------------------------------------------
// Window and class data
// ---------------------------------------------------------------------------------
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_HINSTANCE GWLP_HINSTANCE
#define GWL_HWNDPARENT GWLP_HWNDPARENT
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

// Dialog window data (window extra bytes of dialog windows)
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC (DWLP_MSGRESULT + sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + sizeof(void*))
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER

#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
// GetAncestor
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
// ChildWindowFromPointEx
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

// ---------------------------------------------------------------------------------
// Showing and placing
// ---------------------------------------------------------------------------------
#ifndef SW_HIDE
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#endif
#ifndef SW_FORCEMINIMIZE
#define SW_FORCEMINIMIZE 11
#endif

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// ---------------------------------------------------------------------------------
// Messages and queues
// ---------------------------------------------------------------------------------
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// Painting
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// GetDCEx
#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_CLIPCHILDREN 0x00000008L

// TrackMouseEvent
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

// ---------------------------------------------------------------------------------
// Virtual keys
// ---------------------------------------------------------------------------------
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_XBUTTON1 0x05
#define VK_XBUTTON2 0x06
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// '0'..'9' are 0x30..0x39, 'A'..'Z' are 0x41..0x5A
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// ---------------------------------------------------------------------------------
// System metrics and colours
// ---------------------------------------------------------------------------------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_MOUSEWHEELPRESENT 75
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_TABLETPC 86
#define SM_MEDIACENTER 87
#define SM_STARTER 88
#define SM_SERVERR2 89
#define SM_REMOTESESSION 0x1000

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

// ---------------------------------------------------------------------------------
// Text and edges drawn by the window system (implemented over the drawing layer)
// ---------------------------------------------------------------------------------
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
};
typedef DRAWTEXTPARAMS* LPDRAWTEXTPARAMS;

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

// ---------------------------------------------------------------------------------
// Error codes of the window system
// ---------------------------------------------------------------------------------
#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
#endif
#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#endif
#ifndef ERROR_INVALID_ICON_HANDLE
#define ERROR_INVALID_ICON_HANDLE 1414L
#endif
#ifndef ERROR_TLW_WITH_WSCHILD
#define ERROR_TLW_WITH_WSCHILD 1406L
#endif
#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#endif
#ifndef ERROR_WINDOW_OF_OTHER_THREAD
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#endif
#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#endif
#ifndef ERROR_CLASS_DOES_NOT_EXIST
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#endif
#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412L
#endif
#ifndef ERROR_INVALID_INDEX
#define ERROR_INVALID_INDEX 1413L
#endif
#ifndef ERROR_DC_NOT_FOUND
#define ERROR_DC_NOT_FOUND 1425L
#endif
#ifndef ERROR_INVALID_GW_COMMAND
#define ERROR_INVALID_GW_COMMAND 1443L
#endif
#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444L
#endif
#ifndef ERROR_NON_MDICHILD_WINDOW
#define ERROR_NON_MDICHILD_WINDOW 1445L
#endif
#ifndef ERROR_TIMEOUT
#define ERROR_TIMEOUT 1460L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif

// ---------------------------------------------------------------------------------
// Window classes
// ---------------------------------------------------------------------------------
// Class names compare without regard to case. A class belongs to the instance handle
// given at registration; CreateWindowEx looks first for a class of its own instance,
// then for a global class (CS_GLOBALCLASS or a class of the window system itself).
// hbrBackground may be a brush or a system colour index + 1 ((HBRUSH)(COLOR_BTNFACE+1)).
// Registering a name twice for one instance fails with ERROR_CLASS_ALREADY_EXISTS.
KXAPI ATOM RegisterClassW(const WNDCLASSW* lpWndClass);
KXAPI ATOM RegisterClassA(const WNDCLASSA* lpWndClass);
KXAPI ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx);
KXAPI ATOM RegisterClassExA(const WNDCLASSEXA* lpwcx);
// Fails with ERROR_CLASS_HAS_WINDOWS while windows of the class exist, with
// ERROR_CLASS_DOES_NOT_EXIST for an unknown name.
KXAPI BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
KXAPI BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
KXAPI BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass);
KXAPI BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx);
KXAPI int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
KXAPI int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
KXAPI ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex);
KXAPI ULONG_PTR SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// ---------------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------------
// WS_CHILD needs a parent (else ERROR_TLW_WITH_WSCHILD); for a child, hMenu is its
// control id. A window without WS_CHILD is top-level: hWndParent becomes its owner,
// HWND_MESSAGE makes a message-only window (never shown). CW_USEDEFAULT places and
// sizes top-level windows. Messages during creation: WM_GETMINMAXINFO (top-level),
// WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, then WM_SIZE and WM_MOVE; WS_VISIBLE shows
// the window at the end. A WM_NCCREATE result of FALSE or a WM_CREATE result of -1
// destroys the window and returns null.
KXAPI HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                           int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                           LPVOID lpParam);
KXAPI HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                           int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                           LPVOID lpParam);
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, l) CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, l)
#define CreateWindowA(c, n, s, x, y, w, h, p, m, i, l) CreateWindowExA(0, c, n, s, x, y, w, h, p, m, i, l)
// Destroys the owned windows first, hides the window, sends WM_DESTROY to the window
// and then to its children (parents first), then WM_NCDESTROY children first; after
// WM_NCDESTROY a handle is invalid. Timers and queued messages of the window go.
KXAPI BOOL DestroyWindow(HWND hWnd);
KXAPI BOOL IsWindow(HWND hWnd);
KXAPI BOOL IsChild(HWND hWndParent, HWND hWnd);
// The parent of a child window, the owner of a WS_POPUP window, else null.
KXAPI HWND GetParent(HWND hWnd);
// Makes a window a child of another (or top-level when hWndNewParent is null).
KXAPI HWND SetParent(HWND hWndChild, HWND hWndNewParent);
KXAPI HWND GetAncestor(HWND hwnd, UINT gaFlags);
KXAPI HWND GetWindow(HWND hWnd, UINT uCmd);
KXAPI HWND GetTopWindow(HWND hWnd);
// The desktop: parent of the top-level windows; its rectangle is the screen.
KXAPI HWND GetDesktopWindow();
KXAPI DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
KXAPI BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
// The top-level windows of every thread, top of the z-order first.
KXAPI BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);

// Window data. Offsets of 0 and above address the class's cbWndExtra bytes (an
// offset beyond them fails with ERROR_INVALID_INDEX). GWLP_WNDPROC through the A
// function makes the window an ANSI window (UTF-8 text), through the W function a
// wide one.
KXAPI LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex);
KXAPI LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex);
KXAPI LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
KXAPI LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
KXAPI LONG GetWindowLongW(HWND hWnd, int nIndex);
KXAPI LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);

// Window text, through WM_SETTEXT / WM_GETTEXT. A window of another thread answers
// from its stored text without a message.
KXAPI BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
KXAPI BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString);
KXAPI int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
KXAPI int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
KXAPI int GetWindowTextLengthW(HWND hWnd);
KXAPI int GetWindowTextLengthA(HWND hWnd);

// Returns whether the window was visible before. SW_SHOW and SW_SHOWNORMAL activate a
// top-level window; SW_SHOWNA and SW_SHOWNOACTIVATE do not. Minimising and maximising
// only set WS_MINIMIZE / WS_MAXIMIZE here (the window keeps its size).
KXAPI BOOL ShowWindow(HWND hWnd, int nCmdShow);
// TRUE when the window and all its ancestors have WS_VISIBLE.
KXAPI BOOL IsWindowVisible(HWND hWnd);
KXAPI BOOL IsIconic(HWND hWnd);
KXAPI BOOL IsZoomed(HWND hWnd);
// Returns whether the window was disabled before; sends WM_ENABLE. Disabling the
// window with the focus (or an ancestor of it) takes the focus away, and disabling the
// window with the capture releases the capture.
KXAPI BOOL EnableWindow(HWND hWnd, BOOL bEnable);
KXAPI BOOL IsWindowEnabled(HWND hWnd);

KXAPI BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
KXAPI BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
KXAPI BOOL BringWindowToTop(HWND hWnd);
// Screen coordinates.
KXAPI BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
// Client coordinates: left and top are 0.
KXAPI BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
KXAPI BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
KXAPI BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
KXAPI int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
// The deepest visible, enabled window under a screen point (hidden and disabled
// windows are skipped, as for mouse input).
KXAPI HWND WindowFromPoint(POINT Point);
KXAPI HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);
KXAPI HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags);
// Adds the non-client area that windows of these styles have here (see the top).
KXAPI BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
KXAPI BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);

// Child windows by control id.
KXAPI HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
KXAPI int GetDlgCtrlID(HWND hWnd);
KXAPI LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
KXAPI BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
KXAPI UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);

// ---------------------------------------------------------------------------------
// Window procedures and messages
// ---------------------------------------------------------------------------------
KXAPI LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KXAPI LRESULT CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// The default handling of the messages that windows here rely on: WM_NCCREATE (stores
// the text), WM_NCCALCSIZE, WM_NCHITTEST, WM_NCPAINT (borders), WM_ERASEBKGND (class
// brush), WM_PAINT (validates), WM_PRINTCLIENT, WM_SETTEXT / WM_GETTEXT /
// WM_GETTEXTLENGTH, WM_CLOSE (destroys the window), WM_SYSCOMMAND SC_CLOSE (sends
// WM_CLOSE), WM_SETCURSOR (the class cursor, asking the parent first), WM_MOUSEACTIVATE
// and WM_MOUSEWHEEL / WM_MOUSEHWHEEL (passed to the parent), WM_RBUTTONUP (sends
// WM_CONTEXTMENU), WM_CONTEXTMENU (passed to the parent), WM_ACTIVATE (focus to the
// window), WM_WINDOWPOSCHANGED (sends WM_MOVE and WM_SIZE), WM_SHOWWINDOW, WM_SETICON /
// WM_GETICON, WM_GETMINMAXINFO, WM_CTLCOLOR* (the button face / window brushes).
// Everything else answers 0.
KXAPI LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KXAPI LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Calls the window procedure directly (on the window's thread; see the top for other
// threads). 0 with ERROR_INVALID_WINDOW_HANDLE for a bad handle.
KXAPI LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KXAPI LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Like SendMessageW without waiting for another thread's answer.
KXAPI BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Queues the message for the window's thread and wakes its loop; hWnd null posts a
// thread message to the calling thread.
KXAPI BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
KXAPI BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// ERROR_INVALID_THREAD_ID when the thread has no message queue.
KXAPI BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// The quit request: GetMessage returns 0 once no posted or input messages are left.
KXAPI void PostQuitMessage(int nExitCode);

// Retrieval order: sent messages of other threads (handled inside), posted messages,
// input messages, the quit request, WM_PAINT (generated while a window of the thread
// has an update region), WM_TIMER (generated when a timer is due and nothing else is
// waiting). hWnd filters for that window and its descendants; (HWND)-1 for thread
// messages only; the quit request is seen only without a window filter. A range of
// 0..0 takes every message. WM_PAINT stays retrievable until the window is validated.
// GetMessage waits without using the processor until a message arrives; it returns 0
// for WM_QUIT and -1 for a bad window filter.
KXAPI BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
KXAPI BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
KXAPI BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
KXAPI BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Waits until a message is waiting in the calling thread's queue.
KXAPI BOOL WaitMessage();
// Posts WM_CHAR / WM_SYSCHAR for a key-down message that types a character.
KXAPI BOOL TranslateMessage(const MSG* lpMsg);
// Calls the window's procedure (or the TIMERPROC of a WM_TIMER message) and returns
// its result. WM_PAINT of a window whose procedure leaves it invalid is retrieved
// again.
KXAPI LRESULT DispatchMessageW(const MSG* lpMsg);
KXAPI LRESULT DispatchMessageA(const MSG* lpMsg);
KXAPI LONG GetMessageTime();
KXAPI DWORD GetMessagePos();
KXAPI BOOL InSendMessage();

// Timers. hWnd null: the id is chosen here and returned (nIDEvent is ignored); with a
// window, an existing (window, id) timer is replaced. Periods below
// USER_TIMER_MINIMUM are raised to it. At most one WM_TIMER per timer waits at a time.
KXAPI UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
KXAPI BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// ---------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------
// Invalidating a window without WS_CLIPCHILDREN invalidates its visible children under
// the area too, and WM_PAINT comes to the parent before its children. Hidden windows
// collect no update region.
KXAPI BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
KXAPI BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
KXAPI BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
KXAPI BOOL ValidateRgn(HWND hWnd, HRGN hRgn);
KXAPI BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
// Sends WM_PAINT at once (to the window, then to its children) when it has an update
// region.
KXAPI BOOL UpdateWindow(HWND hWnd);
// bErase TRUE sends WM_ERASEBKGND first when the region is still marked for erasing.
KXAPI BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
KXAPI int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
// Clips to the update region, sends WM_ERASEBKGND when needed, validates the window.
KXAPI HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
KXAPI BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// A device context of the client area (GetWindowDC: of the whole window); hWnd null
// gives a screen context whose drawing is discarded. Release with ReleaseDC.
KXAPI HDC GetDC(HWND hWnd);
KXAPI HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags);
KXAPI HDC GetWindowDC(HWND hWnd);
KXAPI int ReleaseDC(HWND hWnd, HDC hDC);
KXAPI HWND WindowFromDC(HDC hDC);

// ---------------------------------------------------------------------------------
// Input: focus, activation, capture, keyboard, mouse, cursor
// ---------------------------------------------------------------------------------
// Focus, active window and capture are per thread; the foreground window is that of
// the process.
KXAPI HWND SetFocus(HWND hWnd);
KXAPI HWND GetFocus();
KXAPI HWND SetActiveWindow(HWND hWnd);
KXAPI HWND GetActiveWindow();
KXAPI BOOL SetForegroundWindow(HWND hWnd);
KXAPI HWND GetForegroundWindow();
// Mouse messages go to the capture window wherever the pointer is, in its client
// coordinates (which may be negative). Changing or releasing the capture sends
// WM_CAPTURECHANGED to the window losing it.
KXAPI HWND SetCapture(HWND hWnd);
KXAPI BOOL ReleaseCapture();
KXAPI HWND GetCapture();

// Key state as of the last input message retrieved by the thread (high bit: down; low
// bit: toggled); GetAsyncKeyState: as of now.
KXAPI SHORT GetKeyState(int nVirtKey);
KXAPI SHORT GetAsyncKeyState(int vKey);
KXAPI BOOL GetCursorPos(LPPOINT lpPoint);
KXAPI BOOL SetCursorPos(int X, int Y);
KXAPI UINT GetDoubleClickTime();
KXAPI BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);

// Standard cursors and icons only (IDC_*, IDI_* with a null instance); named
// resources of modules do not exist here: ERROR_RESOURCE_NAME_NOT_FOUND.
KXAPI HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
KXAPI HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
KXAPI HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
KXAPI HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
KXAPI BOOL DestroyIcon(HICON hIcon);
KXAPI BOOL DestroyCursor(HCURSOR hCursor);
KXAPI HCURSOR SetCursor(HCURSOR hCursor);
KXAPI HCURSOR GetCursor();

// ---------------------------------------------------------------------------------
// System values
// ---------------------------------------------------------------------------------
// SM_CXSCREEN / SM_CYSCREEN: the presenter's screen (1280 x 1024 without a display);
// SM_TABLETPC, SM_MEDIACENTER, SM_STARTER, SM_SERVERR2, SM_REMOTESESSION: 0.
KXAPI int GetSystemMetrics(int nIndex);
KXAPI DWORD GetSysColor(int nIndex);
// The stock brush of a system colour (never to be deleted).
KXAPI HBRUSH GetSysColorBrush(int nIndex);
KXAPI BOOL MessageBeep(UINT uType);

// ---------------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------------
KXAPI BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
KXAPI BOOL SetRectEmpty(LPRECT lprc);
KXAPI BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
KXAPI BOOL InflateRect(LPRECT lprc, int dx, int dy);
KXAPI BOOL OffsetRect(LPRECT lprc, int dx, int dy);
KXAPI BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
KXAPI BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
KXAPI BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
KXAPI BOOL IsRectEmpty(const RECT* lprc);
KXAPI BOOL PtInRect(const RECT* lprc, POINT pt);
KXAPI BOOL EqualRect(const RECT* lprc1, const RECT* lprc2);

// ---------------------------------------------------------------------------------
// Drawing helpers of the window system (drawn through the drawing layer)
// ---------------------------------------------------------------------------------
// hbr may be a brush or a system colour index + 1.
KXAPI int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
KXAPI int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
KXAPI BOOL InvertRect(HDC hDC, const RECT* lprc);
KXAPI BOOL DrawFocusRect(HDC hDC, const RECT* lprc);
KXAPI BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);
// Text in the selected font, text colour and background mode. Formats: DT_LEFT /
// DT_CENTER / DT_RIGHT, DT_TOP / DT_VCENTER / DT_BOTTOM (the last two with
// DT_SINGLELINE), DT_SINGLELINE, DT_WORDBREAK, DT_EXPANDTABS, DT_NOCLIP, DT_CALCRECT,
// DT_NOPREFIX / DT_HIDEPREFIX / DT_PREFIXONLY ("&x" underlines x, "&&" is "&"),
// DT_END_ELLIPSIS, DT_EXTERNALLEADING. Returns the height of the text (from the top
// of the rectangle for DT_VCENTER / DT_BOTTOM, as Win32 does), 0 on failure.
KXAPI int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
KXAPI int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
KXAPI int DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp);
