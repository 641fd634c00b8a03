// The demo window painted by the headless presenter: its pixels at chosen points, a
// picture of a child window, and a click on the button-like child.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "PngImage.h"
#include "WindowDemo.h"
#include "kx/WindowPresenter.h"
#include "kx/WindowTestAPI.h"

using namespace korvex::demo;

namespace {

// What AlphaBlend makes of a premultiplied source channel over a destination channel.
int blended(int src, int alpha, int dst)
{
    return std::min(255, src + (dst * (255 - alpha) + 127) / 255);
}

int countNear(const PngImage& png, RECT r, COLORREF c, int tolerance)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF p = png.at(x, y);
            if (std::abs(GetRValue(p) - GetRValue(c)) <= tolerance && std::abs(GetGValue(p) - GetGValue(c)) <= tolerance &&
                std::abs(GetBValue(p) - GetBValue(c)) <= tolerance) {
                ++n;
            }
        }
    }
    return n;
}

class WindowDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        demoObject = std::make_unique<WindowDemo>();
        demo = demoObject.get();
        demo->show();
        ASSERT_TRUE(kxRunUntilIdle(5000));
    }
    void TearDown() override
    {
        // Destroying the window posts the quit request: take it, so that the next
        // test starts with an empty queue.
        demoObject.reset();
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    PngImage picture(HWND hwnd, const char* name)
    {
        const std::string path = testFilePath(name);
        EXPECT_TRUE(kxWriteWindowPng(hwnd, path.c_str()));
        PngImage png;
        EXPECT_TRUE(png.load(path));
        return png;
    }
    std::unique_ptr<WindowDemo> demoObject;
    WindowDemo* demo = nullptr;
};

}  // namespace

TEST_F(WindowDemoTest, TheHeadlessPresenterIsChosenWithoutDisplay)
{
    EXPECT_STREQ(kxGetPresenterName(), "headless");
}

TEST_F(WindowDemoTest, PngHasTheExpectedPixels)
{
    const PngImage png = picture(demo->window(), "demo.png");
    ASSERT_EQ(png.width(), DemoLayout::kWindowWidth);
    ASSERT_EQ(png.height(), DemoLayout::kWindowHeight);

    const int px = DemoLayout::kPanelX;
    const int py = DemoLayout::kPanelY;
    const int cx = px + DemoLayout::kPictureX + DemoLayout::kPictureSize / 2;
    const int cy = py + DemoLayout::kPictureY + DemoLayout::kPictureSize / 2;
    const COLORREF disc = RGB(blended(kPictureAlpha, kPictureAlpha, GetRValue(kPanelBackground)),
                              blended(0, kPictureAlpha, GetGValue(kPanelBackground)),
                              blended(0, kPictureAlpha, GetBValue(kPanelBackground)));
    struct Point {
        const char* what;
        int x, y;
        COLORREF expected;
    };
    const Point points[] = {
        {"window background, top left", 5, 5, kBackground},
        {"window background, right of the panel", 390, 150, kBackground},
        {"window background, below the panel", 200, 290, kBackground},
        {"panel background", px + 10, py + 190, kPanelBackground},
        {"panel frame (DC pen)", px, py + 100, RGB(90, 90, 90)},
        {"panel frame, last column", px + DemoLayout::kPanelWidth - 1, py + 100, RGB(90, 90, 90)},
        {"picture corner (alpha 0)", px + DemoLayout::kPictureX + 1, py + DemoLayout::kPictureY + 1, kPanelBackground},
        {"picture disc (alpha 128)", cx, cy, disc},
        {"button face", px + DemoLayout::kButtonX + 5, py + DemoLayout::kButtonY + 5, kButtonFace},
        {"button face, bottom right", px + DemoLayout::kButtonX + DemoLayout::kButtonWidth - 1,
         py + DemoLayout::kButtonY + DemoLayout::kButtonHeight - 1, kButtonFace},
        {"panel just right of the button", px + DemoLayout::kButtonX + DemoLayout::kButtonWidth,
         py + DemoLayout::kButtonY + 5, kPanelBackground},
    };
    for (const Point& p : points) {
        const COLORREF got = png.at(p.x, p.y);
        EXPECT_NEAR(GetRValue(got), GetRValue(p.expected), 1) << p.what;
        EXPECT_NEAR(GetGValue(got), GetGValue(p.expected), 1) << p.what;
        EXPECT_NEAR(GetBValue(got), GetBValue(p.expected), 1) << p.what;
        EXPECT_EQ(got, kxGetWindowPixel(demo->window(), p.x, p.y)) << p.what;
    }
    // Text: white glyph pixels in the title line, black ones in the panel's label,
    // and the button's white label on its face.
    EXPECT_GT(countNear(png, RECT{20, 16, 220, 40}, kTitleText, 40), 60);
    EXPECT_GT(countNear(png, RECT{px + 100, py + 40, px + 200, py + 56}, RGB(0, 0, 0), 60), 30);
    const RECT button{px + DemoLayout::kButtonX, py + DemoLayout::kButtonY,
                      px + DemoLayout::kButtonX + DemoLayout::kButtonWidth,
                      py + DemoLayout::kButtonY + DemoLayout::kButtonHeight};
    EXPECT_GT(countNear(png, button, RGB(255, 255, 255), 40), 15);
}

