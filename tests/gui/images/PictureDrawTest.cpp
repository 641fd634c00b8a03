// Pictures drawn onto a window (headless) and read back: CBitmap and KVX::Image blend
// their premultiplied pixels over what the window painted, at truncated positions,
// from an offset, at a constant alpha.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "PngFixture.h"
#include "gui/CBitmap.h"
#include "gui/DrawContext.h"
#include "gui/Image.h"
#include "kx/WindowPresenter.h"
#include "kx/WindowTestAPI.h"
#include "runtime/TextConversion.h"

using korvex::BitmapOffset;
using korvex::BitmapRect;
using korvex::CBitmap;
using korvex::KVX::DrawContext;
using korvex::KVX::Image;

namespace {

// The window's background in every channel. It is neither black nor white, so a pixel that came
// out too dark, too light or unblended shows up against it.
const int kGrey = 100;
const int kWidth = kSampleWidth;
const int kHeight = kSampleHeight;

// Straight pixels, rows from the top.
const std::vector<Rgba> kPicture = samplePicture();

// What the next WM_PAINT draws over the grey. The window procedure is a plain function with no
// access to the fixture, so paint() hands the drawing over through this global.
std::function<void(HDC)> gPaint;

LRESULT CALLBACK paintingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH grey = CreateSolidBrush(RGB(kGrey, kGrey, kGrey));
        FillRect(dc, &client, grey);
        DeleteObject(grey);
        if (gPaint)
            gPaint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Returning 1 tells the system that the background is done; WM_PAINT fills the whole client
    // area with grey itself.
    if (message == WM_ERASEBKGND)
        return 1;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// One channel of the stored picture over the grey, at constant alpha (0 to 255).
int blended(const Rgba& p, uint8_t Rgba::*channel, int constantAlpha)
{
    const double alpha = p.alpha == 0 ? 0 : p.alpha;
    // Whole-number division, because the stored premultiplied byte is truncated before any
    // blending. For red 200 at alpha 128 it is 100; over the grey that gives 100 + 100 * (1 -
    // 128/255), rounded to 150. At constant alpha 128 both the stored value and the alpha are
    // scaled by about 0.502, which gives 125.
    const double stored = p.alpha == 0 ? 0 : (p.*channel) * p.alpha / 256;
    const double scale = constantAlpha / 255.0;
    return static_cast<int>(stored * scale + kGrey * (1.0 - alpha * scale / 255.0) + 0.5);
}

class PictureDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = paintingProc;
        wc.lpszClassName = L"KxPictureDrawTest";
        RegisterClassW(&wc);
    }

    void SetUp() override
    {
        path = writeRgbaPicture("draw-picture.png", kWidth, kHeight, kPicture);
        // A popup without a frame, so client coordinates start at the window's own corner and the
        // 64 x 24 pixels are all paintable.
        window = CreateWindowExW(0, L"KxPictureDrawTest", L"", WS_POPUP | WS_VISIBLE, 0, 0, 64, 24, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        // Dropped before the window goes: the painter captured the test body's locals by
        // reference, and those no longer exist here.
        gPaint = nullptr;
        DestroyWindow(window);
    }

    // Draws through a real WM_PAINT: the painter is stored, the whole window is invalidated, and
    // the message loop runs until the paint has happened. The picture written at the end is for
    // looking at; the checks read the window's pixels.
    void paint(std::function<void(HDC)> painter, const char* pictureName)
    {
        gPaint = std::move(painter);
        InvalidateRect(window, nullptr, TRUE);
        ASSERT_TRUE(kxRunUntilIdle(5000));
        kxWriteWindowPng(window, testPath(pictureName).c_str());
    }

    // The picture's pixels from (sourceX, sourceY), w x h of them, at (x, y) of the window.
    void expectPicture(int x, int y, int sourceX, int sourceY, int w, int h, int constantAlpha)
    {
        for (int row = 0; row < h; ++row) {
            for (int column = 0; column < w; ++column) {
                const Rgba& p = kPicture[size_t(sourceY + row) * kWidth + sourceX + column];
                const COLORREF seen = kxGetWindowPixel(window, x + column, y + row);
                SCOPED_TRACE(testing::Message() << "pixel " << column << "," << row);
                // One step of tolerance, since the blending may round differently from the
                // floating-point formula.
                EXPECT_NEAR(GetRValue(seen), blended(p, &Rgba::red, constantAlpha), 1);
                EXPECT_NEAR(GetGValue(seen), blended(p, &Rgba::green, constantAlpha), 1);
                EXPECT_NEAR(GetBValue(seen), blended(p, &Rgba::blue, constantAlpha), 1);
            }
        }
    }

    // Exact, unlike expectPicture: where nothing was drawn, no rounding can excuse a difference.
    void expectGrey(int x, int y, int w, int h)
    {
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
                EXPECT_EQ(kxGetWindowPixel(window, x + column, y + row), RGB(kGrey, kGrey, kGrey))
                    << "at " << x + column << "," << y + row;
    }

    std::string path;
    HWND window = nullptr;
};

