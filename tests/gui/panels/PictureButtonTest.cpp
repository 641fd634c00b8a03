// Picture buttons: the three pictures (normal, pressed while held, washed out while
// disabled), the border, the centred picture, clicks, and repaints that give the first
// paint's pixels again, which needs the window system to repaint what lies beneath a
// child of a composited window.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PanelHost.h"
#include "gui/Application.h"
#include "gui/NativeButtonBitmap.h"

using korvex::KVX::Application;
using korvex::KVX::NativeButtonBitmap;
using korvex::KVX::Point;
using korvex::KVX::Size;

namespace {

struct Rgb {
    int red, green, blue;
};

// A premultiplied picture pixel blended onto a background, as AlphaBlend does it.
DWORD blendedOver(Rgb premultiplied, int alpha, DWORD background)
{
    // A source byte of 100 at alpha 128 over 240 gives 100 + 240 * 127 / 255 = 100 + 119 = 219.
    // The source isn't multiplied by alpha here since it already was; min() caps sums above 255.
    auto channel = [alpha](int source, int beneath) { return std::min(255, source + beneath * (255 - alpha) / 255); };
    return RGB(channel(premultiplied.red, GetRValue(background)), channel(premultiplied.green, GetGValue(background)),
               channel(premultiplied.blue, GetBValue(background)));
}

// A decoded pixel: each colour byte times alpha / 256, truncated.
Rgb premultiplied(Rgb c, int alpha)
{
    // Dividing by 256 rather than 255 makes even an opaque pixel lose a little: (40, 160, 220) at
    // alpha 255 becomes (39, 159, 219), which is why the tests don't expect the PNG's own colour.
    return Rgb{c.red * alpha / 256, c.green * alpha / 256, c.blue * alpha / 256};
}

// The picture's two looks derived from an opaque pixel: washed out (every byte 0.75 of
// the way to 127) and darkened (colours 25 down, then multiplied by alpha / 256 again).
Rgb washedOut(Rgb c)
{
    const Rgb p = premultiplied(c, 255);
    // (39, 159, 219) becomes (105, 135, 150): for red, 95.25 + 0.25 * 39 = 105.
    auto byte = [](int v) { return static_cast<int>(0.75f * 127 + 0.25f * v); };
    return Rgb{byte(p.red), byte(p.green), byte(p.blue)};
}
// Alpha is washed out like the colours: 95.25 + 63.75 = 159, so a disabled picture lets some of
// the ground show through.
const int kWashedOutAlpha = static_cast<int>(0.75f * 127 + 0.25f * 255);
Rgb darkened(Rgb c)
{
    // (39, 159, 219) goes to (14, 134, 194) and then to (13, 133, 193). There is no clamp at 0, so
    // this holds only for colours whose bytes are at least 25 after the first multiplication.
    const Rgb p = premultiplied(c, 255);
    return premultiplied(Rgb{p.red - 25, p.green - 25, p.blue - 25}, 255);
}
DWORD asColour(Rgb c) { return RGB(c.red, c.green, c.blue); }

const Rgb kOpaque{40, 160, 220};
// Position and size stay 0 in the fills because writePicturePng overrides them with the whole
// picture.
const PngBlock kOpaqueFill{0, 0, 0, 0, 40, 160, 220, 255};
// A half-transparent picture with an opaque block in it.
const PngBlock kHalfFill{0, 0, 0, 0, 200, 40, 40, 128};
// Covers the picture's pixels 6 to 15 both ways, leaving the half-transparent fill visible all
// round it.
const PngBlock kOpaqueBlock{6, 6, 10, 10, 40, 160, 220, 255};

class PictureButtonTest : public ToolkitTest {
protected:
    // Parents the button to the panel's native window and settles, so that its first paint is done
    // when a test reads pixels. Every button gets id 1005, which the listener tests expect in
    // their logs.
    NativeButtonBitmap* makeButton(PanelHost& host, const std::wstring& png, Size size = {30, 30},
                                   bool toggle = false, Point position = {20, 20})
    {
        auto* button = new NativeButtonBitmap(nullptr, host.panelHwnd(), position, size, L"", toggle, L"record", 1005,
                                              png);
        settle();
        return button;
    }
    DWORD face() const { return GetSysColor(COLOR_BTNFACE); }
};

TEST_F(PictureButtonTest, MadeWithoutFontAsABitmapButtonOrToggle)
{
    PanelHost host;
    const std::wstring png = writePicturePng("opaque22", 22, 22, kOpaqueFill);
    NativeButtonBitmap* button = makeButton(host, png);
    NativeButtonBitmap* toggle = makeButton(host, png, Size{30, 30}, true, Point{60, 20});
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(button->getHWND(), GWL_STYLE)), 0x50000080u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(toggle->getHWND(), GWL_STYLE)), 0x50000083u);
    EXPECT_EQ(SendMessageW(button->getHWND(), WM_GETFONT, 0, 0), 0);
    EXPECT_TRUE(button->hasBorder());
    EXPECT_EQ(button->getBorderWidth(), 1);
    EXPECT_TRUE(korvex::KVX::NativeControl::isWrappedControl(button->getHWND()));
}

