// Invalidation and painting: parent-first WM_PAINT, WM_ERASEBKGND with the class
// brush, update rectangles and clipping, hidden windows, UpdateWindow, window device
// contexts, non-client borders.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "MessageLog.h"
#include "kx/WindowPresenter.h"
#include "kx/WindowTestAPI.h"

namespace {

COLORREF gFill = RGB(255, 0, 0);
RECT gLastPaint{};
BOOL gLastErase = FALSE;
LRESULT gEraseAnswer = 1;

// Paints its whole client area in gFill (clipped to the update region by BeginPaint).
LRESULT CALLBACK fillingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    MessageLog::get().add(h, m, w, l);
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        gLastPaint = ps.rcPaint;
        gLastErase = ps.fErase;
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(gFill);
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    if (m == WM_ERASEBKGND) {
        return gEraseAnswer;   // 1: "erased" (the painter fills everything anyway)
    }
    return DefWindowProcW(h, m, w, l);
}

// Paints its client area in the colour given as its creation parameter.
LRESULT CALLBACK colourProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    MessageLog::get().add(h, m, w, l);
    if (m == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(h, GWLP_USERDATA)));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    if (m == WM_ERASEBKGND) {
        return 1;
    }
    return DefWindowProcW(h, m, w, l);
}

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        painter = testClass(L"KxPaintClass", fillingProc);
        whiteClass = testClass(L"KxWhiteClass", loggingProc, 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        top = CreateWindowExW(0, painter, L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
        kid = CreateWindowExW(0, painter, L"", WS_CHILD | WS_VISIBLE, 20, 20, 60, 40, top, nullptr, nullptr, nullptr);
        gFill = RGB(255, 0, 0);
        gEraseAnswer = 1;
        kxRunUntilIdle(2000);
        MessageLog::get().clear();
    }
    void TearDown() override
    {
        DestroyWindow(top);
        pump();
    }
    static COLORREF at(HWND h, int x, int y) { return kxGetWindowPixel(h, x, y); }
    std::vector<HWND> paintOrder()
    {
        std::vector<HWND> out;
        for (const auto& e : MessageLog::get().only(WM_PAINT)) {
            out.push_back(e.hwnd);
        }
        return out;
    }
    const wchar_t* painter = nullptr;
    const wchar_t* whiteClass = nullptr;
    HWND top = nullptr;
    HWND kid = nullptr;
};

}  // namespace

