// Initialisation of the common controls: their classes are registered with the window
// system's own classes, so these calls only check what they are given.
#include <windows.h>

KXAPI void InitCommonControls() {}

KXAPI BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
    constexpr DWORD kKnown = ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES |
                             ICC_INTERNET_CLASSES | ICC_PAGESCROLLER_CLASS | ICC_NATIVEFNTCTL_CLASS |
                             ICC_STANDARD_CLASSES | ICC_LINK_CLASS;
    if (picce == nullptr || picce->dwSize != sizeof(INITCOMMONCONTROLSEX) || (picce->dwICC & ~kKnown) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
