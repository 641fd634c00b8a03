// DefWindowProc: the default answers to the messages the window system sends.
#include <algorithm>
#include <cstring>

#include <kx/Utf8Prefix.h>

#include "core/GlobalLock.h"
#include "core/WideText.h"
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

LRESULT defWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode)
{
    switch (msg) {
    case WM_NCCREATE: {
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
    case WM_NCCALCSIZE: {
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
    case WM_ERASEBKGND: {
        const WindowFacts f = factsOf(hwnd);
        if (!f.valid || f.background == nullptr) {
            return 0;
        }
        RECT c;
        GetClientRect(hwnd, &c);
        FillRect(reinterpret_cast<HDC>(wParam), &c, f.background);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps) != nullptr) {
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    case WM_SETTEXT:
        if (unicode) {
            storeText(hwnd, lParam ? std::wstring(reinterpret_cast<const wchar_t*>(lParam)) : std::wstring());
        } else {
            storeText(hwnd, wideFromUtf8(reinterpret_cast<const char*>(lParam)));
        }
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) {
            return 0;
        }
        const std::wstring text = textOf(hwnd);
        if (unicode) {
            auto* out = reinterpret_cast<wchar_t*>(lParam);
            const size_t n = std::min<size_t>(text.size(), size_t(wParam) - 1);
            std::wmemcpy(out, text.c_str(), n);
            out[n] = 0;
            return static_cast<LRESULT>(n);
        }
        const std::string s = utf8FromWide(text.c_str(), static_cast<int>(text.size()));
        auto* out = reinterpret_cast<char*>(lParam);
        const size_t n = kxUtf8PrefixLength(s.data(), s.size(), size_t(wParam) - 1);
        std::memcpy(out, s.c_str(), n);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        const std::wstring text = textOf(hwnd);
        if (unicode) {
            return static_cast<LRESULT>(text.size());
        }
        return static_cast<LRESULT>(utf8FromWide(text.c_str(), static_cast<int>(text.size())).size());
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            HWND top = GetAncestor(hwnd, GA_ROOT);
            PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SETCURSOR: {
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
    case WM_MOUSEACTIVATE: {
        const WindowFacts f = factsOf(hwnd);
        if (f.child && f.parent != nullptr) {
            const LRESULT r = SendMessageW(f.parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r != 0) {
                return r;
            }
        }
        return MA_ACTIVATE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU: {
        const WindowFacts f = factsOf(hwnd);
        if (f.child && f.parent != nullptr) {
            return SendMessageW(f.parent, msg, wParam, lParam);
        }
        return 0;
    }
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_NCRBUTTONUP:
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            HWND focus = GetFocus();
            if (focus != hwnd && !IsChild(hwnd, focus)) {
                SetFocus(hwnd);
            }
        }
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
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
    case WM_SETICON: {
        LockedWindow w(hwnd, false);
        if (w == nullptr) {
            return 0;
        }
        HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: {
        LockedWindow w(hwnd, false);
        if (w == nullptr) {
            return 0;
        }
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    }
    case WM_SETREDRAW: {
        LockedWindow w(hwnd, false);
        if (w != nullptr) {
            w->redrawEnabled = wParam != 0;
        }
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        const bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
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
