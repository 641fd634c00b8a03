// Dialog units and the small dialog helpers for buttons.
#include <windows.h>

#include "dialogs/DialogState.h"

namespace korvex::dialogs {

void fontUnits(HFONT font, int& unitX, int& unitY)
{
    unitX = 6;
    unitY = 13;
    HDC dc = GetDC(nullptr);
    if (dc == nullptr) {
        return;
    }
    HGDIOBJ old = SelectObject(dc, font);
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE s{};
    TEXTMETRICW tm{};
    if (GetTextExtentPoint32W(dc, kLetters, 52, &s) && s.cx > 0) {
        unitX = (s.cx / 26 + 1) / 2;
    }
    if (GetTextMetricsW(dc, &tm) && tm.tmHeight > 0) {
        unitY = tm.tmHeight;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
}

HFONT defaultDialogFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace korvex::dialogs

using namespace korvex::dialogs;

KXAPI BOOL MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    std::shared_ptr<DialogState> state = findDialog(hDlg);
    if (state == nullptr || lpRect == nullptr) {
        SetLastError(state == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto map = [](LONG v, int unit, int div) {
        return static_cast<LONG>((static_cast<long long>(v) * unit + div / 2) / div);
    };
    lpRect->left = map(lpRect->left, state->unitX, 4);
    lpRect->right = map(lpRect->right, state->unitX, 4);
    lpRect->top = map(lpRect->top, state->unitY, 8);
    lpRect->bottom = map(lpRect->bottom, state->unitY, 8);
    return TRUE;
}

KXAPI LONG GetDialogBaseUnits()
{
    int x = 0, y = 0;
    fontUnits(defaultDialogFont(), x, y);
    return static_cast<LONG>(MAKELONG(x, y));
}

KXAPI BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    HWND b = GetDlgItem(hDlg, nIDButton);
    if (b == nullptr) {
        return FALSE;
    }
    SendMessageW(b, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

KXAPI UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    HWND b = GetDlgItem(hDlg, nIDButton);
    return b != nullptr ? static_cast<UINT>(SendMessageW(b, BM_GETCHECK, 0, 0)) : 0;
}
