#include "ByteOrder.h"

namespace korvex {

bool isLittleEndian()
{
    const uint16_t word = 1;
    return *reinterpret_cast<const unsigned char*>(&word) == 1;
}

void swapBytes16(uint16_t* words, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        words[i] = static_cast<uint16_t>((words[i] >> 8) | (words[i] << 8));
}

void swapBytes32(uint32_t* words, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t w = words[i];
        words[i] = (w >> 24) | ((w >> 8) & 0xff00u) | ((w << 8) & 0xff0000u) | (w << 24);
    }
}

}  // namespace korvex
