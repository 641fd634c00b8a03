// Text helpers of the platform layer's own code: UTF-8 <-> wide strings and Win32 paths
// to native ones.
#pragma once

#include <string>

namespace korvex::platform {

std::string toUtf8(const wchar_t* text);   // null gives ""
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const char* text);   // null gives L""
std::wstring fromUtf8(const std::string& text);
// A name read from the file system as wide text; false when its bytes are not valid UTF-8,
// since the wide text would then name another file (or none) when it goes back.
bool nameFromUtf8(const char* name, std::wstring& out);
// A Win32 path argument as a native path: UTF-8, "\" read as "/".
std::string nativePath(const wchar_t* path);
std::string nativePath(const char* path);
// Copies as much of text as a wide buffer of size characters holds, with its null (cut
// when it does not fit); the characters copied. Nothing is written without a buffer or
// for size 0.
size_t copyToBuffer(const std::wstring& text, wchar_t* buffer, size_t size);

} // namespace korvex::platform
