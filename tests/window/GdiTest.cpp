// The drawing layer: pixel conventions of fills, outlines and lines, raster
// operations with monochrome conversions, AlphaBlend and TransparentBlt, DIB section
// layouts and bitmap bits, fonts and text, clipping and origins, paths and arcs, and
// stale or foreign handles.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A 32-bit DIB section selected into a memory context.
class Canvas {
public:
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255), bool bottomUp = false) : _w(w), _h(h)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = bottomUp ? h : -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        _bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        _bits = static_cast<uint32_t*>(bits);
        _dc = CreateCompatibleDC(nullptr);
        _old = SelectObject(_dc, _bmp);
        for (int i = 0; i < w * h; ++i) {
            _bits[i] = 0xFF000000u | ((fill & 0xFF) << 16) | (fill & 0xFF00) | ((fill >> 16) & 0xFF);
        }
    }
    ~Canvas()
    {
        SelectObject(_dc, _old);
        DeleteDC(_dc);
        DeleteObject(_bmp);
    }
    HDC dc() const { return _dc; }
    HBITMAP bitmap() const { return _bmp; }
    uint32_t* bits() const { return _bits; }
    COLORREF at(int x, int y) const { return GetPixel(_dc, x, y); }
    // Raw pixel of the memory row (for layout checks).
    uint32_t raw(int memoryRow, int x) const { return _bits[memoryRow * _w + x]; }

private:
    int _w;
    int _h;
    HBITMAP _bmp = nullptr;
    uint32_t* _bits = nullptr;
    HDC _dc = nullptr;
    HGDIOBJ _old = nullptr;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

int countColor(const Canvas& c, int w, int h, COLORREF color)
{
    int n = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            n += c.at(x, y) == color;
        }
    }
    return n;
}

}  // namespace

