// How long one full paint of a 640 x 480 window takes: a painted background and 50
// controls' worth of fills, frames and text, on the headless presenter (the x11
// presenter paints into the same surfaces and then copies them out).
//
// BM_PaintWindowWithChildControls: 50 child windows, each painting itself
//   (invalidate the window, UpdateWindow: 51 WM_PAINTs, erasing by class brush).
// BM_PaintControlsInOnePass: the same drawing in one WM_PAINT of one window.
#include <benchmark/benchmark.h>

#include <windows.h>

#include "kx/WindowPresenter.h"
#include "kx/WindowTestAPI.h"

namespace {

constexpr int kControls = 50;

void paintControl(HDC dc, const RECT& r, int index)
{
    SetDCBrushColor(dc, RGB(40 + index * 3, 120, 200 - index * 2));
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT t = r;
    DrawTextW(dc, L"Control 42", -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

RECT controlRect(int i)
{
    const int col = i % 5;
    const int row = i / 5;
    const int x = 10 + col * 125;
    const int y = 10 + row * 46;
    return RECT{x, y, x + 115, y + 38};
}

LRESULT CALLBACK controlProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT r;
        GetClientRect(h, &r);
        paintControl(dc, r, GetDlgCtrlID(h));
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

LRESULT CALLBACK onePassProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        for (int i = 0; i < kControls; ++i) {
            paintControl(dc, controlRect(i), i);
        }
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

void registerClass(const wchar_t* name, WNDPROC proc, HBRUSH background)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

HWND makeWindow(WNDPROC proc, const wchar_t* cls)
{
    kxSelectPresenter("headless");
    registerClass(cls, proc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    HWND top = CreateWindowExW(0, cls, L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                               nullptr, nullptr);
    return top;
}

void BM_PaintWindowWithChildControls(benchmark::State& state)
{
    HWND top = makeWindow(DefWindowProcW, L"KxBenchTop");
    registerClass(L"KxBenchControl", controlProc, nullptr);
    for (int i = 0; i < kControls; ++i) {
        const RECT r = controlRect(i);
        CreateWindowExW(0, L"KxBenchControl", L"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(i)), nullptr, nullptr);
    }
    kxRunUntilIdle(5000);
    for (auto _ : state) {
        InvalidateRect(top, nullptr, TRUE);
        UpdateWindow(top);
    }
    DestroyWindow(top);
    kxRunUntilIdle(1000);
}
BENCHMARK(BM_PaintWindowWithChildControls)->Unit(benchmark::kMillisecond);

void BM_PaintControlsInOnePass(benchmark::State& state)
{
    HWND top = makeWindow(onePassProc, L"KxBenchOnePass");
    kxRunUntilIdle(5000);
    for (auto _ : state) {
        InvalidateRect(top, nullptr, TRUE);
        UpdateWindow(top);
    }
    DestroyWindow(top);
    kxRunUntilIdle(1000);
}
BENCHMARK(BM_PaintControlsInOnePass)->Unit(benchmark::kMillisecond);

}  // namespace
