/*
 * Puts up a toolkit window with one panel for the tests, and reads windows back as pixels so that
 * tests can compare what was painted. PanelHost calls settle() after building and after
 * destroying, so pending messages are handled before the test goes on. pictureOf copies a window
 * into a Picture, and Picture::differences compares two of them through colourDistance.
 * writePicturePng draws the PNG inputs in the test's home folder.
 */
#include "PanelHost.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>

#include "PngImage.h"
#include "kx/WindowPresenter.h"

using korvex::KVX::Panel;
using korvex::KVX::Point;
using korvex::KVX::Size;
using korvex::KVX::Window;

PanelHost::PanelHost(Size panelSize, Size windowSize)
{
    ensureToolkit();
    auto* window = new Window(Point{0, 0}, windowSize, 0, 0, L"Panels", L"host");
    _window = window;
    _windowHwnd = window->getHWND();
    window->show(true);
    _panel = new Panel(window, window->getContainerHWND(), Point{10, 10}, panelSize, 77, L"panel");
    _panelHwnd = _panel->getHWND();
    settle();
}

PanelHost::~PanelHost()
{
    destroy();
    settle();
}

void PanelHost::destroy()
{
    // IsWindow covers a window that went away by other means than this method; the flag keeps a
    // second call, such as the destructor's after a test's own destroy(), from destroying anything
    // again.
    if (!_destroyed && _windowHwnd != nullptr && IsWindow(_windowHwnd))
        DestroyWindow(_windowHwnd);
    _destroyed = true;
    _window = nullptr;
    _panel = nullptr;
}

int Picture::differences(const Picture& other, int tolerance) const
{
    // Pictures of different size count as one more than this picture's pixels, 901 for 30 by 30,
    // so a mismatch can't pass for equal and the loop compares only pictures of the same shape.
    if (width != other.width || height != other.height)
        return width * height + 1;
    int n = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (colourDistance(pixels[i], other.pixels[i]) > tolerance)
            ++n;
    }
    return n;
}

Picture pictureOf(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    Picture picture;
    picture.width = r.right - r.left;
    picture.height = r.bottom - r.top;
    picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(kxGetWindowPixel(hwnd, x, y));
    }
    return picture;
}

void keepPicture(HWND hwnd, const std::string& name) { kxWriteWindowPng(hwnd, testFilePath(name + ".png").c_str()); }

std::wstring writePicturePng(const std::string& name, int width, int height, const PngBlock& fill,
                             const PngBlock* block)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // SOURCE replaces pixels instead of blending, so the block keeps its own alpha where it lies
    // over the fill.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    auto paint = [cr](const PngBlock& b) {
        cairo_set_source_rgba(cr, b.red / 255.0, b.green / 255.0, b.blue / 255.0, b.alpha / 255.0);
        cairo_rectangle(cr, b.x, b.y, b.width, b.height);
        cairo_fill(cr);
    };
    PngBlock whole = fill;
    whole.x = 0;
    whole.y = 0;
    whole.width = width;
    whole.height = height;
    paint(whole);
    if (block != nullptr)
        paint(*block);
    cairo_destroy(cr);
    const std::string path = testFilePath(name + ".png");
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return std::wstring(path.begin(), path.end());
}

int colourDistance(DWORD a, DWORD b)
{
    const int dr = std::abs(static_cast<int>(GetRValue(a)) - static_cast<int>(GetRValue(b)));
    const int dg = std::abs(static_cast<int>(GetGValue(a)) - static_cast<int>(GetGValue(b)));
    const int db = std::abs(static_cast<int>(GetBValue(a)) - static_cast<int>(GetBValue(b)));
    return std::max({dr, dg, db});
}

void settle() { kxRunUntilIdle(2000); }
