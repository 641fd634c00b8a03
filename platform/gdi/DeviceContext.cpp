// Device contexts: creation, selection of objects, attributes, origins and clipping.
#include "gdi/DeviceContext.h"

#include "core/CallingThread.h"
#include "core/GlobalLock.h"

using korvex::win::globalMutex;
using korvex::win::Lock;
using korvex::win::setLastError;

namespace korvex::gdi {

// The bitmap's selectedIn is a plain pointer back to this context, so it must not outlive it; a
// stale one would make SelectObject refuse the bitmap from then on. It is cleared only if it still
// names this context, because DeleteDC may already have freed the bitmap and another context may
// have selected it since.
DeviceContext::~DeviceContext()
{
    if (_cr != nullptr) {
        cairo_destroy(_cr);
    }
    if (bitmap && bitmap->selectedIn == this) {
        bitmap->selectedIn = nullptr;
    }
}

// Drops both the cairo setup and the cached clip, which prepare() and effectiveClip() rebuild when
// next called. Call it after any change to what they read: the surface, the clip or the origins.
// Pens, brushes, colours and modes are not part of the setup, so their setters do without it.
void DeviceContext::invalidateSetup()
{
    _setupValid = false;
    _clipCache = CairoRegion();
}

// Gives the area that may be drawn on, in surface pixels: the surface's rectangle, cut by visible
// and then by state.clip. The region belongs to the cache, so the pointer is good only until the
// next invalidateSetup(). An empty result still counts as cached, since the test is for having no
// region at all.
const cairo_region_t* DeviceContext::effectiveClip()
{
    if (!_clipCache) {
        cairo_rectangle_int_t full{0, 0, surface ? surface->width() : 0, surface ? surface->height() : 0};
        // No visible region means the whole surface, while an empty one means nothing can be
        // drawn. The two must not be mixed up.
        if (visible) {
            _clipCache = visible;
            cairo_region_intersect_rectangle(_clipCache.get(), &full);
        } else {
            _clipCache = CairoRegion::rectangle(full);
        }
        // state.clip is kept relative to origin, so a copy is moved to surface pixels and the
        // stored region stays as it was. With origin (10, 20), a 50 by 50 clip at (0, 0) covers x
        // 10 to 60 and y 20 to 70 of the surface.
        if (state.clip) {
            CairoRegion c = state.clip;
            cairo_region_translate(c.get(), origin.x, origin.y);
            cairo_region_intersect(_clipCache.get(), c.get());
        }
    }
    return _clipCache.get();
}

// Hands out the cairo context ready for drawing in logical coordinates, or null when there is no
// surface or the clip is empty. Callers must test for null: with an empty clip no cairo clip is
// set, and the null result alone keeps drawing out. The setup is redone only after
// invalidateSetup() or a change of surface.
cairo_t* DeviceContext::prepare()
{
    if (!surface) {
        return nullptr;
    }
    // A cairo context is tied to the surface it was made for, so selecting another bitmap calls
    // for a new one. The old context holds a reference to its target, so the address kept in
    // _crSurface cannot pass to a new surface before this comparison.
    if (_cr == nullptr || _crSurface != surface->cairo()) {
        if (_cr != nullptr) {
            cairo_destroy(_cr);
        }
        _cr = cairo_create(surface->cairo());
        _crSurface = surface->cairo();
        _setupValid = false;
    }
    if (!_setupValid) {
        const cairo_region_t* clip = effectiveClip();
        // cairo_clip can only narrow the current clip, so the old one has to be reset before a
        // wider one can take effect. The matrix is reset as well, or the translation below would
        // add up from one setup to the next.
        cairo_reset_clip(_cr);
        cairo_identity_matrix(_cr);
        // For a surface stored bottom row first, y becomes height - y. With a height of 100, a
        // rectangle at y 0 that is 10 high lands on rows 90 to 100.
        if (surface->flipped()) {
            cairo_matrix_t m;
            cairo_matrix_init(&m, 1, 0, 0, -1, 0, surface->height());
            cairo_set_matrix(_cr, &m);
        }
        const int n = cairo_region_num_rectangles(clip);
        _drawable = n > 0;
        cairo_rectangle_int_t first;
        if (n > 0) {
            cairo_region_get_rectangle(clip, 0, &first);
        }
        // A single rectangle that covers the surface needs no cairo clip, because the reset above
        // already leaves drawing unbounded.
        const bool whole = n == 1 && first.x == 0 && first.y == 0 && first.width == surface->width() &&
                           first.height == surface->height();
        if (_drawable && !whole) {
            cairo_new_path(_cr);
            for (int i = 0; i < n; ++i) {
                cairo_rectangle_int_t r;
                cairo_region_get_rectangle(clip, i, &r);
                cairo_rectangle(_cr, r.x, r.y, r.width, r.height);
            }
            cairo_clip(_cr);
        }
        // The offset goes in after the clip because the clip rectangles are in surface pixels;
        // translating first would shift them too. cairo applies the latest translation to
        // coordinates first, so the offset works in unflipped pixels and the flip follows.
        cairo_translate(_cr, offsetX(), offsetY());
        cairo_set_antialias(_cr, CAIRO_ANTIALIAS_NONE);
        _setupValid = true;
    }
    // Done on each call, even when the setup is still valid, so that a path left over from earlier
    // drawing does not join the next one.
    cairo_new_path(_cr);
    return _drawable ? _cr : nullptr;
}

// Marks the whole effective clip as dirty, not just the pixels drawn, so the dirty area can be
// larger than the change but does not miss any of it. It does nothing unless trackDirty is set, as
// createWindowDCLocked does for a window that has a surface.
void DeviceContext::touched()
{
    if (trackDirty && surface) {
        surface->addDirtyRegion(effectiveClip());
    }
}

// Scales each colour byte from 0..255 to cairo's 0..1, so 255 gives 1.0 and 51 gives 0.2.
void setSourceColor(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

std::shared_ptr<DeviceContext> findDC(HDC hdc)
{
    return GdiTable::instance().find<DeviceContext>(hdc, HandleKind::DeviceContext);
}

namespace {

// Each object is stored together with its handle: the pointer keeps the object alive, and the
// handle is what SelectObject and GetCurrentObject return. Change the two together, or callers get
// back a handle that does not match the object in use.
void selectDefaults(DeviceContext& dc)
{
    auto& t = GdiTable::instance();
    dc.state.pen = std::static_pointer_cast<Pen>(t.stock(BLACK_PEN));
    dc.state.penHandle = t.stockHandle(BLACK_PEN);
    dc.state.brush = std::static_pointer_cast<Brush>(t.stock(WHITE_BRUSH));
    dc.state.brushHandle = t.stockHandle(WHITE_BRUSH);
    dc.state.font = std::static_pointer_cast<Font>(t.stock(SYSTEM_FONT));
    dc.state.fontHandle = t.stockHandle(SYSTEM_FONT);
}

std::shared_ptr<DeviceContext> newDC(DeviceContext::Type type)
{
    auto dc = std::make_shared<DeviceContext>();
    dc->kind = HandleKind::DeviceContext;
    dc->type = type;
    selectDefaults(*dc);
    return dc;
}

// A screen context's surface: drawing lands here and is never shown.
std::shared_ptr<Surface> screenSurface()
{
    // One 1 by 1 surface is made on first use and shared by all callers. The pointer to it is
    // never deleted, so it is still there for contexts that are destroyed while the process exits.
    static std::shared_ptr<Surface>* s = new std::shared_ptr<Surface>(Surface::create(1, 1, false));
    return *s;
}

}  // namespace

// Registers a window context and returns its handle; it takes no lock itself. The surface and
// visible region are moved in, and origin is where the context's (0, 0) lies on that surface.
HDC createWindowDCLocked(HWND hwnd, std::shared_ptr<Surface> surface, POINT origin, CairoRegion visible,
                         bool paintContext)
{
    auto dc = newDC(DeviceContext::Type::Window);
    dc->hwnd = hwnd;
    dc->surface = std::move(surface);
    dc->origin = origin;
    dc->visible = std::move(visible);
    dc->paintContext = paintContext;
    dc->trackDirty = true;
    // A window without a surface still gets a working handle, backed by the shared screen surface.
    // A missing visible region would mean all of that surface, so it becomes an empty one and
    // prepare() returns null. Dirty tracking goes off because the surface is shared.
    if (!dc->surface) {
        dc->surface = screenSurface();
        if (!dc->visible) {
            dc->visible = CairoRegion::empty();
        }
        dc->trackDirty = false;
    }
    return static_cast<HDC>(toHandle(GdiTable::instance().add(dc)));
}

// The empty visible region makes prepare() return null, so the shared surface is there only to
// give the context a valid target and size.
HDC createScreenDCLocked()
{
    auto dc = newDC(DeviceContext::Type::Screen);
    dc->surface = screenSurface();
    dc->visible = CairoRegion::empty();
    return static_cast<HDC>(toHandle(GdiTable::instance().add(dc)));
}

// Memory contexts are refused here, as they end through DeleteDC. Removing the handle drops the
// table's hold on the context; the object itself goes when its last shared pointer does, here at
// the earliest when dc leaves scope.
bool releaseWindowDCLocked(HDC hdc, HWND hwnd)
{
    auto dc = findDC(hdc);
    if (!dc || dc->type == DeviceContext::Type::Memory) {
        return false;
    }
    // The window has to match only for window contexts, and only if the caller names one. A screen
    // context is released whatever hwnd is.
    if (hwnd != nullptr && dc->hwnd != hwnd && dc->type == DeviceContext::Type::Window) {
        return false;
    }
    GdiTable::instance().remove(hdc);
    return true;
}

HWND windowOfDCLocked(HDC hdc)
{
    auto dc = findDC(hdc);
    return dc ? dc->hwnd : nullptr;
}

}  // namespace korvex::gdi

using namespace korvex::gdi;

// hdc is only checked, and null is allowed; nothing is copied from it. The new context starts with
// the default bitmap and its surface. That bitmap's selectedIn is left alone, so many contexts can
// start from the same one.
KXAPI HDC CreateCompatibleDC(HDC hdc)
{
    Lock lock(globalMutex());
    if (hdc != nullptr && !findDC(hdc)) {
        return nullptr;
    }
    auto dc = std::make_shared<DeviceContext>();
    dc->kind = HandleKind::DeviceContext;
    dc->type = DeviceContext::Type::Memory;
    auto& t = GdiTable::instance();
    dc->state.pen = std::static_pointer_cast<Pen>(t.stock(BLACK_PEN));
    dc->state.penHandle = t.stockHandle(BLACK_PEN);
    dc->state.brush = std::static_pointer_cast<Brush>(t.stock(WHITE_BRUSH));
    dc->state.brushHandle = t.stockHandle(WHITE_BRUSH);
    dc->state.font = std::static_pointer_cast<Font>(t.stock(SYSTEM_FONT));
    dc->state.fontHandle = t.stockHandle(SYSTEM_FONT);
    dc->bitmap = t.defaultBitmap();
    dc->bitmapHandle = toHandle(dc->bitmap->handle);
    dc->surface = dc->bitmap->surface;
    return static_cast<HDC>(toHandle(t.add(dc)));
}

KXAPI BOOL DeleteDC(HDC hdc)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    if (dc->type != DeviceContext::Type::Memory) {
        // Window contexts are released by ReleaseDC / EndPaint.
        setLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Frees the bitmap at once instead of leaving it to the destructor, which runs later if
    // something else still holds the context. The bitmap can then be selected elsewhere straight
    // after this call.
    if (dc->bitmap && dc->bitmap->selectedIn == dc.get()) {
        dc->bitmap->selectedIn = nullptr;
    }
    GdiTable::instance().remove(hdc);
    return TRUE;
}

// Pushes a copy of state and returns its level, counted from 1, which leaves 0 for failure. The
// bitmap and surface lie outside state, so RestoreDC leaves the current ones in place.
KXAPI int SaveDC(HDC hdc)
{
    LockedDC dc(hdc);
    if (!dc) {
        return 0;
    }
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

KXAPI BOOL RestoreDC(HDC hdc, int nSavedDC)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    const int levels = static_cast<int>(dc->saved.size());
    // A positive number names a level; a negative one counts back from the newest. With 3 levels
    // saved, -1 gives 3 and -3 gives 1, while -4 gives 0 and is refused.
    int target = nSavedDC > 0 ? nSavedDC : levels + 1 + nSavedDC;
    if (nSavedDC == 0 || target < 1 || target > levels) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    dc->state = dc->saved[static_cast<size_t>(target - 1)];
    // The restored level goes away together with all newer ones: restoring level 2 of 3 leaves
    // only level 1. The copy above must come first, since it reads from the part cut off here.
    dc->saved.resize(static_cast<size_t>(target - 1));
    dc->invalidateSetup();
    return TRUE;
}

// Combines rgn, given relative to the context's origin, with the current clip. A null rgn removes
// the clip whatever the mode. The return value describes the effective clip, so it can be
// NULLREGION for a region with content that lies wholly outside the visible area.
static int selectClip(DeviceContext& dc, const cairo_region_t* rgn, int mode)
{
    if (mode == RGN_COPY || rgn == nullptr) {
        dc.state.clip = CairoRegion::copyOf(rgn);
    } else {
        if (mode != RGN_AND && mode != RGN_OR && mode != RGN_XOR && mode != RGN_DIFF) {
            setLastError(ERROR_INVALID_PARAMETER);
            return RGN_ERROR;
        }
        // The starting rectangle is the surface seen from the context's origin. With origin (10,
        // 20) and a 200 by 100 surface it runs from (-10, -20) to (190, 80), which effectiveClip()
        // moves back to (0, 0). Without it, RGN_DIFF would have nothing to subtract from.
        if (!dc.state.clip) {
            // No clip region yet: the whole device surface.
            cairo_rectangle_int_t full{-dc.origin.x, -dc.origin.y, dc.surface ? dc.surface->width() : 0,
                                       dc.surface ? dc.surface->height() : 0};
            dc.state.clip = CairoRegion::rectangle(full);
        }
        // Changed in place. state holds its own copy of the region, so neither the levels saved by
        // SaveDC nor the caller's region object change with it.
        cairo_region_t* current = dc.state.clip.get();
        switch (mode) {
        case RGN_AND: cairo_region_intersect(current, rgn); break;
        case RGN_OR: cairo_region_union(current, rgn); break;
        case RGN_XOR: cairo_region_xor(current, rgn); break;
        // Only RGN_DIFF gets here, since other modes were refused above.
        default: cairo_region_subtract(current, rgn); break;
        }
    }
    dc.invalidateSetup();
    return regionComplexity(dc.effectiveClip());
}

// Puts the object into the slot for its kind and returns the handle that was there, so the caller
// can select it back. The context shares ownership of what it holds. Only a bitmap or a region
// affects the drawing setup; the other kinds just change state.
KXAPI HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    LockedDC dc(hdc);
    if (!dc) {
        return nullptr;
    }
    auto obj = GdiTable::instance().findAny(h);
    if (!obj) {
        setLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    switch (obj->kind) {
    case HandleKind::Pen: {
        HANDLE old = dc->state.penHandle;
        dc->state.pen = std::static_pointer_cast<Pen>(obj);
        dc->state.penHandle = h;
        return old;
    }
    case HandleKind::Brush: {
        HANDLE old = dc->state.brushHandle;
        dc->state.brush = std::static_pointer_cast<Brush>(obj);
        dc->state.brushHandle = h;
        return old;
    }
    case HandleKind::Font: {
        HANDLE old = dc->state.fontHandle;
        dc->state.font = std::static_pointer_cast<Font>(obj);
        dc->state.fontHandle = h;
        return old;
    }
    case HandleKind::Bitmap: {
        if (dc->type != DeviceContext::Type::Memory) {
            setLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto bm = std::static_pointer_cast<Bitmap>(obj);
        // This has to come before the selectedIn test, which would refuse a bitmap that this same
        // context already holds.
        if (bm.get() == dc->bitmap.get()) {
            return h;
        }
        // An ordinary bitmap can be in one context at a time.
        if (bm->selectedIn != nullptr) {
            setLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        HANDLE old = dc->bitmapHandle;
        // Lets go of the old bitmap so that it can be selected again, here or in another context.
        if (dc->bitmap && dc->bitmap->selectedIn == dc.get()) {
            dc->bitmap->selectedIn = nullptr;
        }
        dc->bitmap = bm;
        dc->bitmapHandle = h;
        // Stock bitmaps are not marked, so any number of contexts can hold the same one.
        if (!bm->stock) {
            bm->selectedIn = dc.get();
        }
        // The clip cache was cut to the old bitmap's size, so it has to go with the surface.
        // Otherwise a context that began on a small bitmap would keep drawing only in that corner
        // of a larger one.
        dc->surface = bm->surface;
        dc->invalidateSetup();
        return old;
    }
    case HandleKind::Region: {
        auto rgn = std::static_pointer_cast<Region>(obj);
        // Regions are copied into the clip, not held, so there is no previous handle to return.
        // The result is the complexity code cast to a handle, and it must not be selected back.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(selectClip(*dc, rgn->rgn.get(), RGN_COPY)));
    }
    default:
        setLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
}

KXAPI HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    LockedDC dc(hdc);
    if (!dc) {
        return nullptr;
    }
    switch (type) {
    case OBJ_PEN: return dc->state.penHandle;
    case OBJ_BRUSH: return dc->state.brushHandle;
    case OBJ_FONT: return dc->state.fontHandle;
    case OBJ_BITMAP: return dc->bitmapHandle;
    default: setLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

// The context is needed only to check the handle and to tell whether it is monochrome. The inner
// block lets go of it before GetSystemMetrics is called.
KXAPI int GetDeviceCaps(HDC hdc, int index)
{
    bool mono = false;
    {
        LockedDC dc(hdc);
        if (!dc) {
            return 0;
        }
        mono = dc->mono();
    }
    // The screen as the window system's presenter reports it.
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Converts pixels to millimetres at the 96 dots per inch reported below: 25.4 / 96 is 254 /
    // 960, so 1920 pixels give 508. Multiplying first keeps the integer division from losing
    // everything.
    case HORZSIZE: return GetSystemMetrics(SM_CXSCREEN) * 254 / 960;
    case VERTSIZE: return GetSystemMetrics(SM_CYSCREEN) * 254 / 960;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return mono ? 1 : 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case COLORRES: return 24;
    default: return 0;
    }
}

KXAPI BOOL GdiFlush()
{
    return TRUE;
}

// Attribute setters: each returns the previous value, or the failure value for a bad
// context.
#define KX_DC_ATTRIBUTE(Type, SetName, GetName, field, failValue, transform) \
    KXAPI Type SetName(HDC hdc, Type value)                                    \
    {                                                                          \
        LockedDC dc(hdc);                                                      \
        if (!dc) {                                                             \
            return failValue;                                                  \
        }                                                                      \
        Type old = static_cast<Type>(dc->state.field);                         \
        dc->state.field = transform;                                           \
        return old;                                                            \
    }                                                                          \
    KXAPI Type GetName(HDC hdc)                                                \
    {                                                                          \
        LockedDC dc(hdc);                                                      \
        if (!dc) {                                                             \
            return failValue;                                                  \
        }                                                                      \
        return static_cast<Type>(dc->state.field);                             \
    }

// The mask drops the top byte of a colour, so 0x02123456 is stored as 0x00123456. A colour set
// this way can therefore never equal CLR_INVALID, which callers take as failure.
KX_DC_ATTRIBUTE(COLORREF, SetTextColor, GetTextColor, textColor, CLR_INVALID, value & 0xFFFFFF)
KX_DC_ATTRIBUTE(COLORREF, SetBkColor, GetBkColor, bkColor, CLR_INVALID, value & 0xFFFFFF)
KX_DC_ATTRIBUTE(COLORREF, SetDCPenColor, GetDCPenColor, dcPenColor, CLR_INVALID, value & 0xFFFFFF)
KX_DC_ATTRIBUTE(COLORREF, SetDCBrushColor, GetDCBrushColor, dcBrushColor, CLR_INVALID, value & 0xFFFFFF)
KX_DC_ATTRIBUTE(UINT, SetTextAlign, GetTextAlign, textAlign, GDI_ERROR, value)
KX_DC_ATTRIBUTE(int, SetStretchBltMode, GetStretchBltMode, stretchMode, 0, value)

#undef KX_DC_ATTRIBUTE

// Modes with a fixed set of values: 0 (and ERROR_INVALID_PARAMETER) for others.
#define KX_DC_MODE(SetName, GetName, field, lowest, highest)  \
    KXAPI int SetName(HDC hdc, int value)                      \
    {                                                          \
        LockedDC dc(hdc);                                      \
        if (!dc) {                                             \
            return 0;                                          \
        }                                                      \
        if (value < (lowest) || value > (highest)) {           \
            setLastError(ERROR_INVALID_PARAMETER);             \
            return 0;                                          \
        }                                                      \
        int old = dc->state.field;                             \
        dc->state.field = value;                               \
        return old;                                            \
    }                                                          \
    KXAPI int GetName(HDC hdc)                                 \
    {                                                          \
        LockedDC dc(hdc);                                      \
        return dc ? dc->state.field : 0;                       \
    }

KX_DC_MODE(SetBkMode, GetBkMode, bkMode, TRANSPARENT, OPAQUE)
KX_DC_MODE(SetROP2, GetROP2, rop2, R2_BLACK, R2_WHITE)
KX_DC_MODE(SetPolyFillMode, GetPolyFillMode, polyFillMode, ALTERNATE, WINDING)
KX_DC_MODE(SetArcDirection, GetArcDirection, arcDirection, AD_COUNTERCLOCKWISE, AD_CLOCKWISE)

#undef KX_DC_MODE

KXAPI int SetMapMode(HDC hdc, int mode)
{
    // MM_TEXT is the only mode accepted, so logical and device units have the same size. The
    // conversions below rely on this when they only add and subtract origins.
    Lock lock(globalMutex());
    if (!findDC(hdc)) {
        return 0;
    }
    if (mode != MM_TEXT) {
        setLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    return MM_TEXT;
}

KXAPI int GetMapMode(HDC hdc)
{
    Lock lock(globalMutex());
    return findDC(hdc) ? MM_TEXT : 0;
}

// Does the work of the four origin functions that follow. The old origin is written out before the
// change, and old may be null. The setup is dropped because prepare() puts the offset into the
// cairo matrix. state.clip does not move, since it is kept in device coordinates.
static BOOL setOrigin(HDC hdc, int x, int y, LPPOINT old, bool viewport, bool relative)
{
    LockedDC dc(hdc);
    if (!dc) {
        return FALSE;
    }
    POINT& o = viewport ? dc->state.viewportOrg : dc->state.windowOrg;
    if (old != nullptr) {
        *old = o;
    }
    if (relative) {
        o.x += x;
        o.y += y;
    } else {
        o.x = x;
        o.y = y;
    }
    dc->invalidateSetup();
    return TRUE;
}

KXAPI BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return setOrigin(hdc, x, y, lppt, true, false); }
KXAPI BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return setOrigin(hdc, x, y, lppt, true, true); }
KXAPI BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return setOrigin(hdc, x, y, lppt, false, false); }
KXAPI BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return setOrigin(hdc, x, y, lppt, false, true); }

KXAPI BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt)
{
    LockedDC dc(hdc);
    if (!dc || lppt == nullptr) {
        return FALSE;
    }
    *lppt = dc->state.viewportOrg;
    return TRUE;
}