struct CentringCase {
    Size button;
    float left, top;
    int drawnX, drawnY;
};

// Centring gives (31 - 22) / 2 = 4.5 on the left for the 31 wide button; getImageRect keeps the
// fraction while the drawing starts at pixel 4. The outer probes sit one pixel beyond each edge,
// so a picture drawn a pixel off fails.
TEST_F(PictureButtonTest, PictureIsCentredAndDrawnAtTheTruncatedCorner)
{
    const std::wstring png = writePicturePng("opaque22", 22, 22, kOpaqueFill);
    const CentringCase cases[] = {
        {{30, 30}, 4.0f, 4.0f, 4, 4},
        {{31, 30}, 4.5f, 4.0f, 4, 4},
        {{40, 26}, 9.0f, 2.0f, 9, 2},
    };
    for (const CentringCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button.width << " x " << c.button.height);
        PanelHost host;
        NativeButtonBitmap* button = makeButton(host, png, c.button);
        EXPECT_EQ(button->getImageRect().left, c.left);
        EXPECT_EQ(button->getImageRect().top, c.top);
        EXPECT_EQ(button->getImageRect().right, c.left + 22);
        EXPECT_EQ(button->getImageRect().bottom, c.top + 22);
        HWND hwnd = button->getHWND();
        const DWORD picture = asColour(premultiplied(kOpaque, 255));
        EXPECT_EQ(kxGetWindowPixel(hwnd, c.drawnX, c.drawnY), picture);
        EXPECT_EQ(kxGetWindowPixel(hwnd, c.drawnX + 21, c.drawnY + 21), picture);
        EXPECT_NE(kxGetWindowPixel(hwnd, c.drawnX - 1, c.drawnY), picture);
        EXPECT_NE(kxGetWindowPixel(hwnd, c.drawnX, c.drawnY - 1), picture);
        EXPECT_NE(kxGetWindowPixel(hwnd, c.drawnX + 22, c.drawnY + 21), picture);
        EXPECT_NE(kxGetWindowPixel(hwnd, c.drawnX + 21, c.drawnY + 22), picture);
    }
}

TEST_F(PictureButtonTest, BorderLinesOfWidthOneAndThree)
{
    PanelHost host;
    // Two by two pixels, centred in 40 by 36, keep the picture at columns 19 and 20 and rows 17
    // and 18, clear of every probe below.
    const std::wstring png = writePicturePng("tiny", 2, 2, kOpaqueFill);
    NativeButtonBitmap* thin = makeButton(host, png, Size{40, 36});
    NativeButtonBitmap* thick = makeButton(host, png, Size{40, 36}, false, Point{80, 20});
    const float red[4] = {255, 0, 0, 255};
    EXPECT_TRUE(thick->setBorder(red, true));
    EXPECT_EQ(thick->getBorderWidth(), 3);
    InvalidateRect(thick->getHWND(), nullptr, TRUE);
    settle();
    keepPicture(host.windowHwnd(), "picture-button-borders");

    const DWORD grey = RGB(128, 128, 128);
    const DWORD border = RGB(255, 0, 0);
    // `colour` counts only where onBorder is true; the other probes are compared with face(),
    // which shows that the line stops there.
    struct Probe {
        HWND hwnd;
        int x, y;
        DWORD colour;
        bool onBorder;
    };
    const Probe probes[] = {
        {thin->getHWND(), 0, 18, grey, true},   {thin->getHWND(), 1, 18, grey, false},
        {thin->getHWND(), 39, 18, grey, true},  {thin->getHWND(), 38, 18, grey, false},
        {thin->getHWND(), 20, 0, grey, true},   {thin->getHWND(), 20, 35, grey, true},
        {thin->getHWND(), 20, 34, grey, false},
        // Width 3: centred 1 pixel inside on the left and top, 2 inside on the right and
        // bottom, so the lines cover the three outer pixels all round.
        {thick->getHWND(), 0, 18, border, true},  {thick->getHWND(), 2, 18, border, true},
        {thick->getHWND(), 3, 18, border, false}, {thick->getHWND(), 39, 18, border, true},
        {thick->getHWND(), 37, 18, border, true}, {thick->getHWND(), 36, 18, border, false},
        {thick->getHWND(), 20, 0, border, true},  {thick->getHWND(), 20, 2, border, true},
        {thick->getHWND(), 20, 3, border, false}, {thick->getHWND(), 20, 35, border, true},
        {thick->getHWND(), 20, 33, border, true}, {thick->getHWND(), 20, 32, border, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << (p.hwnd == thin->getHWND() ? "thin" : "thick") << " at " << p.x << ", "
                                        << p.y);
        if (p.onBorder)
            EXPECT_EQ(kxGetWindowPixel(p.hwnd, p.x, p.y), p.colour);
        else
            EXPECT_EQ(kxGetWindowPixel(p.hwnd, p.x, p.y), face());
    }
}

