// Task-modal message boxes brought to the foreground. Each blocks the calling thread
// until the user answers; never call them from the audio or MIDI threads.
#pragma once

#include <string>

#include <win32/WinTypes.h>

namespace korvex {

// An OK box; the button pressed.
int messageBox(HWND owner, const std::wstring& caption, const std::wstring& text);
// The owner is not used. True on Yes / OK.
bool askYesNo(HWND owner, const std::wstring& caption, const std::wstring& text);
bool askOkCancel(HWND owner, const std::wstring& caption, const std::wstring& text);

}  // namespace korvex
