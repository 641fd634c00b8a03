// The presenters in the order they are preferred, the choice between them, showing
// painted areas and pictures of windows.
#include <cairo.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <kx/WindowPresenter.h>

#include "gdi/GdiObjects.h"
#include "gdi/Surface.h"
#include "window/Presenter.h"
#include "window/Window.h"

namespace korvex::win {

namespace {

const PresenterEntry kPresenters[] = {
    {"x11", &createX11Presenter},
    {"headless", &createHeadlessPresenter},
};

std::string& requestedName()
{
    static std::string* name = new std::string();
    return *name;
}

Presenter*& chosen()
{
    static Presenter* p = nullptr;
    return p;
}

Presenter* createByName(const std::string& name)
{
    for (const PresenterEntry& e : kPresenters) {
        if (name == e.name) {
            return e.create();
        }
    }
    return nullptr;
}

bool knownName(const std::string& name)
{
    for (const PresenterEntry& e : kPresenters) {
        if (name == e.name) {
            return true;
        }
    }
    return false;
}

}  // namespace

Presenter& presenter()
{
    Presenter*& p = chosen();
    if (p != nullptr) {
        return *p;
    }
    std::string name = requestedName();
    if (name.empty()) {
        const char* env = std::getenv("KX_PRESENTER");
        if (env != nullptr && env[0] != 0) {
            if (knownName(env)) {
                name = env;
            } else {
                std::fprintf(stderr, "window system: unknown presenter \"%s\" in KX_PRESENTER; ignored\n", env);
            }
        }
    }
    if (name.empty()) {
        const char* display = std::getenv("DISPLAY");
        name = (display != nullptr && display[0] != 0) ? "x11" : "headless";
    }
    p = createByName(name);
    if (p == nullptr) {
        std::fprintf(stderr, "window system: the %s presenter cannot run; using the headless presenter\n",
                     name.c_str());
        p = createHeadlessPresenter();
    }
    return *p;
}

void presentPaintedLocked()
{
    Presenter& p = presenter();
    for (Window* top : WindowTree::allTopLevels()) {
        if (!top->surface || !top->surface->hasDirty()) {
            continue;
        }
        const gdi::CairoRegion dirty = top->surface->takeDirty();
        if (dirty && top->native != nullptr && (top->style & WS_VISIBLE)) {
            p.present(top, dirty.get());
        }
    }
}

}  // namespace korvex::win

using namespace korvex::win;
namespace gdi = korvex::gdi;

KXAPI BOOL kxSelectPresenter(const char* name)
{
    Lock lock(globalMutex());
    if (name == nullptr || !knownName(name)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (chosen() != nullptr) {
        if (std::strcmp(chosen()->name(), name) == 0) {
            return TRUE;
        }
        setLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    requestedName() = name;
    return TRUE;
}

KXAPI const char* kxGetPresenterName()
{
    Lock lock(globalMutex());
    return presenter().name();
}

namespace {

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length)
{
    return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

KXAPI BOOL kxWriteWindowPng(HWND hwnd, const char* path)
{
    if (path == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    cairo_surface_t* image = nullptr;
    {
        LockedWindow w(hwnd);
        if (w == nullptr) {
            return FALSE;
        }
        if (w->special || w->threadId != currentThreadId()) {
            setLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        Window* top = WindowTree::topLevelOf(w);
        const int width = std::max(1, w->width());
        const int height = std::max(1, w->height());
        image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_surface_flush(image);
        unsigned char* out = cairo_image_surface_get_data(image);
        const int outStride = cairo_image_surface_get_stride(image);
        std::memset(out, 0, size_t(outStride) * size_t(height));
        if (top != nullptr && top->surface) {
            gdi::Surface& s = *top->surface;
            s.beginDirectAccess();
            const POINT o = WindowTree::surfaceOrigin(w);
            for (int y = 0; y < height; ++y) {
                const int sy = o.y + y;
                if (sy < 0 || sy >= s.height()) {
                    continue;
                }
                auto* dst = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(outStride));
                const uint32_t* src = s.row(sy);
                for (int x = 0; x < width; ++x) {
                    const int sx = o.x + x;
                    if (sx >= 0 && sx < s.width()) {
                        dst[x] = src[sx] | 0xFF000000u;
                    }
                }
            }
        }
        cairo_surface_mark_dirty(image);
    }
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        const int e = errno;
        cairo_surface_destroy(image);
        setLastError(e == ENOENT || e == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const cairo_status_t st = cairo_surface_write_to_png_stream(image, writeToFile, f);
    const bool closed = std::fclose(f) == 0;
    cairo_surface_destroy(image);
    if (st != CAIRO_STATUS_SUCCESS || !closed) {
        setLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return TRUE;
}

KXAPI DWORD kxGetWindowPixel(HWND hwnd, int x, int y)
{
    LockedWindow w(hwnd);
    if (w == nullptr || w->special) {
        return CLR_INVALID;
    }
    Window* top = WindowTree::topLevelOf(w);
    if (x < 0 || y < 0 || x >= w->width() || y >= w->height() || top == nullptr || !top->surface) {
        return CLR_INVALID;
    }
    const POINT o = WindowTree::surfaceOrigin(w);
    gdi::Surface& s = *top->surface;
    if (o.x + x >= s.width() || o.y + y >= s.height()) {
        return CLR_INVALID;
    }
    s.beginDirectAccess();
    return gdi::colorFromPixel(s.row(o.y + y)[o.x + x]);
}
