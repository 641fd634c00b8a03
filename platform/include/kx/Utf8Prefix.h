// Cutting UTF-8 text to a byte limit without cutting a character in two: for the
// fixed-size buffers that window texts, MIDI port names and paths are copied into.
#pragma once

#include <cstddef>

// The number of bytes of text[0..length) to keep within limit bytes: length when it
// fits, else limit backed up to the first byte of the character that the limit would
// cut (continuation bytes are 10xxxxxx).
inline size_t kxUtf8PrefixLength(const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}
