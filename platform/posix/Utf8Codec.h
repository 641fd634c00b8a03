// UTF-8 <-> code point conversion with the replacement rules of the Win32 text
// conversion functions: a malformed sequence (overlong forms, surrogates, values above
// U+10FFFF, missing continuation bytes) decodes to one U+FFFD per maximal bad part;
// a wide unit that is no Unicode scalar value encodes as U+FFFD. No allocation.
#pragma once

#include <cstddef>
#include <cstdint>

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
};

} // namespace korvex::platform