KXAPI BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt)
{
    LockedDC dc(hdc);
    if (!dc || lppt == nullptr) {
        return FALSE;
    }
    *lppt = dc->state.windowOrg;
    return TRUE;
}

// Converts in place by adding the window origin and subtracting the viewport origin. With viewport
// x 10 and window x 3, device 15 becomes logical 8. The context's own origin on the surface plays
// no part, as device points are already relative to it. A null array is accepted when c is 0 or
// less.
KXAPI BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c)
{
    LockedDC dc(hdc);
    if (!dc || (lppt == nullptr && c > 0)) {
        return FALSE;
    }
    for (int i = 0; i < c; ++i) {
        lppt[i].x += dc->state.windowOrg.x - dc->state.viewportOrg.x;
        lppt[i].y += dc->state.windowOrg.y - dc->state.viewportOrg.y;
    }
    return TRUE;
}

// The exact inverse of DPtoLP: with the same origins, logical 8 becomes 8 + 10 - 3 = 15.
KXAPI BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
    LockedDC dc(hdc);
    if (!dc || (lppt == nullptr && c > 0)) {
        return FALSE;
    }
    for (int i = 0; i < c; ++i) {
        lppt[i].x += dc->state.viewportOrg.x - dc->state.windowOrg.x;
        lppt[i].y += dc->state.viewportOrg.y - dc->state.windowOrg.y;
    }
    return TRUE;
}

