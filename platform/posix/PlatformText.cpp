#include "PlatformText.h"

#include "Utf8Codec.h"

#include <cstring>
#include <cwchar>

namespace korvex::platform {

std::string toUtf8(const wchar_t* text)
{
    if (!text)
        return std::string();
    std::string out;
    out.reserve(wcslen(text));
    for (const wchar_t* p = text; *p; ++p) {
        char32_t c = static_cast<char32_t>(*p);
        // A UTF-16 surrogate pair in wide text stands for one character.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(p[1]) - 0xDC00);
            ++p;
        }
        if (!Utf8Codec::isScalarValue(c))
            c = kReplacementCharacter;
        char bytes[4];
        out.append(bytes, Utf8Codec::encode(c, bytes));
    }
    return out;
}

std::string toUtf8(const std::wstring& text)
{
    return toUtf8(text.c_str());
}

std::wstring fromUtf8(const char* text)
{
    if (!text)
        return std::wstring();
    size_t length = strlen(text);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    std::wstring out;
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        char32_t c;
        bool valid;
        i += Utf8Codec::decode(bytes + i, length - i, &c, &valid);
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

std::wstring fromUtf8(const std::string& text)
{
    return fromUtf8(text.c_str());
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

bool copyToBuffer(const std::wstring& text, wchar_t* buffer, size_t size)
{
    if (!buffer || size == 0)
        return false;
    if (text.size() + 1 > size) {
        wmemcpy(buffer, text.data(), size - 1);
        buffer[size - 1] = 0;
        return false;
    }
    wmemcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    return true;
}

} // namespace korvex::platform
