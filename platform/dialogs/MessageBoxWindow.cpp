// The message box as a dialog: built from a template in memory, laid out in its
// WM_INITDIALOG once the text has been measured with the dialog's font.
#include "dialogs/MessageBoxWindow.h"

#include <kx/DialogTemplate.h>

#include <algorithm>

namespace korvex::dialogs {

namespace {

constexpr int kTextId = 0xFFFF;
constexpr int kIconSize = 32;

struct Box {
    std::wstring text;
    std::wstring caption;
    UINT type = 0;
    std::vector<int> buttons;
    int defaultId = IDOK;
    HWND owner = nullptr;
    RECT iconRect{};
    std::vector<HWND> taskDisabled;   // MB_TASKMODAL: the windows the box disabled
};

// Enables the windows a task-modal box disabled; before the box goes away, so that
// the activation can return to one of them.
void releaseTask(Box& box)
{
    for (HWND h : box.taskDisabled) {
        if (IsWindow(h)) {
            EnableWindow(h, TRUE);
        }
    }
    box.taskDisabled.clear();
}

bool hasButton(const Box& box, int id)
{
    return std::find(box.buttons.begin(), box.buttons.end(), id) != box.buttons.end();
}

// Escape and the close box answer Cancel where the box has one, OK where OK is its
// only button; a Yes/No box can only be answered by its buttons.
int cancelAnswer(const Box& box)
{
    if (hasButton(box, IDCANCEL)) {
        return IDCANCEL;
    }
    if (box.buttons.size() == 1 && box.buttons[0] == IDOK) {
        return IDOK;
    }
    return 0;
}

void drawGlyph(HDC dc, const RECT& r, const wchar_t* glyph, COLORREF color, int height, int dy)
{
    HFONT f = CreateFontW(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    RECT t = r;
    OffsetRect(&t, 0, dy);
    DrawTextW(dc, glyph, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(f);
}

// The four icons of the MB_ICON* values, drawn with the window system's own shapes.
void drawIcon(HDC dc, const RECT& r, UINT icon)
{
    COLORREF fill = RGB(0, 84, 170);
    const wchar_t* glyph = L"i";
    COLORREF ink = RGB(255, 255, 255);
    bool triangle = false;
    switch (icon) {
    case MB_ICONHAND:
        fill = RGB(200, 30, 30);
        glyph = L"\u00d7";
        break;
    case MB_ICONQUESTION:
        glyph = L"?";
        break;
    case MB_ICONEXCLAMATION:
        fill = RGB(245, 200, 20);
        glyph = L"!";
        ink = RGB(0, 0, 0);
        triangle = true;
        break;
    default:
        break;
    }
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, triangle ? RGB(150, 110, 0) : fill);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (triangle) {
        const POINT pts[3] = {{(r.left + r.right) / 2, r.top + 1}, {r.right - 1, r.bottom - 2}, {r.left, r.bottom - 2}};
        Polygon(dc, pts, 3);
    } else {
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    const int h = r.bottom - r.top;
    drawGlyph(dc, r, glyph, ink, triangle ? h * 5 / 8 : h * 3 / 4, triangle ? h / 8 : 0);
}

void layOut(HWND dlg, Box& box)
{
    auto font = reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0));
    // Dialog units of the box's font, as MapDialogRect gives them.
    RECT du{0, 0, 100, 100};
    MapDialogRect(dlg, &du);
    auto px = [&](int v) { return v * du.right / 100; };
    auto py = [&](int v) { return v * du.bottom / 100; };
    const int margin = px(7);
    const int buttonW = px(50);
    const int buttonH = py(14);
    const int gap = px(4);

    HDC dc = GetDC(dlg);
    HGDIOBJ old = SelectObject(dc, font);
    RECT text{0, 0, std::max(px(240), GetSystemMetrics(SM_CXSCREEN) / 3), 0};
    const std::wstring measured = box.text.empty() ? std::wstring(L" ") : box.text;
    DrawTextW(dc, measured.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    // Each button as wide as its label needs, at least the standard width.
    std::vector<int> widths;
    for (int id : box.buttons) {
        RECT b{0, 0, 0, 0};
        DrawTextW(dc, messageBoxButtonText(id), -1, &b, DT_CALCRECT | DT_SINGLELINE);
        widths.push_back(std::max<int>(buttonW, b.right + px(8)));
    }
    // The caption should fit in the title bar the desktop draws.
    RECT title{0, 0, 0, 0};
    DrawTextW(dc, box.caption.c_str(), -1, &title, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(dlg, dc);

    const bool icon = (box.type & MB_ICONMASK) != 0;
    const int textX = margin + (icon ? kIconSize + px(7) : 0);
    // A word longer than a line or a text longer than the screen is cut, so that the
    // buttons stay on the screen.
    text.right = std::min<LONG>(text.right, GetSystemMetrics(SM_CXSCREEN) - textX - margin);
    text.bottom = std::min<LONG>(text.bottom, GetSystemMetrics(SM_CYSCREEN) - 2 * margin - py(10) - buttonH - margin);
    const int textH = std::max<int>(text.bottom, icon ? kIconSize : 0);
    int rowW = 0;
    for (int w : widths) {
        rowW += w;
    }
    rowW += gap * static_cast<int>(widths.size() - 1);
    const int clientW = std::min<int>(
        std::max<int>({textX + text.right + margin, rowW + 2 * margin, title.right + 2 * margin + px(40)}),
        GetSystemMetrics(SM_CXSCREEN));
    const int buttonsY = margin + textH + py(10);
    const int clientH = buttonsY + buttonH + margin;

    if (icon) {
        box.iconRect = RECT{margin, margin, margin + kIconSize, margin + kIconSize};
    }
    const int textY = margin + (icon && text.bottom < kIconSize ? (kIconSize - text.bottom) / 2 : 0);
    MoveWindow(GetDlgItem(dlg, kTextId), textX, textY, text.right + 1, text.bottom, FALSE);
    int x = (clientW - rowW) / 2;
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        MoveWindow(GetDlgItem(dlg, box.buttons[i]), x, buttonsY, widths[i], buttonH, FALSE);
        x += widths[i] + gap;
    }

    RECT wr{0, 0, clientW, clientH};
    AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLongW(dlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(dlg, GWL_EXSTYLE)));
    const int w = wr.right - wr.left;
    const int h = wr.bottom - wr.top;
    // Centred on the owner when it is shown, else on the screen; kept on the screen.
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (box.owner != nullptr && IsWindowVisible(box.owner)) {
        GetWindowRect(box.owner, &around);
    }
    int left = (around.left + around.right - w) / 2;
    int top = (around.top + around.bottom - h) / 2;
    left = std::clamp(left, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - w));
    top = std::clamp(top, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - h));
    SetWindowPos(dlg, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK boxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        box = reinterpret_cast<Box*>(lParam);
        SetWindowLongPtrW(dlg, DWLP_USER, lParam);
        SetWindowTextW(dlg, box->caption.c_str());
        SetDlgItemTextW(dlg, kTextId, box->text.c_str());
        layOut(dlg, *box);
        SendMessageW(dlg, DM_SETDEFID, static_cast<WPARAM>(box->defaultId), 0);
        SetFocus(GetDlgItem(dlg, box->defaultId));
        return FALSE;   // the focus is set
    }
    case WM_COMMAND: {
        if (box == nullptr || HIWORD(wParam) != BN_CLICKED) {
            return FALSE;
        }
        int id = LOWORD(wParam);
        if (id == IDCANCEL && !hasButton(*box, IDCANCEL)) {
            id = cancelAnswer(*box);
        }
        if (id != 0 && hasButton(*box, id)) {
            releaseTask(*box);
            EndDialog(dlg, id);
        }
        return TRUE;
    }
    case WM_PAINT: {
        if (box == nullptr || (box->type & MB_ICONMASK) == 0) {
            return FALSE;
        }
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dlg, &ps);
        drawIcon(dc, box->iconRect, box->type & MB_ICONMASK);
        EndPaint(dlg, &ps);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

struct ThreadWindows {
    DWORD thread;
    std::vector<HWND> list;
};

BOOL CALLBACK collectEnabled(HWND hwnd, LPARAM lp)
{
    auto* t = reinterpret_cast<ThreadWindows*>(lp);
    if (GetWindowThreadProcessId(hwnd, nullptr) == t->thread && IsWindowEnabled(hwnd)) {
        t->list.push_back(hwnd);
    }
    return TRUE;
}

}  // namespace

