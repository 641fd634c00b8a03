#include "PngImage.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

bool PngImage::load(const std::string& path)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    _width = cairo_image_surface_get_width(s);
    _height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    _pixels.resize(size_t(_width) * size_t(_height));
    for (int y = 0; y < _height; ++y) {
        std::memcpy(&_pixels[size_t(y) * size_t(_width)], data + size_t(y) * size_t(stride), size_t(_width) * 4);
    }
    cairo_surface_destroy(s);
    return true;
}

COLORREF PngImage::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return CLR_INVALID;
    }
    const uint32_t p = _pixels[size_t(y) * size_t(_width) + size_t(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

std::string testFilePath(const std::string& name)
{
    const char* home = std::getenv("KX_TEST_HOME");
    std::string dir = home != nullptr && home[0] != 0 ? home : "/tmp";
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name;
}
