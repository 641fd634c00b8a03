// Dialog windows: creation from templates, the dialog class and its default
// procedure, modal loops and EndDialog.
#include <windows.h>

#include <map>
#include <mutex>

#include "dialogs/DialogState.h"
#include "dialogs/DialogTemplateReader.h"
#include "window/MessageLoop.h"
#include "window/WindowClass.h"

namespace korvex::dialogs {

namespace {

std::mutex& tableMutex()
{
    static std::mutex m;
    return m;
}

std::map<HWND, std::shared_ptr<DialogState>>& table()
{
    static auto* t = new std::map<HWND, std::shared_ptr<DialogState>>;
    return *t;
}

const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefDlgProcW;
    wc.cbWndExtra = static_cast<int>(DLGWINDOWEXTRA);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = WC_DIALOG;
    win::addSystemClass(wc);
    return true;
}();

int mulDiv(int a, int b, int c)
{
    return c == 0 ? 0 : static_cast<int>((static_cast<long long>(a) * b + (c / 2)) / c);
}

// Calls the dialog procedure of a dialog with wide arguments.
INT_PTR callDialogProc(const DialogState* state, DLGPROC proc, HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool ansi = state != nullptr && state->ansi;
    return static_cast<INT_PTR>(
        win::invokeProc(reinterpret_cast<WNDPROC>(proc), !ansi, hDlg, msg, wParam, lParam, true));
}

// Messages whose answer is the dialog procedure's own result rather than
// DWLP_MSGRESULT.
bool answersDirectly(UINT msg)
{
    switch (msg) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_QUERYDRAGICON:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
        return true;
    default:
        return false;
    }
}

// The id of the template's default push button, or 0.
int findDefaultButton(HWND dlg)
{
    for (HWND c = GetWindow(dlg, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
            return GetDlgCtrlID(c);
        }
    }
    return 0;
}