bool messageBoxButtons(UINT type, std::vector<int>& buttons)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK: buttons = {IDOK}; return true;
    case MB_OKCANCEL: buttons = {IDOK, IDCANCEL}; return true;
    case MB_ABORTRETRYIGNORE: buttons = {IDABORT, IDRETRY, IDIGNORE}; return true;
    case MB_YESNOCANCEL: buttons = {IDYES, IDNO, IDCANCEL}; return true;
    case MB_YESNO: buttons = {IDYES, IDNO}; return true;
    case MB_RETRYCANCEL: buttons = {IDRETRY, IDCANCEL}; return true;
    case MB_CANCELTRYCONTINUE: buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; return true;
    default: return false;
    }
}

int messageBoxDefault(UINT type, const std::vector<int>& buttons)
{
    const size_t index = (type & MB_DEFMASK) >> 8;
    return buttons[index < buttons.size() ? index : 0];
}

const wchar_t* messageBoxButtonText(int id)
{
    switch (id) {
    case IDOK: return L"OK";
    case IDCANCEL: return L"Cancel";
    case IDABORT: return L"Abort";
    case IDRETRY: return L"Retry";
    case IDIGNORE: return L"Ignore";
    case IDYES: return L"Yes";
    case IDNO: return L"No";
    case IDTRYAGAIN: return L"Try Again";
    case IDCONTINUE: return L"Continue";
    default: return L"?";
    }
}