TEST_F(PictureButtonTest, ThreePicturesNormalPressedWhileHeldAndDisabled)
{
    PanelHost host;
    const std::wstring png = writePicturePng("opaque22", 22, 22, kOpaqueFill);
    NativeButtonBitmap* button = makeButton(host, png);
    std::vector<Press> log;
    PressLog listener(log, 1);
    button->addListener(&listener);
    HWND hwnd = button->getHWND();
    const DWORD normal = asColour(premultiplied(kOpaque, 255));
    const DWORD pressed = asColour(darkened(kOpaque));
    // washedOut gives (105, 135, 150) at alpha 159, so each channel adds 96 / 255 of the ground:
    // over a face byte of 240, red would be 105 + 90 = 195.
    const DWORD disabled = blendedOver(washedOut(kOpaque), kWashedOutAlpha, face());

    EXPECT_EQ(kxGetWindowPixel(hwnd, 15, 15), normal);

    // The mouse button goes down and stays down across settle(), so that the held picture gets
    // painted; the log must still be empty, as only the release completes a click.
    kxInjectMouseButton(hwnd, 15, 15, KX_MOUSE_LEFT, TRUE);
    settle();
    keepPicture(host.windowHwnd(), "picture-button-pressed");
    EXPECT_LE(colourDistance(kxGetWindowPixel(hwnd, 15, 15), pressed), 2);
    EXPECT_TRUE(log.empty());
    kxInjectMouseButton(hwnd, 15, 15, KX_MOUSE_LEFT, FALSE);
    settle();
    EXPECT_EQ(kxGetWindowPixel(hwnd, 15, 15), normal);
    EXPECT_EQ(log, (std::vector<Press>{{1, 1005}}));

    button->setEnabled(false);
    settle();
    keepPicture(host.windowHwnd(), "picture-button-disabled");
    EXPECT_LE(colourDistance(kxGetWindowPixel(hwnd, 15, 15), disabled), 3);
    // A click on the disabled button must add nothing to the one logged press and must not change
    // the picture.
    kxInjectClick(hwnd, 15, 15);
    settle();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_LE(colourDistance(kxGetWindowPixel(hwnd, 15, 15), disabled), 3);

    button->setEnabled(true);
    settle();
    EXPECT_EQ(kxGetWindowPixel(hwnd, 15, 15), normal);
}

