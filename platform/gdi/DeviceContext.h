// Device contexts: where drawing goes (a window's part of its top-level surface, a
// bitmap selected into a memory context, or the screen, whose drawing is discarded),
// with the selected objects, colours, modes, origins, clip region and path.
//
// Coordinates: logical (what callers pass) -> device (logical - window origin +
// viewport origin) -> surface (device + the context's origin in the surface). The clip
// region is kept in device coordinates, the visible region of a window context in
// surface coordinates. Guarded by the global lock.
#pragma once

#include <windows.h>
#include <cairo.h>

#include <memory>
#include <vector>

#include "core/LockedFind.h"
#include "gdi/CairoRegion.h"
#include "gdi/GdiObjects.h"

namespace korvex::gdi {

struct PathPoint {
    enum class Op { Move, Line, Curve, Close } op;
    double x, y;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // curve control points
};

struct DCState {
    std::shared_ptr<Pen> pen;
    HANDLE penHandle = nullptr;
    std::shared_ptr<Brush> brush;
    HANDLE brushHandle = nullptr;
    std::shared_ptr<Font> font;
    HANDLE fontHandle = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    COLORREF dcPenColor = RGB(0, 0, 0);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    int stretchMode = BLACKONWHITE;
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    POINT current{0, 0};
    CairoRegion clip;  // device coordinates; none: no clip region
};

struct DeviceContext : GdiObject {
    enum class Type { Memory, Window, Screen };
    ~DeviceContext() override;

    Type type = Type::Memory;
    std::shared_ptr<Surface> surface;
    std::shared_ptr<Bitmap> bitmap;     // memory contexts: the selected bitmap
    HANDLE bitmapHandle = nullptr;
    HWND hwnd = nullptr;                // window contexts
    bool paintContext = false;          // made by BeginPaint
    POINT origin{0, 0};                 // device (0,0) in surface coordinates
    CairoRegion visible;                // surface coordinates; none: the whole surface
    bool trackDirty = false;            // window contexts: painted areas are to be shown

    DCState state;
    std::vector<DCState> saved;

    bool pathOpen = false;
    bool pathDone = false;
    std::vector<PathPoint> path;

    // Returns a cairo context set up for drawing in logical coordinates (clip and
    // transform applied), or null when nothing can be drawn (empty clip).
    cairo_t* prepare();
    // The area drawing may touch, surface coordinates (owned by the context).
    const cairo_region_t* effectiveClip();
    // Drawing changed the surface: remember the area for the presenter.
    void touched();
    // Origins, clip or surface changed.
    void invalidateSetup();

    POINT logicalToSurface(int x, int y) const
    {
        return POINT{x - state.windowOrg.x + state.viewportOrg.x + origin.x,
                     y - state.windowOrg.y + state.viewportOrg.y + origin.y};
    }
    double offsetX() const { return double(origin.x + state.viewportOrg.x - state.windowOrg.x); }
    double offsetY() const { return double(origin.y + state.viewportOrg.y - state.windowOrg.y); }
    bool mono() const { return surface && surface->mono(); }
    // A colour as this context's surface can hold it.
    COLORREF surfaceColor(COLORREF c) const { return mono() ? monoColor(c) : c; }

private:
    cairo_t* _cr = nullptr;
    cairo_surface_t* _crSurface = nullptr;
    bool _setupValid = false;
    bool _drawable = false;
    CairoRegion _clipCache;
    Surface* _dirtyMarkedOn = nullptr;
};

// Window contexts for the window system (lock held).
HDC createWindowDCLocked(HWND hwnd, std::shared_ptr<Surface> surface, POINT origin, CairoRegion visible,
                         bool paintContext);
// Frees a window context made by createWindowDCLocked; false when hdc is not one.
bool releaseWindowDCLocked(HDC hdc, HWND hwnd);
HWND windowOfDCLocked(HDC hdc);
HDC createScreenDCLocked();

std::shared_ptr<DeviceContext> findDC(HDC hdc);

// The global lock and the context of hdc (see core/LockedFind.h).
class LockedDC : public win::LockedFind<std::shared_ptr<DeviceContext>> {
public:
    explicit LockedDC(HDC hdc) : LockedFind([hdc] { return findDC(hdc); }) {}
};

// Sets a cairo source to a colour (COLORREF) at full opacity.
void setSourceColor(cairo_t* cr, COLORREF c);

}  // namespace korvex::gdi
