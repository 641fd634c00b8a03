// Drawing objects behind the GDI handles: pens, brushes, fonts, bitmaps, regions (and
// device contexts, see DeviceContext.h), their handle table and the stock objects.
// Guarded by the global lock (core/GlobalLock.h).
#pragma once

#include <windows.h>
#include <cairo.h>

#include <memory>

#include "core/HandleTable.h"
#include "gdi/CairoRegion.h"
#include "gdi/Surface.h"

namespace korvex::gdi {

using win::HandleKind;

class FontFace;
struct DeviceContext;

struct GdiObject {
    virtual ~GdiObject() = default;
    HandleKind kind = HandleKind::None;
    uint64_t handle = 0;
    bool stock = false;
};

struct Pen : GdiObject {
    UINT style = PS_SOLID;   // with end cap, join and type bits
    int width = 0;           // 0: one pixel
    COLORREF color = 0;
    bool dcPen = false;      // DC_PEN: the context's pen colour
    int styleKind() const { return static_cast<int>(style & PS_STYLE_MASK); }
};

struct Brush : GdiObject {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int sysColor = -1;       // a system colour brush: its colour is read when used
    bool dcBrush = false;    // DC_BRUSH: the context's brush colour
    std::shared_ptr<Surface> pattern;
};

struct Font : GdiObject {
    LOGFONTW lf{};
    std::shared_ptr<FontFace> face;
};

struct Bitmap : GdiObject {
    std::shared_ptr<Surface> surface;
    int bitsPixel = 32;      // 1 or 32
    bool dib = false;
    BITMAPINFOHEADER dibHeader{};
    DeviceContext* selectedIn = nullptr;
    int width() const { return surface->width(); }
    int height() const { return surface->height(); }
};

struct Region : GdiObject {
    CairoRegion rgn = CairoRegion::empty();
};

// What the region functions report of a region: NULLREGION, SIMPLEREGION or COMPLEXREGION.
inline int regionComplexity(const cairo_region_t* r)
{
    const int n = cairo_region_num_rectangles(r);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

class GdiTable {
public:
    static GdiTable& instance();

    uint64_t add(std::shared_ptr<GdiObject> object);
    std::shared_ptr<GdiObject> findAny(HANDLE h);
    // ERROR_INVALID_HANDLE is set when not found and setError.
    template <class T>
    std::shared_ptr<T> find(HANDLE h, HandleKind kind, bool setError = true)
    {
        auto* p = _table.find(reinterpret_cast<uint64_t>(h), kind);
        if (p == nullptr) {
            if (setError) {
                invalid();
            }
            return nullptr;
        }
        return std::static_pointer_cast<T>(*p);
    }
    void remove(HANDLE h) { _table.remove(reinterpret_cast<uint64_t>(h)); }

    // Stock objects (GetStockObject indexes), made on first use.
    std::shared_ptr<GdiObject> stock(int index);
    HANDLE stockHandle(int index);
    std::shared_ptr<Brush> sysColorBrush(int index);
    std::shared_ptr<Bitmap> defaultBitmap();   // the 1 x 1 monochrome bitmap of memory contexts

private:
    GdiTable() = default;
    void makeStock();
    static void invalid();

    win::HandleTable<std::shared_ptr<GdiObject>> _table;
    std::shared_ptr<GdiObject> _stock[20];
    std::shared_ptr<Brush> _sysBrushes[31];
    std::shared_ptr<Bitmap> _defaultBitmap;
    bool _stockMade = false;
};

HANDLE toHandle(uint64_t value);
// The solid colour a brush paints with now (system colour brushes follow the system
// colour), for a context whose DC brush colour is dcBrushColor.
COLORREF brushColor(const Brush& b, COLORREF dcBrushColor);
COLORREF sysColor(int index);
// A brush from an HBRUSH or a system colour index + 1 (1..31), or null.
std::shared_ptr<Brush> brushFromHandleOrColor(HBRUSH hbr);

// Pixel conversions: COLORREF (0x00BBGGRR) to an opaque premultiplied pixel.
inline uint32_t pixelFromColor(COLORREF c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF colorFromPixel(uint32_t p)
{
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}
// Black or white for a monochrome surface (by brightness).
inline COLORREF monoColor(COLORREF c)
{
    const unsigned lum = (GetRValue(c) * 299u + GetGValue(c) * 587u + GetBValue(c) * 114u) / 1000u;
    return lum >= 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

}  // namespace korvex::gdi