KXAPI BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt)
{
    LockedDC dc(hdc);
    if (!dc || lppt == nullptr) {
        return FALSE;
    }
    *lppt = dc->state.current;
    return TRUE;
}

KXAPI int SelectClipRgn(HDC hdc, HRGN hrgn)
{
    return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

KXAPI int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode)
{
    LockedDC dc(hdc);
    if (!dc) {
        return RGN_ERROR;
    }
    // No region means no clip, which makes sense only for RGN_COPY; the other modes need a region
    // to combine with.
    if (hrgn == nullptr) {
        if (mode != RGN_COPY) {
            setLastError(ERROR_INVALID_PARAMETER);
            return RGN_ERROR;
        }
        return selectClip(*dc, nullptr, RGN_COPY);
    }
    auto rgn = GdiTable::instance().find<Region>(hrgn, HandleKind::Region);
    if (!rgn) {
        return RGN_ERROR;
    }
    // The region is taken as device coordinates, with no viewport or window origin added, unlike
    // the rectangles that go through clipRect.
    return selectClip(*dc, rgn->rgn.get(), mode);
}

static int clipRect(HDC hdc, int left, int top, int right, int bottom, int mode)
{
    LockedDC dc(hdc);
    if (!dc) {
        return RGN_ERROR;
    }
    // Logical to device coordinates.
    const int dx = dc->state.viewportOrg.x - dc->state.windowOrg.x;
    const int dy = dc->state.viewportOrg.y - dc->state.windowOrg.y;
    // The corners may come in any order. They are swapped so that the width and height below
    // cannot be negative. The right and bottom edges are left out: 0 to 10 covers ten pixels.
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    cairo_rectangle_int_t r{left + dx, top + dy, right - left, bottom - top};
    // The temporary region lives until the end of this statement, and selectClip keeps no pointer
    // to it.
    return selectClip(*dc, CairoRegion::rectangle(r).get(), mode);
}