TEST_F(PictureButtonTest, ToggleThatIsOnShowsTheNormalPicture)
{
    PanelHost host;
    const std::wstring png = writePicturePng("opaque22", 22, 22, kOpaqueFill);
    NativeButtonBitmap* toggle = makeButton(host, png, Size{30, 30}, true);
    kxInjectClick(toggle->getHWND(), 15, 15);
    settle();
    // Checked as well as the pixel, since a click that failed to switch the toggle would leave the
    // normal picture too.
    EXPECT_EQ(SendMessageW(toggle->getHWND(), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(kxGetWindowPixel(toggle->getHWND(), 15, 15), asColour(premultiplied(kOpaque, 255)));
}

// A half-transparent picture is blended over what lies beneath the button: each repaint
// must start from the panel's pixels again, not from the button's previous picture.
TEST_F(PictureButtonTest, RepaintsGiveTheFirstPaintsPixels)
{
    PanelHost host;
    const std::wstring png = writePicturePng("half22", 22, 22, kHalfFill, &kOpaqueBlock);
    // A width of 31 puts the picture at 4.5, so the repaints also cover a fractional corner.
    NativeButtonBitmap* button = makeButton(host, png, Size{31, 30});
    HWND hwnd = button->getHWND();
    // Taken of the whole window, so that a repaint that spoils pixels around the button counts
    // too.
    const Picture first = pictureOf(host.windowHwnd());
    keepPicture(host.windowHwnd(), "picture-button-first");
    // The half-transparent part lies over the panel's colour once.
    const DWORD half = kxGetWindowPixel(hwnd, 5, 5);
    EXPECT_LE(colourDistance(half, blendedOver(premultiplied(Rgb{200, 40, 40}, 128), 128, face())), 3);

    struct Step {
        const char* what;
        void (*run)(NativeButtonBitmap*);
    };
    const Step steps[] = {
        {"press and release",
         [](NativeButtonBitmap* b) {
             kxInjectMouseButton(b->getHWND(), 15, 15, KX_MOUSE_LEFT, TRUE);
             // Has the pressed picture painted before the release; without it the release could
             // come before any paint.
             settle();
             kxInjectMouseButton(b->getHWND(), 15, 15, KX_MOUSE_LEFT, FALSE);
         }},
        {"disable and enable",
         [](NativeButtonBitmap* b) {
             b->setEnabled(false);
             settle();
             b->setEnabled(true);
         }},
        {"three invalidations",
         [](NativeButtonBitmap* b) {
             // Settling within the loop gives each invalidation its own paint; left pending, the
             // three would merge into one. Blending over the old picture would build up with each
             // round.
             for (int i = 0; i < 3; ++i) {
                 InvalidateRect(b->getHWND(), nullptr, TRUE);
                 settle();
             }
         }},
        {"an invalidation painted at once",
         [](NativeButtonBitmap* b) {
             InvalidateRect(b->getHWND(), nullptr, FALSE);
             // UpdateWindow sends WM_PAINT directly, without waiting for the message loop.
             UpdateWindow(b->getHWND());
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run(button);
        settle();
        // Each step is held against the very first paint, so deviations can't add up unnoticed
        // from step to step.
        EXPECT_EQ(pictureOf(host.windowHwnd()).differences(first), 0);
    }
    keepPicture(host.windowHwnd(), "picture-button-after");
}

// Without a composited ancestor a window repaints alone, as before; under one, the
// ancestors repaint beneath it.
TEST_F(PictureButtonTest, OnlyAComposedAncestorRepaintsBeneathAChild)
{
    for (DWORD exStyle : {static_cast<DWORD>(WS_EX_COMPOSITED), static_cast<DWORD>(0)}) {
        SCOPED_TRACE(exStyle);
        const DWORD saved = Application::getDefaultExStyle();
        // The default is static state that outlives this test, so it is changed only while the
        // host is built and put back at once.
        Application::setDefaultExStyle(exStyle);
        PanelHost host;
        Application::setDefaultExStyle(saved);
        HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 20, 20, 30, 30, host.panelHwnd(),
                                     nullptr, nullptr, nullptr);
        // Works off the updates left from creation; otherwise the window could have one pending in
        // both cases.
        settle();
        InvalidateRect(child, nullptr, TRUE);
        RECT update{};
        // Read before settling, as painting would empty the region. With WS_EX_COMPOSITED the
        // child's invalidation must reach the window, with 0 it must not.
        EXPECT_EQ(GetUpdateRect(host.windowHwnd(), &update, FALSE) != FALSE, exStyle != 0);
        if (exStyle != 0) {
            // The child's area in the window: panel at (10, 10), child at (20, 20) in it.
            EXPECT_EQ(update.left, 30);
            EXPECT_EQ(update.top, 30);
            EXPECT_EQ(update.right, 60);
            EXPECT_EQ(update.bottom, 60);
            EXPECT_TRUE(GetUpdateRect(host.panelHwnd(), nullptr, FALSE));
        }
        EXPECT_TRUE(GetUpdateRect(child, nullptr, FALSE));
        settle();
    }
}

TEST_F(PictureButtonTest, PictureThatCannotBeLoadedLeavesAWorkingBorderedButton)
{
    PanelHost host;
    NativeButtonBitmap* button = makeButton(host, L"/nonexistent/picture.png", Size{30, 30});
    std::vector<Press> log;
    PressLog listener(log, 1);
    button->addListener(&listener);
    // The border at the left edge is still drawn, and the middle, where the picture would be,
    // shows the plain face.
    EXPECT_EQ(kxGetWindowPixel(button->getHWND(), 0, 15), RGB(128, 128, 128));
    EXPECT_EQ(kxGetWindowPixel(button->getHWND(), 15, 15), face());
    kxInjectClick(button->getHWND(), 15, 15);
    settle();
    EXPECT_EQ(log, (std::vector<Press>{{1, 1005}}));
}

}  // namespace
