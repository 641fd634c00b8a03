// X keyboard symbols to virtual keys and characters.
#pragma once

#include <windows.h>

namespace korvex::win {

// The virtual key of an unshifted key symbol (0 when it has none); extended is set
// for the keys Win32 marks as extended (right-hand modifiers, arrows, ...).
UINT virtualKeyOfKeysym(unsigned long keysym, bool* extended);
// The character a (shifted) key symbol types, or 0.
WCHAR characterOfKeysym(unsigned long keysym);

}  // namespace korvex::win
