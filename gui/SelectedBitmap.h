// A memory device context holding one bitmap for the length of a scope: made
// compatible with a given context, the bitmap selected in, and on leaving the old
// selection restored and the context deleted. Also the masked copy the picture
// classes share. Application thread only.
#pragma once

#include <windows.h>

namespace korvex {

class SelectedBitmap {
public:
    SelectedBitmap(HDC compatibleWith, HBITMAP bitmap)
        : _dc(CreateCompatibleDC(compatibleWith)), _old(_dc != nullptr ? SelectObject(_dc, bitmap) : nullptr)
    {
    }
    ~SelectedBitmap()
    {
        if (_dc != nullptr) {
            SelectObject(_dc, _old);
            DeleteDC(_dc);
        }
    }
    // Null when no context could be made.
    HDC dc() const { return _dc; }

    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;

private:
    HDC _dc;
    HGDIOBJ _old;
};

// Deletes the picture's bitmap and mask (either may be null) and nulls both.
void deletePicture(HBITMAP& bitmap, HBITMAP& mask);

// Copies the source (at sourceX, sourceY) to the destination where the monochrome
// mask (at the same position) is 0, keeping the destination where it is 1. Composed
// off screen, so the destination never shows the inverted intermediate.
void drawThroughMask(HDC hdc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                     HBITMAP mask);

}  // namespace korvex
