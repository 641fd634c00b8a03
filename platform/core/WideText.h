// Text helpers of the window system and the drawing layer: UTF-8 (the ANSI code page
// here) to and from wide text (wchar_t holds one Unicode code point), and the
// case-insensitive comparison of class names.
#pragma once

#include <string>

namespace korvex::win {

// length -1: up to the terminating null. Bad input is replaced as the text conversion
// functions replace it (one decoder, posix/Utf8Codec.h).
std::wstring wideFromUtf8(const char* text, int length = -1);
std::string utf8FromWide(const wchar_t* text, int length = -1);
// Lengths without a terminating null.
size_t wideLength(const wchar_t* text);

// Compares ignoring the case of Latin letters (A-Z, and the Latin-1 letters).
bool equalsNoCase(const std::wstring& a, const std::wstring& b);
wchar_t foldCase(wchar_t c);

}  // namespace korvex::win
