/*
 * Makes a 32-bit DIB section whose pixels can be reached directly through _bits, and deletes it
 * with the object.
 */
#include "gui/Bitmap.h"

#include <cstring>

namespace korvex::KVX {

Bitmap::Bitmap(float width, float height) : _width(width), _height(height)
{
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height puts the top row first: 20.7 becomes -20.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    _bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &_bits, nullptr, 0);
    if (_bitmap == nullptr)
        _bits = nullptr;
}

Bitmap::~Bitmap()
{
    // Deleting the section also frees the memory behind _bits.
    if (_bitmap != nullptr)
        DeleteObject(_bitmap);
}

}  // namespace korvex::KVX
