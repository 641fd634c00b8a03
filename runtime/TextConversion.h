// Text conversion between UTF-8 narrow text (engine, log) and wide text (GUI, file names,
// registry), byte-order marks and case conversion. No state; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace korvex {

// Rows of the byte-order-mark table: 0 UTF-8, 1 UTF-16 BE, 2 UTF-16 LE, 3 UTF-32 BE,
// 4 UTF-32 LE, 5 UTF-7, 6 UTF-1, 7 UTF-EBCDIC, 8 SCSU, 9 BOCU-1, 10 no mark,
// 11 and 12 the ANSI code page (UTF-8 here).
typedef uint32_t TextEncoding;

// Both convert the text up to its first null character. The conversions use UTF-7 for
// encoding 5 and UTF-8 for every other value. A failed conversion gives one of the
// texts "KVXSConv_ERROR1" to "KVXSConv_ERROR4" as its result.
std::wstring toWide(const std::string& text, TextEncoding encoding = 0);
std::string toNarrow(const std::wstring& text, TextEncoding encoding = 0);

// Looks at the first bytes (at least 4 readable) for the longest known mark. encoding
// becomes 10 when none matches.
bool detectByteOrderMark(const void* bytes, TextEncoding& encoding, uint32_t& markLength);

// Character by character in the current C locale.
std::wstring toUpper(const std::wstring& text);
std::string toUpper(const std::string& text);
std::wstring toLower(const std::wstring& text);
std::string toLower(const std::string& text);

}  // namespace korvex
