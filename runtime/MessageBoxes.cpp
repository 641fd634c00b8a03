#include "MessageBoxes.h"

#include <windows.h>

namespace korvex {

int messageBox(HWND owner, const std::wstring& caption, const std::wstring& text)
{
    return MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
}

bool askYesNo(HWND, const std::wstring& caption, const std::wstring& text)
{
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_TASKMODAL | MB_SETFOREGROUND) == IDYES;
}

bool askOkCancel(HWND, const std::wstring& caption, const std::wstring& text)
{
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OKCANCEL | MB_TASKMODAL | MB_SETFOREGROUND) ==
           IDOK;
}

}  // namespace korvex
