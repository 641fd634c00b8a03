// DefWindowProc: the default answers to the messages the window system sends.
#include <algorithm>
#include <cstring>

#include <kx/Utf8Prefix.h>

#include "core/WideText.h"
#include "posix/PlatformText.h"
#include "window/NonClientHooks.h"
#include "window/Presenter.h"
#include "window/Window.h"
#include "window/WindowClass.h"

using namespace korvex::win;

namespace {

// Flags of WINDOWPOS that the window system sets when the client area did not move
// or did not change its size (so WM_MOVE / WM_SIZE are not sent).
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

void storeText(HWND hwnd, const std::wstring& text)
{
    LockedWindow w(hwnd, false);
    if (w == nullptr) {
        return;
    }
    w->text = text;
    if (w->isTopLevel() && w->parent == WindowTree::desktop()) {
        presenter().setTitle(w);
    }
}

std::wstring textOf(HWND hwnd)
{
    LockedWindow w(hwnd, false);
    return w != nullptr ? w->text : std::wstring();
}

// WM_NCPAINT: the frame a child window's styles ask for (a top-level window's frame is
// the presenter's).
void drawFrame(HWND hwnd)
{
    DWORD style;
    DWORD exStyle;
    RECT insets;
    int width;
    int height;
    {
        LockedWindow w(hwnd, false);
        if (w == nullptr || w->isTopLevel()) {
            return;
        }
        style = w->style;
        exStyle = w->exStyle;
        insets = w->clientInsets;
        width = w->width();
        height = w->height();
    }
    if (!insets.left && !insets.top && !insets.right && !insets.bottom) {
        return;
    }
    HDC hdc = GetWindowDC(hwnd);
    // Only the frame: the client area is the window's own.
    ExcludeClipRect(hdc, insets.left, insets.top, width - insets.right, height - insets.bottom);
    RECT r{0, 0, width, height};
    if (style & (WS_THICKFRAME | WS_DLGFRAME)) {
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        const int rest = (style & WS_THICKFRAME) ? 2 : 1;
        for (int i = 0; i < rest; ++i) {
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&r, -1, -1);
        }
    } else if (exStyle & WS_EX_DLGMODALFRAME) {
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        InflateRect(&r, -1, -1);
    } else if (style & WS_BORDER) {
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (exStyle & WS_EX_STATICEDGE) {
        DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    ReleaseDC(hwnd, hdc);
}

// WM_NCHITTEST: the client area, the menu bar, the border or nowhere.
LRESULT hitTest(HWND hwnd, LPARAM lParam)
{
    LockedWindow w(hwnd, false);
    if (w == nullptr) {
        return HTNOWHERE;
    }
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const RECT wr = WindowTree::screenRect(w);
    if (pt.x < wr.left || pt.x >= wr.right || pt.y < wr.top || pt.y >= wr.bottom) {
        return HTNOWHERE;
    }
    const POINT co = WindowTree::screenClientOrigin(w);
    const RECT c = WindowTree::clientRect(w);
    if (pt.x >= co.x && pt.x < co.x + c.right && pt.y >= co.y && pt.y < co.y + c.bottom) {
        return HTCLIENT;
    }
    if (w->menuBarHeight > 0 && pt.y >= wr.top + w->clientInsets.top - w->menuBarHeight &&
        pt.y < wr.top + w->clientInsets.top) {
        return HTMENU;
    }
    return HTBORDER;
}

struct WindowFacts {
    bool valid = false;
    bool child = false;
    HWND parent = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool topLevel = false;
    int menuBarHeight = 0;
    bool unicode = true;
};

WindowFacts factsOf(HWND hwnd)
{
    WindowFacts f;
    LockedWindow w(hwnd, false);
    if (w == nullptr || w->special) {
        return f;
    }
    f.valid = true;
    f.child = (w->style & WS_CHILD) != 0 && !w->isTopLevel();
    f.parent = f.child ? w->parent->handle : nullptr;
    f.cursor = w->cls ? w->cls->cursor : nullptr;
    f.background = w->cls ? w->cls->background : nullptr;
    f.style = w->style;
    f.exStyle = w->exStyle;
    f.topLevel = w->isTopLevel();
    f.menuBarHeight = w->menuBarHeight;
    f.unicode = w->unicode;
    return f;
}

// WM_NCCREATE: the window's text from its creation structure.
LRESULT onNcCreate(HWND hwnd, LPARAM lParam, bool unicode)
{
    if (lParam != 0) {
        if (unicode) {
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
                storeText(hwnd, cs->lpszName);
            }
        } else {
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            if (cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
                storeText(hwnd, wideFromUtf8(cs->lpszName));
            }
        }
    }
    return TRUE;
}

// WM_NCCALCSIZE: the client rectangle is the window rectangle less the frame's room.
LRESULT onNcCalcSize(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const WindowFacts f = factsOf(hwnd);
    if (!f.valid || lParam == 0) {
        return 0;
    }
    RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
    const RECT ins = WindowTree::defaultInsets(f.style, f.exStyle, f.topLevel, f.menuBarHeight);
    r->left += ins.left;
    r->top += ins.top;
    r->right = std::max(r->left, r->right - ins.right);
    r->bottom = std::max(r->top, r->bottom - ins.bottom);
    return 0;
}

// WM_ERASEBKGND: the client area in the class's background brush, if it has one.
LRESULT onEraseBackground(HWND hwnd, HDC hdc)
{
    const WindowFacts f = factsOf(hwnd);
    if (!f.valid || f.background == nullptr) {
        return 0;
    }
    RECT c;
    GetClientRect(hwnd, &c);
    FillRect(hdc, &c, f.background);
    return 1;
}

// WM_PAINT: the update region is validated without drawing.
LRESULT onPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    if (BeginPaint(hwnd, &ps) != nullptr) {
        EndPaint(hwnd, &ps);
    }
    return 0;
}

