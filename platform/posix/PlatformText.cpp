#include "PlatformText.h"

#include "Utf8Codec.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace korvex::platform {

std::string toUtf8(const wchar_t* text)
{
    return text ? Utf8Codec::toUtf8(text, wcslen(text)) : std::string();
}

std::string toUtf8(const std::wstring& text)
{
    return toUtf8(text.c_str());
}

std::wstring fromUtf8(const char* text)
{
    return text ? Utf8Codec::toWide(text, strlen(text)) : std::wstring();
}

std::wstring fromUtf8(const std::string& text)
{
    return fromUtf8(text.c_str());
}

bool nameFromUtf8(const char* name, std::wstring& out)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
    const size_t length = strlen(name);
    out.clear();
    for (size_t i = 0; i < length;) {
        char32_t c;
        bool valid;
        i += Utf8Codec::decode(bytes + i, length - i, &c, &valid);
        if (!valid)
            return false;
        out.push_back(static_cast<wchar_t>(c));
    }
    return true;
}

std::string nativePath(const wchar_t* path)
{
    std::string out = toUtf8(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string nativePath(const char* path)
{
    std::string out = path ? path : "";
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

size_t copyToBuffer(const std::wstring& text, wchar_t* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    const size_t n = std::min(text.size(), size - 1);
    wmemcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n;
}

} // namespace korvex::platform
