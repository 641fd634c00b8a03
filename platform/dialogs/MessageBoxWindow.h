// The window of a message box: a modal dialog with the text, an icon and the buttons
// of the box's button set, laid out for the text. Runs on the calling thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korvex::dialogs {

// The buttons of a button set (MB_OK, MB_YESNO, ...), in order; false for an unknown
// set.
bool messageBoxButtons(UINT type, std::vector<int>& buttons);
// The button that the box's default (MB_DEFBUTTONn) names, the first when there is no
// such button.
int messageBoxDefault(UINT type, const std::vector<int>& buttons);
// The label of a button id ("OK", "Cancel", "Yes", ...).
const wchar_t* messageBoxButtonText(int id);

// Shows the box modally and returns the button pressed. The owner (when given) is
// disabled meanwhile; MB_TASKMODAL without an owner disables every top-level window
// of the thread instead.
int runMessageBoxWindow(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

}  // namespace korvex::dialogs