// WM_SETTEXT: the window's text, from wide or UTF-8 text.
LRESULT onSetText(HWND hwnd, LPARAM lParam, bool unicode)
{
    if (unicode) {
        storeText(hwnd, lParam ? std::wstring(reinterpret_cast<const wchar_t*>(lParam)) : std::wstring());
    } else {
        storeText(hwnd, wideFromUtf8(reinterpret_cast<const char*>(lParam)));
    }
    return TRUE;
}

// WM_GETTEXT: as much of the text as the buffer of size characters holds, cut at a
// character boundary; the characters copied.
LRESULT onGetText(HWND hwnd, WPARAM size, LPARAM buffer, bool unicode)
{
    if (size == 0 || buffer == 0) {
        return 0;
    }
    const std::wstring text = textOf(hwnd);
    if (unicode) {
        return static_cast<LRESULT>(korvex::platform::copyToBuffer(text, reinterpret_cast<wchar_t*>(buffer), size_t(size)));
    }
    const std::string s = utf8FromWide(text.c_str(), static_cast<int>(text.size()));
    auto* out = reinterpret_cast<char*>(buffer);
    const size_t n = kxUtf8PrefixLength(s.data(), s.size(), size_t(size) - 1);
    std::memcpy(out, s.c_str(), n);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

// WM_GETTEXTLENGTH: in wide characters, or in UTF-8 bytes.
LRESULT onGetTextLength(HWND hwnd, bool unicode)
{
    const std::wstring text = textOf(hwnd);
    if (unicode) {
        return static_cast<LRESULT>(text.size());
    }
    return static_cast<LRESULT>(utf8FromWide(text.c_str(), static_cast<int>(text.size())).size());
}

// WM_SYSCOMMAND: close, minimize, maximize and restore.
LRESULT onSysCommand(HWND hwnd, WPARAM command)
{
    switch (command & 0xFFF0) {
    case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    default: break;
    }
    return 0;
}

// WM_SETCURSOR: a child's parent first, then the class cursor in the client area and
// the arrow elsewhere; a beep for a press on nothing.
LRESULT onSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const WindowFacts f = factsOf(hwnd);
    if (!f.valid) {
        return FALSE;
    }
    if (f.child && f.parent != nullptr && SendMessageW(f.parent, WM_SETCURSOR, wParam, lParam)) {
        return TRUE;
    }
    if (reinterpret_cast<HWND>(wParam) != hwnd) {
        // Asked on behalf of a child: the child sets its own cursor.
        return FALSE;
    }
    const int hit = static_cast<short>(LOWORD(lParam));
    if (hit == HTCLIENT) {
        if (f.cursor != nullptr) {
            SetCursor(f.cursor);
            return TRUE;
        }
        return FALSE;
    }
    if (hit == HTERROR && HIWORD(lParam) == WM_LBUTTONDOWN) {
        MessageBeep(0);
    }
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

// WM_MOUSEACTIVATE: a child's parent decides where it answers; else activate.
LRESULT onMouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const WindowFacts f = factsOf(hwnd);
    if (f.child && f.parent != nullptr) {
        const LRESULT r = SendMessageW(f.parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r != 0) {
            return r;
        }
    }
    return MA_ACTIVATE;
}

// WM_MOUSEWHEEL, WM_MOUSEHWHEEL, WM_CONTEXTMENU: a child hands them to its parent.
LRESULT toParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const WindowFacts f = factsOf(hwnd);
    if (f.child && f.parent != nullptr) {
        return SendMessageW(f.parent, msg, wParam, lParam);
    }
    return 0;
}

// WM_RBUTTONUP: WM_CONTEXTMENU at the press, in screen coordinates.
LRESULT onRButtonUp(HWND hwnd, LPARAM lParam)
{
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &pt);
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
    return 0;
}

