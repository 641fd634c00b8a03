// The PNG decoding shared by CBitmap and KVX::Image: a whole file read into memory,
// decoded with libpng into a 32-bit DIB section (bytes blue, green, red, alpha; rows
// bottom-up; colours premultiplied by alpha). Application thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/PngStream.h"

namespace korvex {

struct PngPicture {
    HBITMAP bitmap = nullptr;  // owned by the caller once decode returns
    int width = 0;
    int height = 0;
};

namespace PngDecoder {

// Longest picture file read, and most pixel memory a decoded picture may take.
constexpr uint64_t kMaxFileBytes = 64u << 20;
constexpr uint64_t kMaxPictureBytes = 64u << 20;

// Decodes the stream. False, with an empty picture, when the decoder, the header or
// the bitmap cannot be made (a header whose picture would exceed kMaxPictureBytes is
// refused). Data that ends early or is corrupt after that keeps the rows decoded so
// far (the rest fully transparent) and still gives true.
bool decode(PngStream& stream, PngPicture& picture);

// The whole file at a UTF-8 path, when it is a regular file of at most kMaxFileBytes.
bool readFile(const std::string& path, std::vector<unsigned char>& data);

// A stream at position 0 over data that readFile gave (so at most kMaxFileBytes long).
PngStream streamOver(const std::vector<unsigned char>& data);

}  // namespace PngDecoder
}  // namespace korvex
