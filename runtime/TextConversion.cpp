#include "TextConversion.h"

#include <cctype>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>

namespace korvex {

namespace {

// Texts of fewer units than this take the short path (only the error text differs).
constexpr size_t kShortLimit = 1024;
constexpr uint32_t kReplacement = 0xFFFD;

bool usesUtf7(TextEncoding encoding) { return encoding == 5; }

bool isSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Code points of wide text: a high and low surrogate pair (text that came from UTF-16)
// joins into one; a lone surrogate becomes U+FFFD. False for a value beyond U+10FFFF,
// which no Unicode encoding can carry.
bool readCodePoints(const wchar_t* text, size_t length, std::u32string& points)
{
    points.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c > 0x10FFFF)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
            uint32_t next = static_cast<uint32_t>(text[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                points.push_back(0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        points.push_back(isSurrogate(c) ? kReplacement : c);
    }
    return true;
}

void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-8 to code points; each ill-formed part becomes one U+FFFD (the maximal subpart
// rule), as the system's conversion does without error flags.
void decodeUtf8(const unsigned char* s, size_t length, std::wstring& out)
{
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        uint32_t c = 0;
        size_t need = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            c = b & 0x0F;
            if (b == 0xE0)
                low = 0xA0;
            if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            c = b & 0x07;
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F;
        } else {
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (size_t k = 0; k < need; ++k, ++j) {
            unsigned char lo = (k == 0) ? low : 0x80;
            unsigned char hi = (k == 0) ? high : 0xBF;
            if (j >= length || s[j] < lo || s[j] > hi) {
                ok = false;
                break;
            }
            c = (c << 6) | (s[j] & 0x3F);
        }
        out += static_cast<wchar_t>(ok ? c : kReplacement);
        i = j;
    }
}

// UTF-7 (RFC 2152): characters outside the directly written set travel as "+", Base64
// of their UTF-16 units, "-".
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(unsigned char c)
{
    const char* p = c ? std::strchr(kBase64, c) : nullptr;
    return p ? static_cast<int>(p - kBase64) : -1;
}

bool isDirectUtf7(uint32_t c)
{
    if (c >= 0x80 || c == '+' || c == '\\' || c == '~')
        return false;
    if (std::isalnum(static_cast<int>(c)))
        return true;
    return std::strchr("'(),-./:? \t\r\n!\"#$%&*;<=>@[]^_`{|}", static_cast<int>(c)) != nullptr;
}

void encodeUtf7(const std::u32string& points, std::string& out)
{
    size_t i = 0;
    while (i < points.size()) {
        uint32_t c = points[i];
        if (c == '+') {
            out += "+-";
            ++i;
            continue;
        }
        if (isDirectUtf7(c)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        out += '+';
        uint32_t bits = 0;
        int bitCount = 0;
        auto pushUnit = [&](uint32_t unit) {
            bits = (bits << 16) | unit;
            bitCount += 16;
            while (bitCount >= 6) {
                bitCount -= 6;
                out += kBase64[(bits >> bitCount) & 0x3F];
            }
        };
        while (i < points.size() && !isDirectUtf7(points[i]) && points[i] != '+') {
            uint32_t p = points[i];
            if (p >= 0x10000) {
                p -= 0x10000;
                pushUnit(0xD800 + (p >> 10));
                pushUnit(0xDC00 + (p & 0x3FF));
            } else {
                pushUnit(p);
            }
            ++i;
        }
        if (bitCount > 0)
            out += kBase64[(bits << (6 - bitCount)) & 0x3F];
        out += '-';
    }
}

void decodeUtf7(const unsigned char* s, size_t length, std::wstring& out)
{
    size_t i = 0;
    uint32_t pendingHigh = 0;
    while (i < length) {
        unsigned char c = s[i];
        if (c != '+') {
            out += static_cast<wchar_t>(c < 0x80 ? c : kReplacement);
            ++i;
            continue;
        }
        ++i;
        if (i < length && s[i] == '-') {
            out += L'+';
            ++i;
            continue;
        }
        uint32_t bits = 0;
        int bitCount = 0;
        while (i < length) {
            int v = base64Value(s[i]);
            if (v < 0)
                break;
            bits = (bits << 6) | static_cast<uint32_t>(v);
            bitCount += 6;
            ++i;
            if (bitCount >= 16) {
                bitCount -= 16;
                uint32_t unit = (bits >> bitCount) & 0xFFFF;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (pendingHigh)
                        out += static_cast<wchar_t>(kReplacement);
                    pendingHigh = unit;
                } else if (unit >= 0xDC00 && unit <= 0xDFFF && pendingHigh) {
                    out += static_cast<wchar_t>(0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                    pendingHigh = 0;
                } else {
                    if (pendingHigh)
                        out += static_cast<wchar_t>(kReplacement);
                    pendingHigh = 0;
                    out += static_cast<wchar_t>(isSurrogate(unit) ? kReplacement : unit);
                }
            }
        }
        if (pendingHigh)
            out += static_cast<wchar_t>(kReplacement);
        pendingHigh = 0;
        if (i < length && s[i] == '-')
            ++i;
    }
}

}  // namespace

std::wstring toWide(const std::string& text, TextEncoding encoding)
{
    const size_t length = std::strlen(text.c_str());
    try {
        std::wstring out;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
        if (usesUtf7(encoding))
            decodeUtf7(bytes, length, out);
        else
            decodeUtf8(bytes, length, out);
        return out;
    } catch (const std::bad_alloc&) {
        return length < kShortLimit ? L"KVXSConv_ERROR3" : L"KVXSConv_ERROR4";
    }
}

std::string toNarrow(const std::wstring& text, TextEncoding encoding)
{
    const size_t length = std::wcslen(text.c_str());
    const char* failure = length < kShortLimit ? "KVXSConv_ERROR1" : "KVXSConv_ERROR2";
    try {
        std::u32string points;
        if (!readCodePoints(text.c_str(), length, points))
            return failure;
        std::string out;
        if (usesUtf7(encoding)) {
            encodeUtf7(points, out);
        } else {
            // Sized from the input: a code point needs at most four bytes.
            out.reserve(points.size() * 4);
            for (uint32_t c : points)
                appendUtf8(out, c);
        }
        return out;
    } catch (const std::bad_alloc&) {
        return failure;
    }
}

bool detectByteOrderMark(const void* bytes, TextEncoding& encoding, uint32_t& markLength)
{
    struct Mark {
        TextEncoding encoding;
        unsigned char bytes[4];
        uint32_t length;
    };
    static const Mark kMarks[] = {
        {0, {0xEF, 0xBB, 0xBF, 0}, 3},    {1, {0xFE, 0xFF, 0, 0}, 2},
        {2, {0xFF, 0xFE, 0, 0}, 2},       {3, {0x00, 0x00, 0xFE, 0xFF}, 4},
        {4, {0xFF, 0xFE, 0x00, 0x00}, 4}, {5, {0x2B, 0x2F, 0x76, 0}, 3},
        {6, {0xF7, 0x64, 0x4C, 0}, 3},    {7, {0xDD, 0x73, 0x66, 0x73}, 4},
        {8, {0x0E, 0xFE, 0xFF, 0}, 3},    {9, {0xFB, 0xEE, 0x28, 0}, 3},
    };
    encoding = 10;
    if (bytes == nullptr)
        return false;
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    const Mark* best = nullptr;
    for (const Mark& mark : kMarks)
        if (std::memcmp(b, mark.bytes, mark.length) == 0 && (best == nullptr || mark.length > best->length))
            best = &mark;
    if (best == nullptr)
        return false;
    encoding = best->encoding;
    markLength = best->length;
    return true;
}

std::wstring toUpper(const std::wstring& text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

std::string toUpper(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::wstring toLower(const std::wstring& text)
{
    std::wstring out(text);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

std::string toLower(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace korvex