TEST_F(PaintTest, ParentIsPaintedBeforeTheChildrenItInvalidates)
{
    InvalidateRect(top, nullptr, TRUE);
    kxRunUntilIdle(2000);
    EXPECT_EQ(paintOrder(), (std::vector<HWND>{top, kid}));
    // Both painted red; the child lies over the parent.
    EXPECT_EQ(at(top, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(at(top, 30, 30), RGB(255, 0, 0));

    // A parent that clips its children does not invalidate them.
    SetWindowLongW(top, GWL_STYLE, GetWindowLongW(top, GWL_STYLE) | WS_CLIPCHILDREN);
    MessageLog::get().clear();
    InvalidateRect(top, nullptr, TRUE);
    kxRunUntilIdle(2000);
    EXPECT_EQ(paintOrder(), std::vector<HWND>{top});

    // Invalidating a part away from the child leaves the child alone.
    SetWindowLongW(top, GWL_STYLE, GetWindowLongW(top, GWL_STYLE) & ~WS_CLIPCHILDREN);
    MessageLog::get().clear();
    RECT far{150, 100, 190, 140};
    InvalidateRect(top, &far, TRUE);
    kxRunUntilIdle(2000);
    EXPECT_EQ(paintOrder(), std::vector<HWND>{top});
}

TEST_F(PaintTest, UpdateRegionClipsPaintingAndIsValidatedByBeginPaint)
{
    RECT r1{0, 0, 10, 10};
    RECT r2{100, 50, 120, 70};
    InvalidateRect(top, &r1, FALSE);
    InvalidateRect(top, &r2, FALSE);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(top, &u, FALSE));
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.top, 0);
    EXPECT_EQ(u.right, 120);
    EXPECT_EQ(u.bottom, 70);
    gFill = RGB(0, 0, 255);
    UpdateWindow(top);   // paints now, synchronously
    EXPECT_EQ(paintOrder(), std::vector<HWND>{top});
    EXPECT_EQ(gLastPaint.right, 120);
    EXPECT_EQ(at(top, 5, 5), RGB(0, 0, 255));
    EXPECT_EQ(at(top, 110, 60), RGB(0, 0, 255));
    EXPECT_EQ(at(top, 50, 50), RGB(255, 0, 0)) << "outside the update region nothing changed";
    EXPECT_FALSE(GetUpdateRect(top, &u, FALSE));
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << m.hwnd << " top " << top << " kid " << kid;

    // Validating the parent leaves the children it invalidated.
    InvalidateRect(top, nullptr, FALSE);
    ValidateRect(top, nullptr);
    ASSERT_TRUE(PeekMessageW(&m, top, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, kid);
    ValidateRect(kid, nullptr);
    EXPECT_FALSE(PeekMessageW(&m, top, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(PaintTest, EraseUsesTheClassBrushAndReportsUnerasedBackgrounds)
{
    HWND white = CreateWindowExW(0, whiteClass, L"", WS_CHILD | WS_VISIBLE, 100, 20, 50, 50, top, nullptr, nullptr,
                                 nullptr);
    kxRunUntilIdle(2000);
    EXPECT_EQ(at(white, 10, 10), GetSysColor(COLOR_WINDOW));
    EXPECT_FALSE(MessageLog::get().only(WM_ERASEBKGND).empty());

    MessageLog::get().clear();
    InvalidateRect(kid, nullptr, FALSE);
    kxRunUntilIdle(2000);
    for (const auto& e : MessageLog::get().only(WM_ERASEBKGND)) {
        ADD_FAILURE() << "bErase FALSE: no erase, but " << e.hwnd << " (kid " << kid << ", top " << top << ")";
    }

    gEraseAnswer = 0;
    InvalidateRect(kid, nullptr, TRUE);
    kxRunUntilIdle(2000);
    EXPECT_EQ(MessageLog::get().only(WM_ERASEBKGND).size(), 1u);
    EXPECT_TRUE(gLastErase) << "WM_ERASEBKGND answered 0: fErase tells the painter";
    gEraseAnswer = 1;
    InvalidateRect(kid, nullptr, TRUE);
    kxRunUntilIdle(2000);
    EXPECT_FALSE(gLastErase);
}

TEST_F(PaintTest, HiddenWindowsAreNotPaintedUntilShown)
{
    ShowWindow(kid, SW_HIDE);
    kxRunUntilIdle(2000);
    EXPECT_EQ(at(top, 30, 30), RGB(255, 0, 0)) << "the parent repainted where the child was";
    MessageLog::get().clear();
    InvalidateRect(kid, nullptr, TRUE);
    kxRunUntilIdle(2000);
    EXPECT_TRUE(MessageLog::get().only(WM_PAINT).empty());
    gFill = RGB(0, 255, 0);
    ShowWindow(kid, SW_SHOW);
    kxRunUntilIdle(2000);
    EXPECT_EQ(paintOrder(), std::vector<HWND>{kid});
    EXPECT_EQ(at(top, 30, 30), RGB(0, 255, 0));
    EXPECT_EQ(at(top, 5, 5), RGB(255, 0, 0));
}

TEST_F(PaintTest, MovingAChildRepaintsWhatItUncovers)
{
    gFill = RGB(0, 255, 0);
    MoveWindow(kid, 100, 80, 60, 40, TRUE);
    kxRunUntilIdle(2000);
    EXPECT_EQ(at(top, 30, 30), RGB(0, 255, 0)) << "the old place was painted by the parent";
    EXPECT_EQ(at(top, 110, 90), RGB(0, 255, 0));
    RECT r;
    GetWindowRect(kid, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 80);
    auto sizes = MessageLog::get().only(WM_MOVE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(GET_X_LPARAM(sizes.back().lParam), 100);
    EXPECT_TRUE(MessageLog::get().only(WM_SIZE).empty()) << "the size did not change";
}

TEST_F(PaintTest, WindowContextsAreClippedToTheWindow)
{
    HDC dc = GetDC(kid);
    RECT big{-100, -100, 500, 500};
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &big, b);
    DeleteObject(b);
    EXPECT_EQ(WindowFromDC(dc), kid);
    EXPECT_EQ(ReleaseDC(kid, dc), 1);
    EXPECT_EQ(at(top, 20, 20), RGB(1, 2, 3));
    EXPECT_EQ(at(top, 79, 59), RGB(1, 2, 3));
    EXPECT_EQ(at(top, 80, 60), RGB(255, 0, 0));
    EXPECT_EQ(at(top, 19, 19), RGB(255, 0, 0));

    // A sibling above with WS_CLIPSIBLINGS below it: the lower one's context leaves
    // the upper one alone.
    HWND upper = CreateWindowExW(0, painter, L"", WS_CHILD | WS_VISIBLE, 40, 30, 30, 20, top, nullptr, nullptr, nullptr);
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    kxRunUntilIdle(2000);
    SetWindowLongW(kid, GWL_STYLE, GetWindowLongW(kid, GWL_STYLE) | WS_CLIPSIBLINGS);
    dc = GetDC(kid);
    b = CreateSolidBrush(RGB(4, 5, 6));
    FillRect(dc, &big, b);
    DeleteObject(b);
    ReleaseDC(kid, dc);
    EXPECT_EQ(at(top, 25, 25), RGB(4, 5, 6));
    EXPECT_EQ(at(top, 45, 35), RGB(255, 0, 0)) << "clipped by the sibling above";
    DestroyWindow(upper);
}

TEST_F(PaintTest, OverlappingSiblingsPaintBottomFirstSoTheTopOneShows)
{
    const wchar_t* coloured = testClass(L"KxColourClass", colourProc);
    auto make = [&](int x, int y, COLORREF c) {
        return CreateWindowExW(0, coloured, L"", WS_CHILD | WS_VISIBLE, x, y, 50, 40, top, nullptr, nullptr,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(c)));
    };
    HWND first = make(100, 60, RGB(0, 0, 255));
    HWND second = make(120, 80, RGB(0, 255, 0));
    kxRunUntilIdle(2000);
    EXPECT_EQ(at(top, 130, 90), RGB(0, 0, 255)) << "the first made is on top";
    EXPECT_EQ(at(top, 160, 110), RGB(0, 255, 0));
    const std::vector<HWND> order = paintOrder();
    auto pos = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
    ASSERT_LT(pos(first), static_cast<long>(order.size()));
    EXPECT_LT(pos(second), pos(first)) << "the lower sibling is painted first";

    SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    kxRunUntilIdle(2000);
    EXPECT_EQ(at(top, 130, 90), RGB(0, 255, 0)) << "brought to the top";
    EXPECT_EQ(at(top, 105, 65), RGB(0, 0, 255));
}

TEST_F(PaintTest, BordersAreNonClientAreaPaintedByDefWindowProc)
{
    HWND bordered = CreateWindowExW(WS_EX_CLIENTEDGE, whiteClass, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 100, 20,
                                    50, 40, top, nullptr, nullptr, nullptr);
    kxRunUntilIdle(2000);
    RECT c;
    GetClientRect(bordered, &c);
    EXPECT_EQ(c.right, 50 - 6);
    EXPECT_EQ(c.bottom, 40 - 6);
    POINT origin{0, 0};
    ClientToScreen(bordered, &origin);
    RECT w;
    GetWindowRect(bordered, &w);
    EXPECT_EQ(origin.x - w.left, 3);
    EXPECT_EQ(at(bordered, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(at(bordered, 1, 1), GetSysColor(COLOR_BTNSHADOW)) << "the sunken client edge";
    EXPECT_EQ(at(bordered, 3, 3), GetSysColor(COLOR_WINDOW)) << "the client area";
    RECT adjusted{0, 0, 44, 34};
    AdjustWindowRectEx(&adjusted, WS_CHILD | WS_BORDER, FALSE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(adjusted.right - adjusted.left, 50);
    // A top-level window has no frame of its own here.
    GetClientRect(top, &c);
    GetWindowRect(top, &w);
    EXPECT_EQ(c.right, w.right - w.left);
}
