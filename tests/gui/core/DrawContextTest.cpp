// The drawing context, drawn into a toolkit window's paint and read back as pixels:
// path modes, outlines, angle arcs, blended pictures, text, and one picture of every
// shape compared with a stored reference.
//
// The reference lives in reference/shapes.png beside this file. After a deliberate
// change of the drawing, regenerate it with
//     KX_UPDATE_GUI_REFERENCE=1 ctest -R gui_core_draw_test
// and look at the new picture before committing it.
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PngImage.h"
#include "ReferencePicture.h"
#include "ToolkitTest.h"
#include "gui/DrawContext.h"
#include "gui/FontManager.h"
#include "gui/Image.h"
#include "gui/Window.h"
#include "kx/WindowPresenter.h"

using korvex::KVX::DrawContext;
using korvex::KVX::Font;
using korvex::KVX::FontManager;
using korvex::KVX::Image;
using korvex::KVX::Point;
using korvex::KVX::Rect;
using korvex::KVX::Size;
using korvex::KVX::Window;

namespace {

constexpr float kPi = 3.14159265358979f;

// A window whose paint fills a plain background, selects the context's own pen and
// brush (so the colour setters take effect) and runs the test's drawing. Made with new:
// its native window owns it, and close() deletes it.
class Sketch : public Window {
public:
    Sketch(int width, int height, COLORREF background)
        : Window(Point{0, 0}, Size{float(width), float(height)}, 0, 0, L"Sketch", L"sketch"),
          _width(width),
          _height(height),
          _background(background)
    {
        const float colour[4] = {GetRValue(background) / 255.0f + 0.001f, GetGValue(background) / 255.0f + 0.001f,
                                 GetBValue(background) / 255.0f + 0.001f, 255};
        setBackground(colour);
    }
    void paint(DrawContext& context) override
    {
        Window::paint(context);
        SelectObject(context.getHDC(), GetStockObject(DC_PEN));
        SelectObject(context.getHDC(), GetStockObject(DC_BRUSH));
        if (draw)
            draw(context);
    }

    // Shows the window, runs the drawing once and returns the pixels that differ from
    // the background.
    std::set<std::pair<int, int>> run()
    {
        show(true);
        EXPECT_TRUE(kxRunUntilIdle(2000));
        std::set<std::pair<int, int>> marked;
        for (int y = 0; y < _height; ++y)
            for (int x = 0; x < _width; ++x)
                if (pixel(x, y) != _background)
                    marked.insert({x, y});
        return marked;
    }
    COLORREF pixel(int x, int y) const { return kxGetWindowPixel(getHWND(), x, y); }
    void save(const std::string& name) const
    {
        EXPECT_TRUE(kxWriteWindowPng(getHWND(), testFilePath(name).c_str()));
    }
    void close() { DestroyWindow(getHWND()); }

