// Byte order. No state; any thread.
#pragma once

#include <cstdint>

namespace korvex {

bool isLittleEndian();
// Each word's bytes reversed in place.
void swapBytes16(uint16_t* words, uint32_t count);
void swapBytes32(uint32_t* words, uint32_t count);

}  // namespace korvex
