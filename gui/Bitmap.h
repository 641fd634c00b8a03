// A plain empty 32-bit DIB section of a given size (rows top-down), with its pixel
// memory. Application thread only.
#pragma once

#include <windows.h>

namespace korvex::KVX {

class Bitmap {
public:
    // Width and height truncated toward zero.
    Bitmap(float width, float height);
    ~Bitmap();

    HBITMAP getHandle() const { return _bitmap; }
    // Width x 4 bytes per row, top row first; null when the section could not be made.
    void* getBits() const { return _bits; }
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

private:
    float _width = 0;
    float _height = 0;
    HBITMAP _bitmap = nullptr;
    void* _bits = nullptr;
};

}  // namespace korvex::KVX
