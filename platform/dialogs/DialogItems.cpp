// The dialog-item helpers beyond the wide text ones of the window core: UTF-8 text,
// numbers and radio groups of a dialog's controls.
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>

KXAPI LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item != nullptr ? SendMessageA(item, Msg, wParam, lParam) : 0;
}

KXAPI BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item != nullptr && SetWindowTextA(item, lpString);
}

KXAPI UINT GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax)
{
    if (lpString != nullptr && cchMax > 0) {
        lpString[0] = 0;
    }
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (item == nullptr) {
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(item, lpString, cchMax));
}

KXAPI BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
    const std::wstring text =
        bSigned ? std::to_wstring(static_cast<int>(uValue)) : std::to_wstring(static_cast<unsigned>(uValue));
    return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

KXAPI UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned)
{
    if (lpTranslated != nullptr) {
        *lpTranslated = FALSE;
    }
    wchar_t text[64] = {};
    if (GetDlgItem(hDlg, nIDDlgItem) == nullptr) {
        return 0;
    }
    GetDlgItemTextW(hDlg, nIDDlgItem, text, 64);
    // Leading and trailing blanks are allowed; anything else makes it no number.
    const wchar_t* p = text;
    while (*p == L' ' || *p == L'\t') {
        ++p;
    }
    if (*p == 0 || (!bSigned && *p == L'-')) {
        return 0;
    }
    wchar_t* end = nullptr;
    errno = 0;
    const long long v = std::wcstoll(p, &end, 10);
    while (end != nullptr && (*end == L' ' || *end == L'\t')) {
        ++end;
    }
    if (end == p || end == nullptr || *end != 0 || errno == ERANGE) {
        return 0;
    }
    if (bSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX)) {
        return 0;
    }
    if (lpTranslated != nullptr) {
        *lpTranslated = TRUE;
    }
    return static_cast<UINT>(v);
}

KXAPI BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    bool any = false;
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        HWND b = GetDlgItem(hDlg, id);
        if (b != nullptr) {
            SendMessageW(b, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
            any = true;
        }
    }
    return any ? TRUE : FALSE;
}