    std::function<void(DrawContext&)> draw;

private:
    int _width;
    int _height;
    COLORREF _background;
};

const COLORREF kWhite = RGB(255, 255, 255);

using DrawContextTest = ToolkitTest;

TEST_F(DrawContextTest, ContextStartsWithItsSizeAndBlackOpaqueColour)
{
    DrawContext none;
    EXPECT_EQ(none.getHDC(), nullptr);
    EXPECT_EQ(none.getSize().width, -1);
    EXPECT_EQ(none.getSize().height, -1);
    EXPECT_EQ(none.getColour().red, 0);
    EXPECT_EQ(none.getColour().alpha, 255);
    HDC screen = GetDC(nullptr);
    DrawContext sized(screen, Size{12.5f, 7});
    EXPECT_EQ(sized.getHDC(), screen);
    EXPECT_EQ(sized.getSize().width, 12.5f);
    sized.setColour(0.1f, 0.2f, 0.3f, 40);
    EXPECT_EQ(sized.getColour().blue, 0.3f);
    EXPECT_EQ(sized.getColour().alpha, 40);
    ReleaseDC(nullptr, screen);
}

TEST_F(DrawContextTest, PathModesStrokeFillOrDoNothing)
{
    struct Case {
        int mode;
        COLORREF edge;
        COLORREF inside;
    };
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF blue = RGB(0, 0, 255);
    const Case cases[] = {{0, red, kWhite}, {1, blue, blue}, {2, kWhite, kWhite}, {-1, kWhite, kWhite}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Sketch& sketch = *new Sketch(60, 60, kWhite);
        sketch.draw = [&](DrawContext& context) {
            context.setPenColour(1, 0, 0);
            context.setBrushColour(0, 0, 1);
            context.beginPath();
            context.moveTo(Point{10, 10});
            context.lineTo(Point{40, 10});
            context.lineTo(Point{40, 40});
            context.lineTo(Point{10, 40});
            context.lineTo(Point{10, 10});
            context.endPath();
            context.drawPath(c.mode);
        };
        const auto marked = sketch.run();
        EXPECT_EQ(sketch.pixel(25, 10), c.edge);
        EXPECT_EQ(sketch.pixel(25, 25), c.inside);
        if (c.edge == kWhite) {
            EXPECT_TRUE(marked.empty()) << marked.size() << " pixels drawn";
        }
        sketch.close();
    }
}

TEST_F(DrawContextTest, FrameRectRunsThroughItsFourCornersAndBack)
{
    // The Part's rectangle, and one whose corners are truncated to the same pixels.
    const Rect cases[] = {{10, 10, 5, 5}, {10.9f, 10.5f, 5.0f, 5.2f}};
    std::set<std::pair<int, int>> outline;
    for (int i = 10; i <= 15; ++i) {
        outline.insert({i, 10});
        outline.insert({i, 15});
        outline.insert({10, i});
        outline.insert({15, i});
    }
    for (const Rect& rect : cases) {
        Sketch& sketch = *new Sketch(30, 30, kWhite);
        sketch.draw = [&](DrawContext& context) { context.frameRect(rect); };
        EXPECT_EQ(sketch.run(), outline);
        EXPECT_EQ(sketch.pixel(15, 15), RGB(0, 0, 0));
        sketch.close();
    }
}

TEST_F(DrawContextTest, AngleArcTurnsCounterClockwiseInRadiansWithATruncatedRadius)
{
    struct Case {
        const char* what;
        float start;
        float sweep;
        // Where every drawn pixel lies (dx, dy from the centre, y down).
        std::function<bool(int, int)> inside;
        Point ends[3];
    };
    const Case cases[] = {
        {"upper half", 0, kPi, [](int, int dy) { return dy <= 0; }, {{20, 0}, {0, -20}, {-20, 0}}},
        {"lower half", 0, -kPi, [](int, int dy) { return dy >= 0; }, {{20, 0}, {0, 20}, {-20, 0}}},
        {"left half", kPi / 2, kPi, [](int dx, int) { return dx <= 0; }, {{0, -20}, {-20, 0}, {0, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sketch& sketch = *new Sketch(100, 100, kWhite);
        sketch.draw = [&](DrawContext& context) {
            // AngleArc first draws a line from the current position to the arc's start.
            context.moveTo(Point{50 + 20 * std::cos(c.start), 50 - 20 * std::sin(c.start)});
            context.drawAngleArc(Point{50.7f, 50.9f}, 20.9f, c.start, c.sweep);
        };
        const auto marked = sketch.run();
        ASSERT_FALSE(marked.empty());
        for (const auto& [x, y] : marked) {
            const int dx = x - 50;
            const int dy = y - 50;
            EXPECT_TRUE(c.inside(dx, dy) || std::abs(dx) <= 1 || std::abs(dy) <= 1) << x << "," << y;
            const double distance = std::sqrt(double(dx * dx + dy * dy));
            EXPECT_LE(distance, 20.8) << x << "," << y;  // radius 20, not 21
            EXPECT_GE(distance, 19.2) << x << "," << y;
        }
        for (const Point& end : c.ends) {
            bool near = false;
            for (int ox = -1; ox <= 1; ++ox)
                for (int oy = -1; oy <= 1; ++oy)
                    near = near || marked.count({50 + int(end.x) + ox, 50 + int(end.y) + oy}) > 0;
            EXPECT_TRUE(near) << end.x << "," << end.y;
        }
        if (c.sweep == kPi && c.start == 0)
            sketch.save("angle-arc.png");
        sketch.close();
    }
}

// A PNG fixture: the left half opaque red, the right half opaque green.
std::wstring writeTwoColourPng(const std::string& name, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, width / 2, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_rectangle(cr, width / 2, 0, width - width / 2, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    const std::string path = testFilePath(name);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return std::wstring(path.begin(), path.end());
}

TEST_F(DrawContextTest, DrawImageBlendsWithTheOpacityAsConstantAlpha)
{
    Image image(writeTwoColourPng("two-colours.png", 20, 20));
    ASSERT_TRUE(image.isLoaded());
    struct Case {
        float opacity;
        int alpha;
    };
    // Over white, a channel the picture lacks keeps 255 - constant alpha: the picture is
    // opaque, so its per-pixel alpha scaled by the constant is the constant itself.
    const Case cases[] = {{0.5f, 127}, {1.0f, 255}, {0.999f, 254}, {0.25f, 63}, {0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("opacity " + std::to_string(c.opacity));
        Sketch& sketch = *new Sketch(60, 40, kWhite);
        sketch.draw = [&](DrawContext& context) {
            context.drawImage(Point{10, 10}, Size{20, 20}, &image, Point{0, 0}, c.opacity);
            // From the source point on: only the green half, 10 wide.
            context.drawImage(Point{35.9f, 10}, Size{10, 20}, &image, Point{10, 0}, c.opacity);
        };
        sketch.run();
        const int kept = 255 - c.alpha;
        for (POINT p : {POINT{12, 15}, POINT{19, 29}}) {
            EXPECT_EQ(GetGValue(sketch.pixel(p.x, p.y)), kept) << p.x << "," << p.y;
            EXPECT_EQ(GetBValue(sketch.pixel(p.x, p.y)), kept) << p.x << "," << p.y;
            EXPECT_GE(GetRValue(sketch.pixel(p.x, p.y)), 254) << p.x << "," << p.y;
        }
        for (POINT p : {POINT{25, 15}, POINT{35, 15}, POINT{44, 15}}) {
            EXPECT_EQ(GetRValue(sketch.pixel(p.x, p.y)), kept) << p.x << "," << p.y;
            EXPECT_EQ(GetBValue(sketch.pixel(p.x, p.y)), kept) << p.x << "," << p.y;
        }
        for (POINT p : {POINT{5, 5}, POINT{32, 15}, POINT{45, 15}, POINT{20, 30}})
            EXPECT_EQ(sketch.pixel(p.x, p.y), kWhite) << p.x << "," << p.y;
        if (c.opacity == 0.5f)
            sketch.save("draw-image-half.png");
        sketch.close();
    }
}

TEST_F(DrawContextTest, DrawImageOfNoImageDrawsNothing)
{
    Sketch& sketch = *new Sketch(30, 30, kWhite);
    sketch.draw = [](DrawContext& context) {
        context.drawImage(Point{0, 0}, Size{30, 30}, nullptr, Point{0, 0}, 1.0f);
    };
    EXPECT_TRUE(sketch.run().empty());
    sketch.close();
}

TEST_F(DrawContextTest, TextInTheCurrentColourOnATransparentBackground)
{
    Font* font = FontManager::getInstance()->getFont(L"label", 16, L"DejaVu Sans", korvex::KVX::kFontBold);
    Sketch& sketch = *new Sketch(120, 60, RGB(0, 0, 255));
    Size measured{};
    Size returned{};
    SIZE expected{};
    HGDIOBJ selectedAfter = nullptr;
    sketch.draw = [&](DrawContext& context) {
        context.setColour(1, 0, 0, 255);
        context.drawText(Point{20.8f, 20.6f}, *font, L"Hg&x");
        selectedAfter = GetCurrentObject(context.getHDC(), OBJ_FONT);
        returned = context.getTextSize(*font, L"Hgx", measured);
        SelectObject(context.getHDC(), font->getHFONT());
        GetTextExtentPoint32W(context.getHDC(), L"Hgx", 3, &expected);
    };
    const auto marked = sketch.run();
    sketch.save("text.png");
    EXPECT_EQ(selectedAfter, font->getHFONT());
    EXPECT_EQ(measured.width, float(expected.cx));
    EXPECT_EQ(measured.height, float(expected.cy));
    EXPECT_EQ(returned.width, measured.width);
    EXPECT_GT(measured.width, 10);
    ASSERT_FALSE(marked.empty());
    bool red = false;
    for (const auto& [x, y] : marked) {
        // From the truncated corner on, within the measured extent (the prefix "&" is
        // not drawn, and underlines the x inside the text's cell).
        EXPECT_GE(x, 20);
        EXPECT_GE(y, 20);
        EXPECT_LT(x, 20 + int(measured.width) + 1);
        EXPECT_LT(y, 20 + int(measured.height) + 1);
        const COLORREF p = sketch.pixel(x, y);
        // Red text blended over blue: no background colour ever painted behind it.
        EXPECT_EQ(GetGValue(p), 0) << x << "," << y;
        red = red || (GetRValue(p) > 200 && GetBValue(p) < 60);
    }
    EXPECT_TRUE(red);
    sketch.close();
    FontManager::getInstance()->releaseFont(font);
}

TEST_F(DrawContextTest, EveryShapeMatchesTheStoredPicture)
{
    // A second context over a memory picture, for the copy.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 20);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    RECT all{0, 0, 20, 20};
    HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
    FillRect(memory, &all, teal);
    DeleteObject(teal);
    DrawContext source(memory, Size{20, 20});

    Sketch& sketch = *new Sketch(160, 100, kWhite);
    sketch.draw = [&](DrawContext& context) {
        context.setPenColour(1.0f, 0.5f, 0.0f);
        context.setBrushColour(0.2f, 0.4f, 1.0f);
        context.drawLine(Point{5, 5}, Point{60.9f, 5});
        context.drawRect(Rect{5, 12, 30, 20});
        context.drawEllipse(Rect{40, 12, 30, 20});
        context.setPenColour(0, 0, 0);
        context.drawArc(Rect{75, 12, 30, 20});
        context.drawPolyline({Point{5, 40}, Point{25.5f, 60}, Point{45, 40}, Point{65, 60.9f}});
        context.copyFrom(Point{110, 12}, Size{15, 15}, source, Point{5, 5});
        context.setPenColour(0, 0.6f, 0);
        context.frameRect(Rect{110, 40, 40, 30});
        context.moveTo(Point{80, 80});
        context.lineTo(Point{150, 95});
    };
    sketch.run();
    EXPECT_EQ(sketch.pixel(30, 5), RGB(255, 127, 0));   // pen colour truncated
    EXPECT_EQ(sketch.pixel(20, 20), RGB(51, 102, 255));  // brush colour
    EXPECT_EQ(sketch.pixel(117, 19), RGB(0, 128, 128));  // copied
    EXPECT_EQ(sketch.pixel(126, 19), kWhite);            // the copy is 15 wide

    // Shapes are drawn without antialiasing: a small tolerance covers rounding only.
    std::string why;
    const bool matches = matchesReferencePicture(sketch.getHWND(), "tests/gui/core/reference", "shapes.png", 2, why);
    sketch.close();
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(matches) << why;
}

}  // namespace
