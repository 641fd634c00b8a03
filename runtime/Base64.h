// Base64 (standard alphabet, "=" padding) with a byte sum for checking. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace korvex {

// Encodes count bytes into out; the result is the sum of the bytes taken as signed
// 8-bit values.
int32_t base64Encode(const void* bytes, int32_t count, std::string& out);
// Decodes text into buffer, which holds at least 3 bytes for every 4 characters (and 3
// for a last shorter group); count and sum (as for base64Encode) start at 0. Decoding
// stops at the first "=". Characters outside the alphabet count as 0.
void base64Decode(const std::string& text, int32_t& count, int32_t& sum, void* buffer);

}  // namespace korvex
