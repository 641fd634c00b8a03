// Pixel storage of windows and bitmaps: 32 bits per pixel, blue-green-red-alpha in
// memory, premultiplied (cairo's ARGB32, the layout of a 32-bit DIB section).
//
// A surface may be "flipped": its memory holds the rows bottom-up (a bottom-up DIB
// section). Cairo then draws through a vertical flip, and pixel code reads rows
// through row(), so every user of a surface works in top-down coordinates.
// A monochrome surface holds only opaque black and opaque white pixels.
//
// Window surfaces also collect the area painted since the presenter last showed them.
// Guarded by the global lock.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "gdi/CairoRegion.h"

namespace korvex::gdi {

class Surface {
public:
    // Zeroed pixels (transparent black), or opaque black for monochrome.
    static std::shared_ptr<Surface> create(int width, int height, bool mono);
    // Pixel memory owned by the surface; rows bottom-up when bottomUp.
    static std::shared_ptr<Surface> createDib(int width, int height, bool bottomUp);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }
    bool mono() const { return _mono; }
    bool flipped() const { return _flipped; }
    int stride() const { return _stride; }
    uint8_t* data() { return _data; }
    size_t byteSize() const { return size_t(_stride) * size_t(_height); }
    cairo_surface_t* cairo() { return _cairo; }

    // Row y in top-down order.
    uint32_t* row(int y)
    {
        const int memRow = _flipped ? _height - 1 - y : y;
        return reinterpret_cast<uint32_t*>(_data + size_t(memRow) * size_t(_stride));
    }

    // Before pixel code reads or writes the memory, and after it wrote (top-down
    // rectangle): keeps cairo's view of the pixels right.
    void beginDirectAccess();
    void endDirectAccess(int x, int y, int w, int h);

    // The painted area not yet shown (window surfaces).
    void addDirty(int x, int y, int w, int h);
    void addDirtyRegion(const cairo_region_t* region);
    // Takes the painted area; none when nothing was painted.
    CairoRegion takeDirty();
    bool hasDirty() const;

    // Copies the overlap of another surface's pixels to the same coordinates here.
    void copyFrom(Surface& other);

    // Monochrome pixel values.
    static constexpr uint32_t kBlack = 0xFF000000u;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

private:
    Surface() = default;
    bool allocate(int width, int height, bool mono, bool flipped);

    int _width = 0;
    int _height = 0;
    int _stride = 0;
    bool _mono = false;
    bool _flipped = false;
    uint8_t* _data = nullptr;
    cairo_surface_t* _cairo = nullptr;
    CairoRegion _dirty;
};

}  // namespace korvex::gdi