int runMessageBoxWindow(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    Box box;
    box.text = text;
    box.caption = caption;
    box.type = type;
    if (!messageBoxButtons(type, box.buttons)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    box.defaultId = messageBoxDefault(type, box.buttons);
    box.owner = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;

    DWORD style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    if (cancelAnswer(box) != 0) {
        style |= WS_SYSMENU;   // a close box only where closing has an answer
    }
    if (type & MB_SETFOREGROUND) {
        style |= DS_SETFOREGROUND;
    }
    DWORD exStyle = WS_EX_DLGMODALFRAME;
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) {
        exStyle |= WS_EX_TOPMOST;
    }
    kx::DialogTemplate t(style, exStyle, 0, 0, 10, 10, L"");
    t.control(KX_DLG_STATIC, L"", kTextId, 0, 0, 0, 0, SS_LEFT | SS_NOPREFIX | WS_VISIBLE);
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        const int id = box.buttons[i];
        t.control(KX_DLG_BUTTON, messageBoxButtonText(id), static_cast<WORD>(id), 0, 0, 0, 0,
                  (id == box.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | WS_VISIBLE |
                      (i == 0 ? WS_GROUP : 0));
    }

    // Task-modal: every top-level window of the thread waits for the answer.
    if (type & MB_TASKMODAL) {
        ThreadWindows enabled{GetCurrentThreadId(), {}};
        EnumWindows(collectEnabled, reinterpret_cast<LPARAM>(&enabled));
        for (HWND h : enabled.list) {
            if (h != box.owner) {   // the dialog code disables and enables the owner
                EnableWindow(h, FALSE);
                box.taskDisabled.push_back(h);
            }
        }
    }
    const INT_PTR r = DialogBoxIndirectParamW(nullptr, t.get(), owner, boxProc, reinterpret_cast<LPARAM>(&box));
    releaseTask(box);
    return r > 0 ? static_cast<int>(r) : 0;
}

}  // namespace korvex::dialogs
