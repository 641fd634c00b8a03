// MultiByteToWideChar / WideCharToMultiByte for UTF-8 (the ANSI and OEM code pages
// here). No allocation: the audio and MIDI threads may convert too.
#include "Utf8Codec.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

using namespace korvex::platform;

namespace {

bool isUtf8CodePage(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == CP_UTF8;
}

int failWith(DWORD error)
{
    SetLastError(error);
    return 0;
}

} // namespace

KXAPI UINT GetACP()
{
    return CP_UTF8;
}

KXAPI UINT GetOEMCP()
{
    return CP_UTF8;
}

KXAPI int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                              LPWSTR lpWideCharStr, int cchWideChar)
{
    if (!isUtf8CodePage(CodePage) || !lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0
        || (dwFlags & ~(MB_ERR_INVALID_CHARS | MB_PRECOMPOSED)) || (cchWideChar > 0 && !lpWideCharStr))
        return failWith(ERROR_INVALID_PARAMETER);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    size_t length = cbMultiByte == -1 ? strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    const bool strict = dwFlags & MB_ERR_INVALID_CHARS;
    size_t count = 0;
    for (size_t i = 0; i < length;) {
        char32_t c;
        bool valid;
        i += Utf8Codec::decode(bytes + i, length - i, &c, &valid);
        if (!valid && strict)
            return failWith(ERROR_NO_UNICODE_TRANSLATION);
        if (cchWideChar > 0) {
            if (count >= static_cast<size_t>(cchWideChar))
                return failWith(ERROR_INSUFFICIENT_BUFFER);
            lpWideCharStr[count] = static_cast<wchar_t>(c);
        }
        ++count;
    }
    return static_cast<int>(count);
}

KXAPI int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                              int cbMultiByte, LPCCH lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    if (!isUtf8CodePage(CodePage) || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0
        || (dwFlags & ~(WC_ERR_INVALID_CHARS | WC_NO_BEST_FIT_CHARS)) || lpDefaultChar || lpUsedDefaultChar
        || (cbMultiByte > 0 && !lpMultiByteStr))
        return failWith(ERROR_INVALID_PARAMETER);
    size_t length = cchWideChar == -1 ? wcslen(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
    const bool strict = dwFlags & WC_ERR_INVALID_CHARS;
    size_t count = 0;
    for (size_t i = 0; i < length; ++i) {
        char32_t c = static_cast<char32_t>(lpWideCharStr[i]);
        // A UTF-16 surrogate pair stands for one character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && lpWideCharStr[i + 1] >= 0xDC00
            && lpWideCharStr[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(lpWideCharStr[i + 1]) - 0xDC00);
            ++i;
        }
        if (!Utf8Codec::isScalarValue(c)) {
            if (strict)
                return failWith(ERROR_NO_UNICODE_TRANSLATION);
            c = kReplacementCharacter;
        }
        char encoded[4];
        size_t n = Utf8Codec::encode(c, encoded);
        if (cbMultiByte > 0) {
            if (count + n > static_cast<size_t>(cbMultiByte))
                return failWith(ERROR_INSUFFICIENT_BUFFER);
            memcpy(lpMultiByteStr + count, encoded, n);
        }
        count += n;
    }
    return static_cast<int>(count);
}
