// Case folding for names that Win32 compares without regard to case (registry key and
// value names, file name patterns): upper case by the Unicode tables of the C.UTF-8
// locale, independent of the process's own locale; ASCII only where that locale is
// missing. Thread-safe, no allocation for single characters.
#pragma once

#include <string>

namespace korvex::platform {

wchar_t foldCase(wchar_t c);
std::wstring foldCase(const std::wstring& text);

} // namespace korvex::platform