void setDefaultId(DialogState& state, int id)
{
    HWND dlg = state.hwnd;
    const int old = state.defaultId != 0 ? state.defaultId : findDefaultButton(dlg);
    if (old != 0 && old != id) {
        HWND b = GetDlgItem(dlg, old);
        if (b != nullptr && (SendMessageW(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
            SendMessageW(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        }
    }
    state.defaultId = id;
    HWND b = GetDlgItem(dlg, id);
    if (b != nullptr && (SendMessageW(b, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) {
        SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

void restoreFocus(DialogState& state)
{
    HWND dlg = state.hwnd;
    HWND target = state.savedFocus;
    if (target == nullptr || !IsWindow(target) || !IsChild(dlg, target) || !IsWindowEnabled(target) ||
        !IsWindowVisible(target)) {
        target = firstTabStop(dlg);
    }
    if (target != nullptr) {
        focusControl(target);
    }
}

// Lower a top-level window into the screen.
void keepOnScreen(int& x, int& y, int w, int h)
{
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    if (x + w > sw) {
        x = sw - w;
    }
    if (y + h > sh) {
        y = sh - h;
    }
    if (x < 0) {
        x = 0;
    }
    if (y < 0) {
        y = 0;
    }
}

struct Made {
    HWND hwnd = nullptr;
    std::shared_ptr<DialogState> state;
};

// Creates the dialog and its controls and sends WM_INITDIALOG; shows it when the
// template asks and show is true.
Made createDialog(HINSTANCE instance, const DLGTEMPLATE* tpl, HWND parent, DLGPROC proc, LPARAM param, bool ansi,
                  bool modal)
{
    Made made;
    DialogTemplateData t;
    if (!readDialogTemplate(tpl, t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return made;
    }
    auto state = std::make_shared<DialogState>();
    state->ansi = ansi;
    state->modal = modal;
    if (t.hasFont) {
        HDC screen = GetDC(nullptr);
        const int logPixels = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        ReleaseDC(nullptr, screen);
        state->font = CreateFontW(-mulDiv(t.pointSize, logPixels > 0 ? logPixels : 96, 72), 0, 0, 0,
                                  t.weight != 0 ? t.weight : FW_NORMAL, t.italic, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                  t.face.c_str());
        state->ownFont = state->font != nullptr;
    }
    if (state->font == nullptr) {
        state->font = defaultDialogFont();
    }
    fontUnits(state->font, state->unitX, state->unitY);
    auto px = [&](int du, bool horizontal) {
        return mulDiv(du, horizontal ? state->unitX : state->unitY, horizontal ? 4 : 8);
    };

    DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME) {
        exStyle |= WS_EX_DLGMODALFRAME;
    }
    if (style & DS_SYSMODAL) {
        exStyle |= WS_EX_TOPMOST;   // what system-modal means for a dialog nowadays
    }
    if (style & DS_CONTROL) {
        style = (style & ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    const bool child = (style & WS_CHILD) != 0;
    if (child && parent == nullptr) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        if (state->ownFont) {
            DeleteObject(state->font);
        }
        return made;
    }
    HWND owner = parent;
    if (!child && owner != nullptr) {
        owner = GetAncestor(owner, GA_ROOT);
    }
    RECT r{0, 0, px(t.cx, true), px(t.cy, false)};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    int x = px(t.x, true);
    int y = px(t.y, false);
    if (!child) {
        if (style & DS_CENTER) {
            x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
            y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
        } else if (owner != nullptr && !(style & DS_ABSALIGN)) {
            POINT o{0, 0};
            ClientToScreen(owner, &o);
            x += o.x;
            y += o.y;
        }
        keepOnScreen(x, y, w, h);
    }
    const wchar_t* cls = t.className.empty() ? WC_DIALOG : t.className.c_str();
    HWND dlg = CreateWindowExW(exStyle, cls, t.title.c_str(), style, x, y, w, h, child ? parent : owner, nullptr,
                               instance, reinterpret_cast<LPVOID>(param));
    if (dlg == nullptr) {
        if (state->ownFont) {
            DeleteObject(state->font);
        }
        return made;
    }
    state->hwnd = dlg;
    addDialog(state);
    SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    // A modal dialog's owner is disabled before the controls and WM_INITDIALOG, so that
    // the procedure already sees it disabled; failures below enable it again.
    if (modal && owner != nullptr && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        state->disabledOwner = owner;
    }
    auto fail = [&] {
        if (state->disabledOwner != nullptr) {
            EnableWindow(state->disabledOwner, TRUE);
            state->disabledOwner = nullptr;
        }
        if (IsWindow(dlg)) {
            DestroyWindow(dlg);
        }
    };
    if (t.hasFont) {
        SendMessageW(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    }
    for (const DialogItemTemplate& item : t.items) {
        if (!IsWindow(dlg)) {
            fail();
            return made;
        }
        HWND c = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(), item.title.c_str(),
                                 (item.style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP), px(item.x, true),
                                 px(item.y, false), px(item.cx, true), px(item.cy, false), dlg,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                                 const_cast<void*>(item.creationData));
        if (c == nullptr) {
            if (t.style & DS_NOFAILCREATE) {
                continue;
            }
            fail();
            SetLastError(ERROR_INVALID_PARAMETER);
            return made;
        }
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    }
    if (!IsWindow(dlg)) {
        fail();
        return made;
    }
    HWND first = firstTabStop(dlg);
    const LRESULT focusIt = SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dlg)) {
        fail();
        return made;
    }
    if (focusIt != 0) {
        first = firstTabStop(dlg);   // the procedure may have changed the controls
        if (first != nullptr) {
            focusControl(first);
        }
    }
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(dlg, focus)) {
        state->savedFocus = focus;
    }
    if ((t.style & WS_VISIBLE) && !modal && !state->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
    }
    made.hwnd = dlg;
    made.state = state;
    return made;
}

INT_PTR runModal(HINSTANCE instance, const DLGTEMPLATE* tpl, HWND parent, DLGPROC proc, LPARAM param, bool ansi)
{
    HWND owner = parent != nullptr ? GetAncestor(parent, GA_ROOT) : nullptr;
    if (parent != nullptr && owner == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    Made made = createDialog(instance, tpl, owner, proc, param, ansi, true);
    if (made.hwnd == nullptr) {
        return -1;
    }
    std::shared_ptr<DialogState> state = made.state;
    HWND dlg = made.hwnd;
    bool quit = false;
    WPARAM quitCode = 0;
    if (!state->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        if (IsWindow(dlg)) {
            SetForegroundWindow(dlg);
            if (!state->ended) {
                restoreFocus(*state);
            }
            UpdateWindow(dlg);
        }
    }
    while (!state->ended && IsWindow(dlg)) {
        MSG m;
        const BOOL got = GetMessageW(&m, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = m.wParam;
            break;
        }
        if (got < 0) {
            break;
        }
        if (!IsDialogMessageW(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    if (state->disabledOwner != nullptr) {
        EnableWindow(state->disabledOwner, TRUE);
        state->disabledOwner = nullptr;
    }
    if (IsWindow(dlg)) {
        if (GetActiveWindow() == dlg && owner != nullptr && IsWindowVisible(owner)) {
            SetActiveWindow(owner);
        }
        DestroyWindow(dlg);
    }
    if (quit) {
        PostQuitMessage(static_cast<int>(quitCode));
    }
    return state->result;
}

}  // namespace

std::shared_ptr<DialogState> findDialog(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().find(hwnd);
    return it != table().end() ? it->second : nullptr;
}

void addDialog(const std::shared_ptr<DialogState>& state)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    table()[state->hwnd] = state;
}

void removeDialog(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    table().erase(hwnd);
}

}  // namespace korvex::dialogs

using namespace korvex::dialogs;

KXAPI HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                      DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    return createDialog(hInstance, lpTemplate, hWndParent, lpDialogFunc, dwInitParam, false, false).hwnd;
}

KXAPI HWND CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                      DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    return createDialog(hInstance, lpTemplate, hWndParent, lpDialogFunc, dwInitParam, true, false).hwnd;
}

KXAPI INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                      DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    return runModal(hInstance, hDialogTemplate, hWndParent, lpDialogFunc, dwInitParam, false);
}

KXAPI INT_PTR DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                      DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    return runModal(hInstance, hDialogTemplate, hWndParent, lpDialogFunc, dwInitParam, true);
}

KXAPI BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    std::shared_ptr<DialogState> state = findDialog(hDlg);
    if (state == nullptr || !IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!state->modal) {
        ShowWindow(hDlg, SW_HIDE);
        return TRUE;
    }
    state->result = nResult;
    state->ended = true;
    if (state->disabledOwner != nullptr) {
        EnableWindow(state->disabledOwner, TRUE);
        state->disabledOwner = nullptr;
    }
    ShowWindow(hDlg, SW_HIDE);
    PostMessageW(hDlg, WM_NULL, 0, 0);   // wakes the modal loop
    return TRUE;
}

KXAPI LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<DialogState> state = findDialog(hDlg);
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (proc != nullptr) {
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
        const INT_PTR handled = callDialogProc(state.get(), proc, hDlg, Msg, wParam, lParam);
        if (handled != 0 || answersDirectly(Msg)) {
            if (answersDirectly(Msg)) {
                return handled;
            }
            return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : handled;
        }
        if (!IsWindow(hDlg)) {
            return 0;
        }
    }
    switch (Msg) {
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageW(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
        if (brush == nullptr) {
            brush = GetSysColorBrush(COLOR_BTNFACE);
        }
        RECT r;
        GetClientRect(hDlg, &r);
        FillRect(dc, &r, brush);
        return 1;
    }
    case WM_CTLCOLORDLG:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_SETFONT:
        // A font set later replaces the template's for the dialog (not its units).
        if (state != nullptr && wParam != 0 && reinterpret_cast<HFONT>(wParam) != state->font) {
            if (state->ownFont) {
                state->keptFonts.push_back(state->font);
            }
            state->font = reinterpret_cast<HFONT>(wParam);
            state->ownFont = false;
        }
        return 0;
    case WM_GETFONT:
        return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_ACTIVATE:
        if (state != nullptr) {
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus != nullptr && IsChild(hDlg, focus)) {
                    state->savedFocus = focus;
                }
            } else {
                restoreFocus(*state);
            }
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (state != nullptr) {
            restoreFocus(*state);
            return 0;
        }
        break;
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (cancel != nullptr && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID:
        if (state != nullptr) {
            const int id = state->defaultId != 0 ? state->defaultId : findDefaultButton(hDlg);
            return id != 0 ? MAKELRESULT(id, DC_HASDEFID) : 0;
        }
        return 0;
    case DM_SETDEFID:
        if (state != nullptr) {
            setDefaultId(*state, static_cast<int>(wParam));
        }
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        if (LOWORD(lParam) != 0) {
            target = reinterpret_cast<HWND>(wParam);
        } else {
            HWND focus = GetFocus();
            target = GetNextDlgTabItem(hDlg, IsChild(hDlg, focus) ? focus : nullptr, wParam != 0);
        }
        if (target != nullptr && IsChild(hDlg, target)) {
            focusControl(target);
        }
        return 0;
    }
    case WM_NCDESTROY:
        if (state != nullptr) {
            if (state->ownFont) {
                DeleteObject(state->font);
                state->ownFont = false;
            }
            for (HFONT f : state->keptFonts) {
                DeleteObject(f);
            }
            state->keptFonts.clear();
            removeDialog(hDlg);
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hDlg, Msg, wParam, lParam);
}

KXAPI LRESULT DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return korvex::win::invokeProc(DefDlgProcW, true, hDlg, Msg, wParam, lParam, false);
}
