// Regions: sets of rectangles (cairo regions), in the coordinates they were made in.
#include <algorithm>

#include "core/CallingThread.h"
#include "core/GlobalLock.h"
#include "core/LockedFind.h"
#include "gdi/GdiObjects.h"

using korvex::win::globalMutex;
using korvex::win::Lock;
using namespace korvex::gdi;

namespace {

// Takes no lock of its own. Second and third handles are looked up only after a LockedRegion
// exists, which keeps the global lock until the function ends. The result can be null, so callers
// test it.
std::shared_ptr<Region> findRegion(HRGN h)
{
    return GdiTable::instance().find<Region>(h, HandleKind::Region);
}

// The global lock and the region of h (see core/LockedFind.h).
class LockedRegion : public korvex::win::LockedFind<std::shared_ptr<Region>> {
public:
    explicit LockedRegion(HRGN h) : LockedFind([h] { return findRegion(h); }) {}
};

// Replaces the contents of rgn. Edges may come in either order, and right and bottom are
// exclusive: (10, 5, 2, 9) becomes x 2, y 5, width 8, height 4. A zero width or height gives an
// empty region.
void setRect(CairoRegion& rgn, int left, int top, int right, int bottom)
{
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    cairo_rectangle_int_t r{left, top, right - left, bottom - top};
    rgn = (r.width > 0 && r.height > 0) ? CairoRegion::rectangle(r) : CairoRegion::empty();
}

}  // namespace

KXAPI HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    Lock lock(globalMutex());
    auto r = std::make_shared<Region>();
    r->kind = HandleKind::Region;
    setRect(r->rgn, x1, y1, x2, y2);
    return static_cast<HRGN>(toHandle(GdiTable::instance().add(r)));
}

// Adds only the null check; the lock and the edge swapping come from CreateRectRgn.
KXAPI HRGN CreateRectRgnIndirect(const RECT* lprect)
{
    if (lprect == nullptr) {
        korvex::win::setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

KXAPI BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom)
{
    LockedRegion r(hrgn);
    if (!r) {
        return FALSE;
    }
    setRect(r->rgn, left, top, right, bottom);
    return TRUE;
}

KXAPI int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    // Made before the sources are looked up, so that its lock covers those lookups too.
    LockedRegion dst(hrgnDst);
    auto a = findRegion(hrgnSrc1);
    if (!dst || !a) {
        return RGN_ERROR;
    }
    if (iMode == RGN_COPY) {
        dst->rgn = a->rgn;
        return regionComplexity(dst->rgn.get());
    }
    // Looked up only for the modes that need it, so RGN_COPY works whatever hrgnSrc2 is.
    auto b = findRegion(hrgnSrc2);
    if (!b) {
        return RGN_ERROR;
    }
    // The result is built apart from dst, which may be the same region as a source. dst is
    // assigned only once the mode has proved valid, so an unknown mode leaves it as it was.
    CairoRegion result = a->rgn;
    switch (iMode) {
    case RGN_AND: cairo_region_intersect(result.get(), b->rgn.get()); break;
    case RGN_OR: cairo_region_union(result.get(), b->rgn.get()); break;
    case RGN_XOR: cairo_region_xor(result.get(), b->rgn.get()); break;
    case RGN_DIFF: cairo_region_subtract(result.get(), b->rgn.get()); break;
    default:
        korvex::win::setLastError(ERROR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    dst->rgn = std::move(result);
    return regionComplexity(dst->rgn.get());
}

KXAPI int OffsetRgn(HRGN hrgn, int x, int y)
{
    LockedRegion r(hrgn);
    if (!r) {
        return RGN_ERROR;
    }
    cairo_region_translate(r->rgn.get(), x, y);
    return regionComplexity(r->rgn.get());
}

KXAPI int GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    LockedRegion r(hrgn);
    if (!r || lprc == nullptr) {
        return RGN_ERROR;
    }
    if (cairo_region_is_empty(r->rgn.get())) {
        *lprc = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    cairo_rectangle_int_t e;
    // Extents are a position and a size: x 2, y 5 with size 8 by 4 gives right 10 and bottom 9,
    // both exclusive.
    cairo_region_get_extents(r->rgn.get(), &e);
    *lprc = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    return regionComplexity(r->rgn.get());
}

KXAPI BOOL PtInRegion(HRGN hrgn, int x, int y)
{
    LockedRegion r(hrgn);
    return r && cairo_region_contains_point(r->rgn.get(), x, y) ? TRUE : FALSE;
}

KXAPI BOOL RectInRegion(HRGN hrgn, const RECT* lprect)
{
    LockedRegion r(hrgn);
    if (!r || lprect == nullptr) {
        return FALSE;
    }
    // Edges may come in either order: left 10 and right 2 become x 2, width 8.
    cairo_rectangle_int_t rect{std::min(lprect->left, lprect->right), std::min(lprect->top, lprect->bottom),
                               std::abs(lprect->right - lprect->left), std::abs(lprect->bottom - lprect->top)};
    // Partial overlap counts as a hit, just like full containment.
    return cairo_region_contains_rectangle(r->rgn.get(), &rect) != CAIRO_REGION_OVERLAP_OUT ? TRUE : FALSE;
}

KXAPI BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2)
{
    LockedRegion a(hrgn1);
    auto b = findRegion(hrgn2);
    if (!a || !b) {
        return FALSE;
    }
    return cairo_region_equal(a->rgn.get(), b->rgn.get()) ? TRUE : FALSE;
}