TEST_F(PictureDraw, BitmapBlendsItsPictureAtTruncatedPositions)
{
    CBitmap bitmap(path);
    ASSERT_TRUE(bitmap.isLoaded());
    CBitmap empty;
    paint(
        [&](HDC dc) {
            // The rectangle is given as top, left, bottom, right: 2, 3, 6, 8 puts the 5 x 4
            // picture at x 3, y 2.
            bitmap.draw(dc, BitmapRect{2, 3, 6, 8}, BitmapOffset{0, 0});
            // At (20, 2): 4 x 3 from the picture's (1, 1).
            bitmap.draw(dc, BitmapRect{2.9f, 20.7f, 5.9f, 24.7f}, BitmapOffset{1.5f, 1.2f});
            bitmap.drawAlphaBlend(dc, BitmapRect{12, 30, 16, 35}, BitmapOffset{0, 0}, 128);
            empty.draw(dc, BitmapRect{2, 50, 6, 55}, BitmapOffset{0, 0});
        },
        "bitmap-draw.png");
    expectPicture(3, 2, 0, 0, kWidth, kHeight, 255);
    expectPicture(20, 2, 1, 1, 4, 3, 255);
    expectPicture(30, 12, 0, 0, kWidth, kHeight, 128);
    expectGrey(50, 2, 5, 4);
    // Around the first picture nothing was touched.
    expectGrey(2, 2, 1, 4);
    // The row just below the picture, which ends at y 5; the check before it covers the column to
    // its left.
    expectGrey(3, 6, 5, 1);
}

TEST_F(PictureDraw, ImageDrawsThroughTheDrawingContext)
{
    Image image(korvex::toWide(path));
    ASSERT_TRUE(image.isLoaded());
    paint(
        [&](HDC dc) {
            DrawContext context(dc, korvex::KVX::Size{64, 24});
            // Here the rectangle is x, y, width, height, so 3.6 and 2.2 truncate to the pixel (3,
            // 2).
            image.draw(context, korvex::KVX::Rect{3.6f, 2.2f, 5, 4}, korvex::KVX::Point{0, 0});
            image.drawAlphaBlend(context, korvex::KVX::Rect{20, 12, 3, 2}, korvex::KVX::Point{2, 2}, 0, 0.5f);
            context.drawImage(korvex::KVX::Point{40, 2}, korvex::KVX::Size{5, 4}, &image, korvex::KVX::Point{0, 0},
                              1.0f);
        },
        "image-draw.png");
    expectPicture(3, 2, 0, 0, kWidth, kHeight, 255);
    // An opacity of 0.5 is 127.5 of 255, taken as 127; the tolerance in expectPicture also admits
    // 128.
    expectPicture(20, 12, 2, 2, 3, 2, 127);
    expectPicture(40, 2, 0, 0, kWidth, kHeight, 255);
}

}  // namespace
