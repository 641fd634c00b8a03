// The in-memory source a PNG picture is decoded from: the whole file, read at once.
// The loader owns the data and frees it after decoding; the stream only points at it.
#pragma once

#include <cstdint>

namespace korvex {

struct PngStream {
    uint32_t position = 0;  // next byte to hand to the decoder; never above size
    uint32_t size = 0;      // the file length
    const unsigned char* data = nullptr;
};

}  // namespace korvex
