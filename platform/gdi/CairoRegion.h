// Owns one cairo region, or none: the region goes when its owner goes. Moving hands
// the region on; copying copies it. Regions are sets of rectangles in whatever
// coordinates their user keeps them in (see Regions.cpp, Painting.cpp). Guarded as
// the object that holds it is.
#pragma once

#include <cairo.h>

#include <utility>

namespace korvex::gdi {

class CairoRegion {
public:
    CairoRegion() = default;
    // Takes over a region made by cairo (or none for null).
    explicit CairoRegion(cairo_region_t* taken) noexcept : _region(taken) {}
    static CairoRegion empty() { return CairoRegion(cairo_region_create()); }
    static CairoRegion rectangle(const cairo_rectangle_int_t& r) { return CairoRegion(cairo_region_create_rectangle(&r)); }
    // A copy of region, or none for null.
    static CairoRegion copyOf(const cairo_region_t* region)
    {
        return CairoRegion(region != nullptr ? cairo_region_copy(region) : nullptr);
    }

    CairoRegion(const CairoRegion& other) : _region(copyOf(other._region).release()) {}
    CairoRegion(CairoRegion&& other) noexcept : _region(other.release()) {}
    CairoRegion& operator=(CairoRegion other) noexcept
    {
        std::swap(_region, other._region);
        return *this;
    }
    ~CairoRegion()
    {
        if (_region != nullptr) {
            cairo_region_destroy(_region);
        }
    }

    explicit operator bool() const { return _region != nullptr; }
    cairo_region_t* get() const { return _region; }
    // Gives the region up to the caller, who destroys it.
    cairo_region_t* release() noexcept { return std::exchange(_region, nullptr); }

private:
    cairo_region_t* _region = nullptr;
};

}  // namespace korvex::gdi