KXAPI int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return clipRect(hdc, left, top, right, bottom, RGN_AND);
}

KXAPI int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return clipRect(hdc, left, top, right, bottom, RGN_DIFF);
}

// Reports the bounds of the effective clip in logical coordinates. That clip is in surface pixels,
// so the context's origin is taken off as well as the viewport and window offsets. With origin
// (100, 50) and window origin (0, 10), dx is 100 and dy is 40, so a 30 by 20 box at (100, 50)
// becomes (0, 10, 30, 30).
KXAPI int GetClipBox(HDC hdc, LPRECT lprect)
{
    LockedDC dc(hdc);
    if (!dc || lprect == nullptr) {
        return RGN_ERROR;
    }
    const cairo_region_t* clip = dc->effectiveClip();
    cairo_rectangle_int_t e;
    cairo_region_get_extents(clip, &e);
    const int dx = dc->origin.x + dc->state.viewportOrg.x - dc->state.windowOrg.x;
    const int dy = dc->origin.y + dc->state.viewportOrg.y - dc->state.windowOrg.y;
    // An empty clip gives an all-zero rectangle, not one shifted by the offsets.
    if (cairo_region_is_empty(clip)) {
        *lprect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    *lprect = RECT{e.x - dx, e.y - dy, e.x + e.width - dx, e.y + e.height - dy};
    return regionComplexity(clip);
}

// Returns 1 when a clip was copied into hrgn, 0 when none is set, in which case hrgn keeps its old
// content, and -1 on failure. It reports the clip as selected, in device coordinates, without the
// limits of the surface or the visible region.
KXAPI int GetClipRgn(HDC hdc, HRGN hrgn)
{
    LockedDC dc(hdc);
    if (!dc) {
        return -1;
    }
    auto rgn = GdiTable::instance().find<Region>(hrgn, HandleKind::Region);
    if (!rgn) {
        return -1;
    }
    if (!dc->state.clip) {
        return 0;
    }
    // The assignment makes a copy, so later changes to the caller's region do not reach the
    // context's clip.
    rgn->rgn = dc->state.clip;
    return 1;
}
