#include "Utf8Codec.h"

namespace korvex::platform {

size_t Utf8Codec::decode(const unsigned char* bytes, size_t length, char32_t* out, bool* valid)
{
    *valid = false;
    *out = kReplacementCharacter;
    if (length == 0)
        return 0;
    unsigned char lead = bytes[0];
    if (lead < 0x80) {
        *out = lead;
        *valid = true;
        return 1;
    }
    size_t need;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF;   // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;   // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 1;
    }
    size_t used = 1;
    for (size_t i = 0; i < need; ++i) {
        if (used >= length)
            return used;
        unsigned char c = bytes[used];
        unsigned char lo = i == 0 ? low : 0x80;
        unsigned char hi = i == 0 ? high : 0xBF;
        if (c < lo || c > hi)
            return used;
        value = (value << 6) | (c & 0x3F);
        ++used;
    }
    *out = value;
    *valid = true;
    return used;
}

size_t Utf8Codec::encode(char32_t c, char out[4])
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

std::wstring Utf8Codec::toWide(const char* text, size_t length)
{
    std::wstring out;
    if (text == nullptr)
        return out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    out.reserve(length);
    for (size_t i = 0; i < length;) {
        char32_t c;
        bool valid;
        i += decode(bytes + i, length - i, &c, &valid);
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

std::string Utf8Codec::toUtf8(const wchar_t* text, size_t length)
{
    std::string out;
    if (text == nullptr)
        return out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        if (!isScalarValue(c))
            c = kReplacementCharacter;
        char bytes[4];
        out.append(bytes, encode(c, bytes));
    }
    return out;
}

} // namespace korvex::platform
