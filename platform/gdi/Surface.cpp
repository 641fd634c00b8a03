#include "gdi/Surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace korvex::gdi {

std::shared_ptr<Surface> Surface::create(int width, int height, bool mono)
{
    std::shared_ptr<Surface> s(new Surface());
    if (!s->allocate(width, height, mono, false)) {
        return nullptr;
    }
    if (mono) {
        for (int y = 0; y < s->_height; ++y) {
            std::fill_n(s->row(y), s->_width, kBlack);
        }
    }
    return s;
}

std::shared_ptr<Surface> Surface::createDib(int width, int height, bool bottomUp)
{
    std::shared_ptr<Surface> s(new Surface());
    if (!s->allocate(width, height, false, bottomUp)) {
        return nullptr;
    }
    return s;
}

bool Surface::allocate(int width, int height, bool mono, bool flipped)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        return false;
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0) {
        return false;
    }
    const size_t bytes = size_t(stride) * size_t(height);
    if (bytes > (size_t(1) << 30)) {
        return false;
    }
    _data = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (_data == nullptr) {
        return false;
    }
    _cairo = cairo_image_surface_create_for_data(_data, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(_cairo) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(_cairo);
        _cairo = nullptr;
        std::free(_data);
        _data = nullptr;
        return false;
    }
    _width = width;
    _height = height;
    _stride = stride;
    _mono = mono;
    _flipped = flipped;
    return true;
}

Surface::~Surface()
{
    if (_cairo != nullptr) {
        cairo_surface_finish(_cairo);
        cairo_surface_destroy(_cairo);
    }
    std::free(_data);
}

void Surface::beginDirectAccess()
{
    cairo_surface_flush(_cairo);
}

void Surface::endDirectAccess(int x, int y, int w, int h)
{
    if (_flipped) {
        y = _height - (y + h);
    }
    cairo_surface_mark_dirty_rectangle(_cairo, x, y, w, h);
}

void Surface::addDirty(int x, int y, int w, int h)
{
    const int x0 = std::max(0, x);
    const int y0 = std::max(0, y);
    const int x1 = std::min(_width, x + w);
    const int y1 = std::min(_height, y + h);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    cairo_rectangle_int_t r{x0, y0, x1 - x0, y1 - y0};
    if (!_dirty) {
        _dirty = CairoRegion::rectangle(r);
    } else {
        cairo_region_union_rectangle(_dirty.get(), &r);
    }
}

void Surface::addDirtyRegion(const cairo_region_t* region)
{
    if (region == nullptr || cairo_region_is_empty(region)) {
        return;
    }
    cairo_rectangle_int_t bounds{0, 0, _width, _height};
    CairoRegion clipped = CairoRegion::copyOf(region);
    cairo_region_intersect_rectangle(clipped.get(), &bounds);
    if (!_dirty) {
        _dirty = std::move(clipped);
    } else {
        cairo_region_union(_dirty.get(), clipped.get());
    }
}

CairoRegion Surface::takeDirty()
{
    CairoRegion d = std::move(_dirty);
    if (d && cairo_region_is_empty(d.get())) {
        return CairoRegion();
    }
    return d;
}

bool Surface::hasDirty() const
{
    return _dirty && !cairo_region_is_empty(_dirty.get());
}

void Surface::copyFrom(Surface& other)
{
    other.beginDirectAccess();
    beginDirectAccess();
    const int w = std::min(_width, other._width);
    const int h = std::min(_height, other._height);
    for (int y = 0; y < h; ++y) {
        std::memcpy(row(y), other.row(y), size_t(w) * 4);
    }
    endDirectAccess(0, 0, w, h);
}

}  // namespace korvex::gdi