TEST(GdiShapes, FillsAndOutlinesLeaveOutTheRightAndBottomEdge)
{
    Canvas c(30, 30);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{2, 2, 12, 12};
    FillRect(c.dc(), &r, red);
    EXPECT_EQ(c.at(2, 2), kRed);
    EXPECT_EQ(c.at(11, 11), kRed);
    EXPECT_EQ(c.at(12, 11), kWhite);
    EXPECT_EQ(c.at(11, 12), kWhite);
    EXPECT_EQ(countColor(c, 30, 30, kRed), 100);

    // Rectangle: pen on the outermost pixels, brush inside.
    Canvas d(30, 30);
    HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
    SelectObject(d.dc(), blue);
    SelectObject(d.dc(), red);
    Rectangle(d.dc(), 0, 0, 10, 10);
    EXPECT_EQ(d.at(0, 0), kBlue);
    EXPECT_EQ(d.at(9, 9), kBlue);
    EXPECT_EQ(d.at(9, 0), kBlue);
    EXPECT_EQ(d.at(5, 5), kRed);
    EXPECT_EQ(d.at(10, 5), kWhite);
    // Without a pen the fill is one pixel smaller each way, as in Win32.
    SelectObject(d.dc(), GetStockObject(NULL_PEN));
    Rectangle(d.dc(), 15, 15, 25, 25);
    EXPECT_EQ(d.at(15, 15), kRed);
    EXPECT_EQ(d.at(23, 23), kRed);
    EXPECT_EQ(d.at(24, 24), kWhite);

    // Ellipse: filled centre, untouched corner of the box.
    Canvas e(30, 30);
    SelectObject(e.dc(), red);
    SelectObject(e.dc(), GetStockObject(NULL_PEN));
    Ellipse(e.dc(), 0, 0, 20, 20);
    EXPECT_EQ(e.at(10, 10), kRed);
    EXPECT_EQ(e.at(0, 0), kWhite);
    EXPECT_EQ(e.at(19, 19), kWhite);
    SelectObject(d.dc(), GetStockObject(BLACK_PEN));
    SelectObject(d.dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(e.dc(), GetStockObject(BLACK_PEN));
    SelectObject(e.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
    DeleteObject(red);
}

TEST(GdiShapes, LinesLeaveOutTheirEndPoint)
{
    Canvas c(40, 40);
    MoveToEx(c.dc(), 0, 5, nullptr);
    LineTo(c.dc(), 10, 5);
    EXPECT_EQ(c.at(0, 5), RGB(0, 0, 0));
    EXPECT_EQ(c.at(9, 5), RGB(0, 0, 0));
    EXPECT_EQ(c.at(10, 5), kWhite);
    POINT cur;
    GetCurrentPositionEx(c.dc(), &cur);
    EXPECT_EQ(cur.x, 10);
    MoveToEx(c.dc(), 20, 20, nullptr);
    LineTo(c.dc(), 25, 25);
    EXPECT_EQ(c.at(20, 20), RGB(0, 0, 0));
    EXPECT_EQ(c.at(24, 24), RGB(0, 0, 0));
    EXPECT_EQ(c.at(25, 25), kWhite);
    // A closed frame through (10, 10), (15, 10), (15, 15), (10, 15) draws every corner.
    Canvas f(20, 20);
    const POINT frame[] = {{10, 10}, {15, 10}, {15, 15}, {10, 15}, {10, 10}};
    Polyline(f.dc(), frame, 5);
    for (POINT p : {POINT{10, 10}, POINT{15, 10}, POINT{15, 15}, POINT{10, 15}, POINT{12, 10}, POINT{15, 13}}) {
        EXPECT_EQ(f.at(p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
    }
    EXPECT_EQ(countColor(f, 20, 20, RGB(0, 0, 0)), 20);
}

TEST(GdiShapes, DcPenAndBrushFollowTheContextColours)
{
    Canvas c(20, 20);
    SelectObject(c.dc(), GetStockObject(DC_PEN));
    SelectObject(c.dc(), GetStockObject(DC_BRUSH));
    SetDCPenColor(c.dc(), RGB(1, 2, 3));
    EXPECT_EQ(SetDCBrushColor(c.dc(), RGB(4, 5, 6)), RGB(255, 255, 255));
    Rectangle(c.dc(), 0, 0, 10, 10);
    EXPECT_EQ(c.at(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(c.at(5, 5), RGB(4, 5, 6));
    EXPECT_EQ(GetDCBrushColor(c.dc()), RGB(4, 5, 6));
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
}

TEST(GdiShapes, AngleArcDrawsCounterClockwiseFromThePositiveXAxis)
{
    Canvas c(50, 50);
    MoveToEx(c.dc(), 45, 25, nullptr);
    AngleArc(c.dc(), 25, 25, 20, 0.0f, 180.0f);
    int above = 0;
    int below = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            if (c.at(x, y) == RGB(0, 0, 0)) {
                (y < 24 ? above : y > 27 ? below : above) += y < 24 || y > 27 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(above, 40) << "the upper half of the circle";
    EXPECT_EQ(below, 0);
    POINT cur;
    GetCurrentPositionEx(c.dc(), &cur);
    EXPECT_EQ(cur.x, 5);
    EXPECT_EQ(cur.y, 25);
}

TEST(GdiShapes, PathsFillAndStroke)
{
    Canvas c(40, 40);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(c.dc(), red);
    BeginPath(c.dc());
    MoveToEx(c.dc(), 5, 5, nullptr);
    LineTo(c.dc(), 30, 5);
    LineTo(c.dc(), 30, 30);
    LineTo(c.dc(), 5, 30);
    CloseFigure(c.dc());
    EndPath(c.dc());
    EXPECT_TRUE(FillPath(c.dc()));
    EXPECT_EQ(c.at(15, 15), kRed);
    EXPECT_EQ(c.at(2, 2), kWhite);
    EXPECT_FALSE(StrokePath(c.dc())) << "the path was used up";
    BeginPath(c.dc());
    Rectangle(c.dc(), 0, 0, 40, 40);
    EndPath(c.dc());
    EXPECT_EQ(c.at(0, 0), kWhite) << "inside a path nothing is drawn yet";
    StrokePath(c.dc());
    EXPECT_EQ(c.at(0, 0), RGB(0, 0, 0));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiRaster, RopsAndMonochromeConversionsMakeATransparentDraw)
{
    // Source: blue picture with a white key colour in the middle.
    Canvas src(10, 10, kBlue);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT key{3, 3, 7, 7};
    FillRect(src.dc(), &key, white);
    // Mask: colour to monochrome, the source's background colour becomes white (1).
    HDC maskDc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(10, 10, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    SetBkColor(src.dc(), kWhite);
    BitBlt(maskDc, 0, 0, 10, 10, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(maskDc, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(maskDc, 0, 0), RGB(0, 0, 0));
    // Destination: red. XOR the source, AND the mask (0 = text colour black,
    // 1 = background colour white), XOR the source again.
    Canvas dst(10, 10, kRed);
    SetTextColor(dst.dc(), RGB(0, 0, 0));
    SetBkColor(dst.dc(), RGB(255, 255, 255));
    BitBlt(dst.dc(), 0, 0, 10, 10, src.dc(), 0, 0, SRCINVERT);
    EXPECT_EQ(dst.at(0, 0), RGB(255, 0, 255)) << "red xor blue";
    BitBlt(dst.dc(), 0, 0, 10, 10, maskDc, 0, 0, SRCAND);
    BitBlt(dst.dc(), 0, 0, 10, 10, src.dc(), 0, 0, SRCINVERT);
    EXPECT_EQ(dst.at(0, 0), kBlue) << "opaque part of the source";
    EXPECT_EQ(dst.at(5, 5), kRed) << "the key colour let the destination through";
    // Monochrome to colour paints 0 in the text colour and 1 in the background colour.
    Canvas colored(10, 10);
    SetTextColor(colored.dc(), RGB(10, 20, 30));
    SetBkColor(colored.dc(), RGB(200, 100, 50));
    BitBlt(colored.dc(), 0, 0, 10, 10, maskDc, 0, 0, SRCCOPY);
    EXPECT_EQ(colored.at(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(colored.at(5, 5), RGB(200, 100, 50));
    // PatBlt with the brush, and DSTINVERT.
    PatBlt(colored.dc(), 0, 0, 2, 2, DSTINVERT);
    EXPECT_EQ(colored.at(0, 0), RGB(245, 235, 225));
    SelectObject(maskDc, oldMask);
    DeleteObject(mask);
    DeleteDC(maskDc);
}

TEST(GdiRaster, SrcCopyKeepsAlphaAndStretchBltScales)
{
    Canvas a(4, 4, kWhite);
    a.bits()[0] = 0x80402010u;   // premultiplied, alpha 0x80
    Canvas b(8, 8, RGB(0, 0, 0));
    BitBlt(b.dc(), 0, 0, 4, 4, a.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(b.bits()[0], 0x80402010u);
    StretchBlt(b.dc(), 0, 0, 8, 8, a.dc(), 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(b.bits()[0], 0x80402010u);
    EXPECT_EQ(b.bits()[1], 0x80402010u);
    EXPECT_EQ(b.bits()[8 + 1], 0x80402010u);
    EXPECT_EQ(b.bits()[2], 0xFFFFFFFFu);
}

TEST(GdiRaster, AlphaBlendIsPremultipliedAndSaturating)
{
    auto channel = [](uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    Canvas dst(4, 1, RGB(100, 150, 200));
    Canvas src(4, 1);
    src.bits()[0] = 0x80800000u;   // red 128, alpha 128 (premultiplied half red)
    src.bits()[1] = 0x00FF0000u;   // alpha 0 with colour: not premultiplied, adds up
    src.bits()[2] = 0xFF00FF00u;   // opaque green
    src.bits()[3] = 0x00000000u;   // fully transparent
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 4, 1, bf));
    const uint32_t p0 = dst.bits()[0];
    EXPECT_EQ(channel(p0, 16), 128 + (100 * 127 + 127) / 255);
    EXPECT_EQ(channel(p0, 8), (150 * 127 + 127) / 255);
    EXPECT_EQ(channel(p0, 0), (200 * 127 + 127) / 255);
    EXPECT_EQ(channel(dst.bits()[1], 16), 255) << "saturates instead of wrapping";
    EXPECT_EQ(dst.bits()[2] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(dst.bits()[3] & 0xFFFFFF, 0x6496C8u) << "transparent source leaves the destination";

    // A constant alpha of 127 (an opacity of one half) on an opaque source.
    Canvas d2(1, 1, RGB(0, 0, 0));
    Canvas s2(1, 1, RGB(200, 100, 50));
    BLENDFUNCTION half{AC_SRC_OVER, 0, 127, AC_SRC_ALPHA};
    AlphaBlend(d2.dc(), 0, 0, 1, 1, s2.dc(), 0, 0, 1, 1, half);
    EXPECT_NEAR(GetRValue(d2.at(0, 0)), 200 * 127 / 255, 1);
    EXPECT_NEAR(GetGValue(d2.at(0, 0)), 100 * 127 / 255, 1);

    // The source rectangle must lie inside the source; sizes must not be negative.
    EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 4, 1, src.dc(), 1, 0, 4, 1, bf));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, -4, 1, src.dc(), 0, 0, 4, 1, bf));
    BLENDFUNCTION wrongOp{1, 0, 255, AC_SRC_ALPHA};
    EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 4, 1, wrongOp));
}

TEST(GdiRaster, TransparentBltSkipsTheKeyColour)
{
    Canvas src(4, 4, RGB(255, 0, 255));
    RECT r{0, 0, 2, 4};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(src.dc(), &r, green);
    Canvas dst(8, 8, kBlue);
    EXPECT_TRUE(TransparentBlt(dst.dc(), 0, 0, 8, 8, src.dc(), 0, 0, 4, 4, RGB(255, 0, 255)));
    EXPECT_EQ(dst.at(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(dst.at(3, 7), RGB(0, 255, 0)) << "stretched twice";
    EXPECT_EQ(dst.at(5, 5), kBlue);
    DeleteObject(green);
}

TEST(GdiRaster, GdiFunctionsAreFoundThroughTheMsimg32Library)
{
    HMODULE msimg = LoadLibraryW(L"msimg32.dll");
    ASSERT_NE(msimg, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(msimg, "AlphaBlend")), reinterpret_cast<void*>(&AlphaBlend));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(msimg, "TransparentBlt")),
              reinterpret_cast<void*>(&TransparentBlt));
    FreeLibrary(msimg);
}

TEST(GdiBitmaps, DibSectionRowsFollowTheHeightSign)
{
    Canvas top(3, 2, kWhite, false);
    Canvas bottom(3, 2, kWhite, true);
    SetPixel(top.dc(), 0, 0, kRed);
    SetPixel(bottom.dc(), 0, 0, kRed);
    EXPECT_EQ(top.raw(0, 0) & 0xFFFFFF, 0xFF0000u) << "top-down: the first memory row is the top";
    EXPECT_EQ(bottom.raw(1, 0) & 0xFFFFFF, 0xFF0000u) << "bottom-up: the last memory row is the top";
    // Drawing goes the right way up in both.
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT row{0, 1, 3, 2};
    FillRect(bottom.dc(), &row, blue);
    EXPECT_EQ(bottom.raw(0, 2) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(bottom.at(2, 1), kBlue);
    DeleteObject(blue);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(bottom.bitmap(), sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
    EXPECT_EQ(ds.dsBm.bmWidth, 3);
    EXPECT_EQ(ds.dsBm.bmHeight, 2);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBm.bmBits, static_cast<void*>(bottom.bits()));
    EXPECT_EQ(ds.dsBmih.biHeight, 2);
    BITMAP bm{};
    EXPECT_EQ(GetObject(top.bitmap(), sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidthBytes, 12);
}

TEST(GdiBitmaps, BottomUpAndTopDownSectionsShowTheSamePicture)
{
    Canvas down(60, 30, kWhite, false);
    Canvas up(60, 30, kWhite, true);
    for (const Canvas* c : {&down, &up}) {
        HDC dc = c->dc();
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 2, 2, L"Ag", 2);
        MoveToEx(dc, 0, 25, nullptr);
        LineTo(dc, 50, 28);
        Ellipse(dc, 40, 2, 58, 20);
    }
    // Shapes are exact; antialiased glyph edges may be hinted a little differently
    // through the flip (a few grey levels).
    int differences = 0;
    int ink = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            const COLORREF a = down.at(x, y);
            const COLORREF b = up.at(x, y);
            differences += std::abs(GetRValue(a) - GetRValue(b)) > 24 || std::abs(GetGValue(a) - GetGValue(b)) > 24 ||
                           std::abs(GetBValue(a) - GetBValue(b)) > 24;
            ink += a != kWhite;
        }
    }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(differences, 0);
    // The top-down section's last memory row (the line) is the bottom-up one's first.
    EXPECT_EQ(std::memcmp(down.bits() + 28 * 60, up.bits() + 1 * 60, 60 * 4), 0);
    SelectObject(down.dc(), GetStockObject(SYSTEM_FONT));
    SelectObject(up.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiBitmaps, BitmapBitsRoundTripAndMonochromeRowsArePadded)
{
    Canvas c(2, 2);
    uint32_t in[4] = {0x01020304u, 0x05060708u, 0x090A0B0Cu, 0xFF000000u};
    EXPECT_EQ(SetBitmapBits(c.bitmap(), sizeof(in), in), static_cast<LONG>(sizeof(in)));
    uint32_t out[4] = {};
    EXPECT_EQ(GetBitmapBits(c.bitmap(), sizeof(out), out), static_cast<LONG>(sizeof(out)));
    EXPECT_EQ(std::memcmp(in, out, sizeof(in)), 0);

    // 10 x 2 monochrome: 2 bytes per row, most significant bit first, 1 is white.
    const unsigned char bits[] = {0x80, 0x40, 0xFF, 0xC0};
    HBITMAP mono = CreateBitmap(10, 2, 1, 1, bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mono);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 9, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 9, 1), RGB(255, 255, 255));
    unsigned char back[4] = {};
    EXPECT_EQ(GetBitmapBits(mono, 4, back), 4);
    EXPECT_EQ(std::memcmp(back, bits, 4), 0);
    // A memory context's first bitmap is monochrome, and so is what it makes.
    HDC fresh = CreateCompatibleDC(nullptr);
    HBITMAP compatible = CreateCompatibleBitmap(fresh, 4, 4);
    BITMAP bm{};
    GetObjectW(compatible, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 4, 4);
    GetObjectW(colour, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    ReleaseDC(nullptr, screen);
    DeleteObject(colour);
    DeleteObject(compatible);
    DeleteDC(fresh);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(mono);
}

namespace {
HFONT font(const wchar_t* face, LONG height, LONG weight = FW_NORMAL, BYTE pitch = VARIABLE_PITCH | FF_SWISS)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitch;
    wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}
}  // namespace

TEST(GdiText, FacesResolveToInstalledFamiliesWithWin32Heights)
{
    Canvas c(10, 10);
    struct Case {
        const wchar_t* face;
        BYTE pitch;
        const wchar_t* family;
    };
    const Case cases[] = {
        {L"Segoe UI", VARIABLE_PITCH | FF_SWISS, L"DejaVu Sans"},
        {L"Courier New", FIXED_PITCH | FF_MODERN, L"DejaVu Sans Mono"},
        {L"Times New Roman", VARIABLE_PITCH | FF_ROMAN, L"DejaVu Serif"},
        {L"DejaVu Sans", VARIABLE_PITCH | FF_SWISS, L"DejaVu Sans"},
    };
    for (const Case& k : cases) {
        HFONT f = font(k.face, -20, FW_NORMAL, k.pitch);
        HGDIOBJ old = SelectObject(c.dc(), f);
        wchar_t name[64];
        GetTextFaceW(c.dc(), 64, name);
        EXPECT_STREQ(name, k.family) << k.face;
        TEXTMETRICW tm;
        GetTextMetricsW(c.dc(), &tm);
        EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 20, 1) << k.face;
        SelectObject(c.dc(), old);
        DeleteObject(f);
    }
    // A positive height is the cell height.
    HFONT cell = font(L"Segoe UI", 20);
    SelectObject(c.dc(), cell);
    TEXTMETRICW tm;
    GetTextMetricsW(c.dc(), &tm);
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    // Monospace: every character as wide as the next.
    HFONT mono = font(L"Courier New", -14, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    SelectObject(c.dc(), mono);
    SIZE i;
    SIZE m;
    GetTextExtentPoint32W(c.dc(), L"iiii", 4, &i);
    GetTextExtentPoint32W(c.dc(), L"MMMM", 4, &m);
    EXPECT_EQ(i.cx, m.cx);
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(cell);
    DeleteObject(mono);
}

TEST(GdiText, ExtentsAndDrawTextLayout)
{
    Canvas c(200, 100);
    SelectObject(c.dc(), GetStockObject(DEFAULT_GUI_FONT));
    SIZE one;
    SIZE two;
    GetTextExtentPoint32W(c.dc(), L"Record", 6, &one);
    GetTextExtentPoint32W(c.dc(), L"Record Record", 13, &two);
    EXPECT_GT(one.cx, 20);
    EXPECT_GT(two.cx, 2 * one.cx);
    TEXTMETRICW tm;
    GetTextMetricsW(c.dc(), &tm);
    EXPECT_EQ(one.cy, tm.tmHeight);

    RECT calc{10, 10, 10, 10};
    EXPECT_EQ(DrawTextExW(c.dc(), const_cast<LPWSTR>(L"Record"), -1, &calc, DT_CALCRECT | DT_SINGLELINE, nullptr),
              tm.tmHeight);
    EXPECT_EQ(calc.right - calc.left, one.cx);
    EXPECT_EQ(calc.bottom - calc.top, tm.tmHeight);
    // A mnemonic prefix is not measured and "&&" is one "&".
    RECT pre{0, 0, 0, 0};
    DrawTextW(c.dc(), L"&Record", -1, &pre, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(pre.right, one.cx);
    // Word breaking makes two lines of a text that does not fit.
    RECT wrap{0, 0, one.cx + 5, 0};
    DrawTextW(c.dc(), L"Record Record", -1, &wrap, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(wrap.bottom, 2 * tm.tmHeight);

    // Drawn text lands where the format says.
    SetBkMode(c.dc(), TRANSPARENT);
    SetTextColor(c.dc(), kRed);
    RECT box{0, 0, 200, 100};
    DrawTextW(c.dc(), L"X", 1, &box, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    int redRight = 0;
    int redLeft = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const COLORREF p = c.at(x, y);
            if (GetRValue(p) > 200 && GetGValue(p) < 120) {
                (x >= 180 && y >= 80 ? redRight : redLeft)++;
            }
        }
    }
    EXPECT_GT(redRight, 5);
    EXPECT_EQ(redLeft, 0);
    // Opaque background fills the text cell.
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), kBlue);
    TextOutW(c.dc(), 0, 0, L"W", 1);
    EXPECT_EQ(c.at(0, 0), kBlue);
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiContext, ClipOriginsAndSavedStates)
{
    Canvas c(40, 40);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 40, 40};
    const int saved = SaveDC(c.dc());
    EXPECT_EQ(IntersectClipRect(c.dc(), 10, 10, 20, 20), SIMPLEREGION);
    SetViewportOrgEx(c.dc(), 5, 0, nullptr);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5) << "the clip box is in logical coordinates";
    FillRect(c.dc(), &all, red);
    EXPECT_EQ(c.raw(10, 10) & 0xFFFFFF, 0xFF0000u) << "the clip stays where it was set (device)";
    EXPECT_EQ(c.raw(10, 9) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(c.at(5, 10), kRed) << "GetPixel is logical: device (10, 10)";
    EXPECT_TRUE(RestoreDC(c.dc(), saved));
    EXPECT_EQ(c.at(10, 10), kRed);
    EXPECT_EQ(c.at(9, 9), kWhite);
    EXPECT_EQ(c.at(20, 20), kWhite);
    ExcludeClipRect(c.dc(), 0, 0, 40, 20);
    FillRect(c.dc(), &all, red);
    EXPECT_EQ(c.raw(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(c.at(0, 0), CLR_INVALID) << "outside the clip region";
    EXPECT_EQ(c.at(0, 30), kRed);
    EXPECT_FALSE(RestoreDC(c.dc(), 5));
    SelectClipRgn(c.dc(), nullptr);
    HRGN rgn = CreateRectRgn(0, 0, 5, 5);
    HRGN other = CreateRectRgn(3, 3, 8, 8);
    EXPECT_EQ(CombineRgn(rgn, rgn, other, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(rgn, 7, 7));
    EXPECT_FALSE(PtInRegion(rgn, 7, 0));
    DeleteObject(rgn);
    DeleteObject(other);
    DeleteObject(red);
}

TEST(GdiHandles, StaleAndForeignHandlesFailAndSelectedObjectsStayUsable)
{
    Canvas c(10, 10);
    HBRUSH brush = CreateSolidBrush(kRed);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SelectObject(c.dc(), brush), nullptr);
    RECT r{0, 0, 5, 5};
    EXPECT_EQ(FillRect(c.dc(), &r, brush), 0);

    // Deleted while selected: the context keeps drawing with it.
    HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ old = SelectObject(c.dc(), pen);
    EXPECT_TRUE(DeleteObject(pen));
    MoveToEx(c.dc(), 0, 0, nullptr);
    LineTo(c.dc(), 5, 0);
    EXPECT_EQ(c.at(2, 0), kBlue);
    EXPECT_EQ(GetObjectType(pen), 0u);
    SelectObject(c.dc(), old);

    // A selected bitmap is not deleted.
    EXPECT_FALSE(DeleteObject(c.bitmap()));
    EXPECT_EQ(GetObjectType(c.bitmap()), static_cast<DWORD>(OBJ_BITMAP));
    // A bitmap cannot be in two contexts at once.
    HDC second = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(second, c.bitmap()), nullptr);
    DeleteDC(second);
    // Stock objects survive deletion.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));

    // A deleted context, a window handle or a made-up value as a context.
    HDC gone = CreateCompatibleDC(nullptr);
    DeleteDC(gone);
    HWND desktop = GetDesktopWindow();
    for (HDC bad : {gone, reinterpret_cast<HDC>(desktop), reinterpret_cast<HDC>(0x777)}) {
        EXPECT_FALSE(BitBlt(bad, 0, 0, 1, 1, c.dc(), 0, 0, SRCCOPY));
        EXPECT_FALSE(BitBlt(c.dc(), 0, 0, 1, 1, bad, 0, 0, SRCCOPY));
        EXPECT_EQ(SelectObject(bad, GetStockObject(BLACK_PEN)), nullptr);
        EXPECT_EQ(GetPixel(bad, 0, 0), CLR_INVALID);
        EXPECT_FALSE(DeleteDC(bad));
        EXPECT_FALSE(TextOutW(bad, 0, 0, L"x", 1));
        EXPECT_EQ(DrawTextW(bad, L"x", 1, &r, 0), 0);
    }
    EXPECT_EQ(GetObjectW(reinterpret_cast<HGDIOBJ>(desktop), 0, nullptr), 0);
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(desktop)));
}