// WM_ACTIVATE: an activated window that is not minimized takes the focus unless it
// or a child of it has it.
LRESULT onActivate(HWND hwnd, WPARAM wParam)
{
    if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        HWND focus = GetFocus();
        if (focus != hwnd && !IsChild(hwnd, focus)) {
            SetFocus(hwnd);
        }
    }
    return 0;
}

// WM_WINDOWPOSCHANGED: WM_MOVE and WM_SIZE where the client area moved or changed size.
LRESULT onWindowPosChanged(HWND hwnd, const WINDOWPOS* wp)
{
    if (wp == nullptr) {
        return 0;
    }
    // What counts is the client area: a new frame (a menu bar set, a border
    // changed) moves and sizes it with SWP_NOMOVE | SWP_NOSIZE given, and a plain
    // move or a same-size frame change leaves it be.
    RECT c;
    GetClientRect(hwnd, &c);
    if (!(wp->flags & kNoClientMove)) {
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        HWND parent = GetAncestor(hwnd, GA_PARENT);
        if (parent != nullptr && parent != GetDesktopWindow()) {
            ScreenToClient(parent, &origin);
        }
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    if (!(wp->flags & kNoClientSize)) {
        const WPARAM kind = IsIconic(hwnd) ? SIZE_MINIMIZED : IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
    }
    return 0;
}

// WM_SETICON: the big or small icon; the one it replaced.
LRESULT onSetIcon(HWND hwnd, WPARAM which, HICON icon)
{
    LockedWindow w(hwnd, false);
    if (w == nullptr) {
        return 0;
    }
    HICON& slot = which == ICON_BIG ? w->iconBig : w->iconSmall;
    HICON old = slot;
    slot = icon;
    return reinterpret_cast<LRESULT>(old);
}

// WM_GETICON: the big or small icon.
LRESULT onGetIcon(HWND hwnd, WPARAM which)
{
    LockedWindow w(hwnd, false);
    if (w == nullptr) {
        return 0;
    }
    return reinterpret_cast<LRESULT>(which == ICON_BIG ? w->iconBig : w->iconSmall);
}

// WM_SETREDRAW: whether invalidation makes the window paint.
LRESULT onSetRedraw(HWND hwnd, WPARAM enable)
{
    LockedWindow w(hwnd, false);
    if (w != nullptr) {
        w->redrawEnabled = enable != 0;
    }
    return 0;
}

// WM_CTLCOLOR*: the system colours of a control's text and background, and the brush.
LRESULT controlColors(UINT msg, HDC hdc)
{
    const bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
}

LRESULT defWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode)
{
    switch (msg) {
    case WM_NCCREATE:
        return onNcCreate(hwnd, lParam, unicode);
    case WM_NCCALCSIZE:
        return onNcCalcSize(hwnd, wParam, lParam);
    case WM_NCHITTEST:
        return hitTest(hwnd, lParam);
    case WM_NCPAINT:
        drawFrame(hwnd);
        menuBarHooks().paint(hwnd);
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTMENU) {
            menuBarHooks().track(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        }
        return 0;
    case WM_NCACTIVATE:
        return TRUE;
    case WM_ERASEBKGND:
        return onEraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
        return onPaint(hwnd);
    case WM_SETTEXT:
        return onSetText(hwnd, lParam, unicode);
    case WM_GETTEXT:
        return onGetText(hwnd, wParam, lParam, unicode);
    case WM_GETTEXTLENGTH:
        return onGetTextLength(hwnd, unicode);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        return onSysCommand(hwnd, wParam);
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            PostMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SETCURSOR:
        return onSetCursor(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
        return onMouseActivate(hwnd, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        return toParent(hwnd, msg, wParam, lParam);
    case WM_RBUTTONUP:
        return onRButtonUp(hwnd, lParam);
    case WM_NCRBUTTONUP:
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
        return 0;
    case WM_ACTIVATE:
        return onActivate(hwnd, wParam);
    case WM_CANCELMODE:
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
        return 0;
    case WM_WINDOWPOSCHANGED:
        return onWindowPosChanged(hwnd, reinterpret_cast<const WINDOWPOS*>(lParam));
    case WM_SETICON:
        return onSetIcon(hwnd, wParam, reinterpret_cast<HICON>(lParam));
    case WM_GETICON:
        return onGetIcon(hwnd, wParam);
    case WM_SETREDRAW:
        return onSetRedraw(hwnd, wParam);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return controlColors(msg, reinterpret_cast<HDC>(wParam));
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_NOTIFYFORMAT:
        return factsOf(hwnd).unicode ? 2 : 1;   // NFR_UNICODE : NFR_ANSI
    default:
        return 0;
    }
}

}  // namespace

KXAPI LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return defWindowProc(hWnd, Msg, wParam, lParam, true);
}

KXAPI LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return defWindowProc(hWnd, Msg, wParam, lParam, false);
}
