// UTF-8 <-> code point conversion with the replacement rules of the Win32 text
// conversion functions: a malformed sequence (overlong forms, surrogates, values above
// U+10FFFF, missing continuation bytes) decodes to one U+FFFD per maximal bad part;
// a wide unit that is no Unicode scalar value encodes as U+FFFD. The one decoder and
// encoder of the platform layer: the text conversion functions, the window system's
// texts and the registry files all convert through it, so that they agree on every
// input. The character functions allocate nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvex::platform {

constexpr char32_t kReplacementCharacter = 0xFFFD;

class Utf8Codec {
public:
    // Decodes one character from bytes[0..length); stores it in *out, returns the bytes
    // consumed (at least 1 when length > 0); *valid tells whether the input was well formed.
    static size_t decode(const unsigned char* bytes, size_t length, char32_t* out, bool* valid);
    // Encodes a scalar value (callers replace invalid ones first); returns 1 to 4 bytes.
    static size_t encode(char32_t c, char out[4]);
    static bool isScalarValue(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

    // Whole texts (wchar_t holds one code point). A UTF-16 surrogate pair in wide text
    // stands for one character; any other unit that is no scalar value becomes U+FFFD.
    static std::wstring toWide(const char* text, size_t length);
    static std::string toUtf8(const wchar_t* text, size_t length);
};

} // namespace korvex::platform
