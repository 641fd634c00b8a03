#include "ScreenPicture.h"

#include <cairo.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

bool writeScreenPicture(const RECT& area, const std::string& path)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    bool written = false;
    XImage* image = width > 0 && height > 0
                        ? XGetImage(display, DefaultRootWindow(display), area.left, area.top,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap)
                        : nullptr;
    if (image != nullptr) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // XGetPixel and the visual's masks give the colour whatever the server's byte
        // order and depth.
        auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
            if (mask == 0)
                return 0;
            int shift = 0;
            while (((mask >> shift) & 1) == 0)
                ++shift;
            const unsigned long top = mask >> shift;
            return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / top);
        };
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                row[x] = channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                         channel(pixel, image->blue_mask);
            }
        }
        cairo_surface_mark_dirty(surface);
        written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return written;
}
