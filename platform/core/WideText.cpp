#include "core/WideText.h"

#include "posix/Utf8Codec.h"

namespace korvex::win {

std::wstring wideFromUtf8(const char* text, int length)
{
    if (text == nullptr)
        return std::wstring();
    const size_t n = length < 0 ? std::char_traits<char>::length(text) : static_cast<size_t>(length);
    return platform::Utf8Codec::toWide(text, n);
}

std::string utf8FromWide(const wchar_t* text, int length)
{
    if (text == nullptr)
        return std::string();
    const size_t n = length < 0 ? wideLength(text) : static_cast<size_t>(length);
    return platform::Utf8Codec::toUtf8(text, n);
}

size_t wideLength(const wchar_t* text)
{
    size_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0) {
            ++n;
        }
    }
    return n;
}

wchar_t foldCase(wchar_t c)
{
    if (c >= L'A' && c <= L'Z') {
        return static_cast<wchar_t>(c + 32);
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return static_cast<wchar_t>(c + 32);
    }
    return c;
}

bool equalsNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i]) != foldCase(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace korvex::win
