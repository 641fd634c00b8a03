// The dialog manager's keyboard: Tab order, groups, Enter, Escape and arrows.
#include <windows.h>

#include <vector>

#include "dialogs/DialogState.h"
#include "window/MessageLoop.h"

namespace korvex::dialogs {

namespace {

// By the control's own styles, so that the order is known before the dialog shows.
bool usable(HWND c)
{
    const DWORD s = static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE));
    return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

DWORD styleOf(HWND c)
{
    return static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE));
}

// The controls of a dialog in tab order: its children, and the children of nested
// control parents (child dialogs) in their place.
void collect(HWND parent, std::vector<HWND>& out)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            if (usable(c)) {
                collect(c, out);
            }
            continue;
        }
        out.push_back(c);
    }
}

// The control of the dialog that holds a window (the window itself or the control it
// is part of, such as a combo box's edit).
HWND controlOf(HWND dlg, HWND h, const std::vector<HWND>& controls)
{
    for (; h != nullptr && h != dlg; h = GetParent(h)) {
        for (HWND c : controls) {
            if (c == h) {
                return c;
            }
        }
    }
    return nullptr;
}

void sendCommand(HWND dlg, int id, HWND from)
{
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(from));
}

void pressEnter(HWND dlg, HWND focus, UINT code)
{
    if (focus != nullptr && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
        sendCommand(dlg, GetDlgCtrlID(focus), focus);
        return;
    }
    const LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) {
        HWND b = GetDlgItem(dlg, LOWORD(def));
        if (b == nullptr || IsWindowEnabled(b)) {
            sendCommand(dlg, LOWORD(def), b);
        } else {
            MessageBeep(0);
        }
        return;
    }
    sendCommand(dlg, IDOK, GetDlgItem(dlg, IDOK));
}

}  // namespace

void focusControl(HWND control)
{
    SetFocus(control);
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
        SendMessageW(control, EM_SETSEL, 0, -1);
    }
}

HWND firstTabStop(HWND dlg)
{
    return GetNextDlgTabItem(dlg, nullptr, FALSE);
}

}  // namespace korvex::dialogs

using namespace korvex::dialogs;

KXAPI HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> all;
    collect(hDlg, all);
    std::vector<HWND> stops;
    for (HWND c : all) {
        if (usable(c) && (styleOf(c) & WS_TABSTOP)) {
            stops.push_back(c);
        }
    }
    if (stops.empty()) {
        return nullptr;
    }
    HWND current = hCtl != nullptr ? controlOf(hDlg, hCtl, all) : nullptr;
    if (current == nullptr) {
        return bPrevious ? stops.back() : stops.front();
    }
    // Position of the current control in the full order, so that a control without
    // WS_TABSTOP still has neighbours.
    size_t at = 0;
    while (at < all.size() && all[at] != current) {
        ++at;
    }
    const size_t n = all.size();
    for (size_t step = 1; step <= n; ++step) {
        HWND c = all[(bPrevious ? at + n - step : at + step) % n];
        if (usable(c) && (styleOf(c) & WS_TABSTOP)) {
            return c;
        }
    }
    return current;
}

KXAPI HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    std::vector<HWND> all;
    collect(hDlg, all);
    HWND current = hCtl != nullptr ? controlOf(hDlg, hCtl, all) : nullptr;
    if (all.empty()) {
        return nullptr;
    }
    if (current == nullptr) {
        current = all.front();
    }
    size_t at = 0;
    while (at < all.size() && all[at] != current) {
        ++at;
    }
    // The group: from the last WS_GROUP control at or before the current one to the
    // control before the next WS_GROUP.
    size_t first = at;
    while (first > 0 && !(styleOf(all[first]) & WS_GROUP)) {
        --first;
    }
    size_t end = at + 1;
    while (end < all.size() && !(styleOf(all[end]) & WS_GROUP)) {
        ++end;
    }
    const size_t n = end - first;
    for (size_t step = 1; step < n; ++step) {
        size_t off = at - first;
        HWND c = all[first + (bPrevious ? off + n - step : off + step) % n];
        if (usable(c)) {
            return c;
        }
    }
    return current;
}

KXAPI BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg)
{
    if (lpMsg == nullptr || !IsWindow(hDlg)) {
        return FALSE;
    }
    HWND target = lpMsg->hwnd;
    if (target == nullptr || (target != hDlg && !IsChild(hDlg, target))) {
        return FALSE;
    }
    if (lpMsg->message == WM_KEYDOWN) {
        const UINT code = static_cast<UINT>(
            SendMessageW(target, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg)));
        if (!(code & DLGC_WANTMESSAGE)) {
            HWND focus = GetFocus();
            switch (lpMsg->wParam) {
            case VK_TAB:
                if (!(code & DLGC_WANTTAB)) {
                    HWND next = GetNextDlgTabItem(hDlg, IsChild(hDlg, focus) ? focus : nullptr,
                                                  GetKeyState(VK_SHIFT) < 0);
                    if (next != nullptr) {
                        focusControl(next);
                    }
                    return TRUE;
                }
                break;
            case VK_RETURN:
                pressEnter(hDlg, IsChild(hDlg, focus) ? focus : nullptr,
                           IsChild(hDlg, focus) ? static_cast<UINT>(SendMessageW(focus, WM_GETDLGCODE, 0, 0)) : 0);
                return TRUE;
            case VK_ESCAPE:
                sendCommand(hDlg, IDCANCEL, GetDlgItem(hDlg, IDCANCEL));
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (!(code & DLGC_WANTARROWS)) {
                    const bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
                    HWND next = GetNextDlgGroupItem(hDlg, IsChild(hDlg, focus) ? focus : nullptr, back);
                    if (next != nullptr && next != focus) {
                        focusControl(next);
                        if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
                            SendMessageW(next, BM_CLICK, 0, 0);
                        }
                    }
                    return TRUE;
                }
                break;
            default:
                break;
            }
        }
    }
    TranslateMessage(lpMsg);
    DispatchMessageW(lpMsg);
    return TRUE;
}

KXAPI BOOL IsDialogMessageA(HWND hDlg, LPMSG lpMsg)
{
    return IsDialogMessageW(hDlg, lpMsg);
}