TEST_F(WindowDemoTest, ChildWindowPngIsItsPartOfTheWindow)
{
    const PngImage whole = picture(demo->window(), "whole.png");
    const PngImage panel = picture(demo->panel(), "panel.png");
    ASSERT_EQ(panel.width(), DemoLayout::kPanelWidth);
    ASSERT_EQ(panel.height(), DemoLayout::kPanelHeight);
    int differences = 0;
    for (int y = 0; y < panel.height(); ++y) {
        for (int x = 0; x < panel.width(); ++x) {
            differences += panel.at(x, y) != whole.at(DemoLayout::kPanelX + x, DemoLayout::kPanelY + y);
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST_F(WindowDemoTest, ButtonReportsAClickAndShowsItsPressedState)
{
    const int bx = DemoLayout::kPanelX + DemoLayout::kButtonX + 5;
    const int by = DemoLayout::kPanelY + DemoLayout::kButtonY + 5;
    ASSERT_TRUE(kxInjectMouseButton(demo->button(), 60, 20, KX_MOUSE_LEFT, TRUE));
    ASSERT_TRUE(kxRunUntilIdle(5000));
    EXPECT_EQ(kxGetWindowPixel(demo->window(), bx, by), kButtonPressed);
    EXPECT_EQ(demo->clicks(), 0);
    ASSERT_TRUE(kxInjectMouseButton(demo->button(), 60, 20, KX_MOUSE_LEFT, FALSE));
    ASSERT_TRUE(kxRunUntilIdle(5000));
    EXPECT_EQ(kxGetWindowPixel(demo->window(), bx, by), kButtonFace);
    EXPECT_EQ(demo->clicks(), 1);
}

TEST_F(WindowDemoTest, ReleaseOutsideTheButtonIsNoClick)
{
    // The button holds the capture, so it sees the release far outside.
    ASSERT_TRUE(kxInjectMouseButton(demo->button(), 60, 20, KX_MOUSE_LEFT, TRUE));
    ASSERT_TRUE(kxInjectMouseButton(demo->button(), -150, -100, KX_MOUSE_LEFT, FALSE));
    ASSERT_TRUE(kxRunUntilIdle(5000));
    EXPECT_EQ(demo->clicks(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_TRUE(kxInjectClick(demo->button(), 10, 10));
    ASSERT_TRUE(kxRunUntilIdle(5000));
    EXPECT_EQ(demo->clicks(), 1);
}

TEST_F(WindowDemoTest, ClosingTheWindowEndsTheLoop)
{
    PostMessageW(demo->window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(kxRunUntilIdle(5000));   // WM_QUIT ended the run
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_TRUE(demo->closed());
}
