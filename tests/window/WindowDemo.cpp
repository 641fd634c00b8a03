#include "WindowDemo.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace korvex::demo {

namespace {

const wchar_t kWindowClass[] = L"KxDemoWindow";
const wchar_t kPanelClass[] = L"KxDemoPanel";
const wchar_t kButtonClass[] = L"KxDemoButton";

void registerClass(const wchar_t* name, WNDPROC proc, HBRUSH background)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

// A 64 x 64 top-down DIB section with a disc of premultiplied red, alpha 128.
HBITMAP makePicture()
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = DemoLayout::kPictureSize;
    bi.bmiHeader.biHeight = -DemoLayout::kPictureSize;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* px = static_cast<uint32_t*>(bits);
    const double c = DemoLayout::kPictureSize / 2.0;
    for (int y = 0; y < DemoLayout::kPictureSize; ++y) {
        for (int x = 0; x < DemoLayout::kPictureSize; ++x) {
            const double dx = x + 0.5 - c;
            const double dy = y + 0.5 - c;
            const bool inside = std::sqrt(dx * dx + dy * dy) < 28.0;
            px[y * DemoLayout::kPictureSize + x] = inside ? (uint32_t(kPictureAlpha) << 24) | (uint32_t(kPictureAlpha) << 16) : 0;
        }
    }
    return bmp;
}

WindowDemo* demoOf(HWND hwnd)
{
    return reinterpret_cast<WindowDemo*>(GetWindowLongPtrW(GetAncestor(hwnd, GA_ROOT), GWLP_USERDATA));
}

}  // namespace

WindowDemo::WindowDemo()
{
    registerClass(kWindowClass, windowProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    registerClass(kPanelClass, panelProc, nullptr);
    registerClass(kButtonClass, buttonProc, nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::wcscpy(lf.lfFaceName, L"Segoe UI");
    _titleFont = CreateFontIndirectW(&lf);
    _picture = makePicture();

    _window = CreateWindowExW(0, kWindowClass, L"Window system demo", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                              DemoLayout::kWindowX, DemoLayout::kWindowY, DemoLayout::kWindowWidth,
                              DemoLayout::kWindowHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    _panel = CreateWindowExW(0, kPanelClass, L"Panel", WS_CHILD | WS_VISIBLE, DemoLayout::kPanelX,
                             DemoLayout::kPanelY, DemoLayout::kPanelWidth, DemoLayout::kPanelHeight, _window, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    _button = CreateWindowExW(0, kButtonClass, L"Press", WS_CHILD | WS_VISIBLE, DemoLayout::kButtonX,
                              DemoLayout::kButtonY, DemoLayout::kButtonWidth, DemoLayout::kButtonHeight, _panel,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(DemoLayout::kButtonId)),
                              GetModuleHandleW(nullptr), nullptr);
}

WindowDemo::~WindowDemo()
{
    if (_window != nullptr) {
        DestroyWindow(_window);
    }
    DeleteObject(_picture);
    DeleteObject(_titleFont);
    UnregisterClassW(kButtonClass, GetModuleHandleW(nullptr));
    UnregisterClassW(kPanelClass, GetModuleHandleW(nullptr));
    UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
}

void WindowDemo::show()
{
    ShowWindow(_window, SW_SHOW);
    UpdateWindow(_window);
}

void WindowDemo::paintWindow(HDC hdc)
{
    RECT r;
    GetClientRect(_window, &r);
    HBRUSH b = CreateSolidBrush(kBackground);
    FillRect(hdc, &r, b);
    DeleteObject(b);
    HGDIOBJ old = SelectObject(hdc, _titleFont);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, kTitleText);
    RECT t{20, 16, 380, 48};
    DrawTextExW(hdc, const_cast<LPWSTR>(L"Window system demo"), -1, &t, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, nullptr);
    SelectObject(hdc, old);
}

void WindowDemo::paintPanel(HDC hdc)
{
    RECT r;
    GetClientRect(_panel, &r);
    SetDCBrushColor(hdc, kPanelBackground);
    FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    // A frame with the DC pen.
    SelectObject(hdc, GetStockObject(DC_PEN));
    SelectObject(hdc, GetStockObject(NULL_BRUSH));
    SetDCPenColor(hdc, RGB(90, 90, 90));
    Rectangle(hdc, 0, 0, r.right, r.bottom);
    // The picture, blended by its own alpha.
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, _picture);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(hdc, DemoLayout::kPictureX, DemoLayout::kPictureY, DemoLayout::kPictureSize, DemoLayout::kPictureSize,
               mem, 0, 0, DemoLayout::kPictureSize, DemoLayout::kPictureSize, bf);
    SelectObject(mem, old);
    DeleteDC(mem);
    SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    TextOutW(hdc, 100, 40, L"A child panel", 13);
}

LRESULT CALLBACK WindowDemo::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* demo = reinterpret_cast<WindowDemo*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (demo != nullptr) {
            demo->paintWindow(hdc);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        if (demo != nullptr && LOWORD(wParam) == DemoLayout::kButtonId && HIWORD(wParam) == 0) {
            ++demo->_clicks;
            std::printf("button clicked (%d)\n", demo->_clicks);
            std::fflush(stdout);
        }
        return 0;
    case WM_DESTROY:
        if (demo != nullptr) {
            demo->_window = nullptr;
            demo->_panel = nullptr;
            demo->_button = nullptr;
        }
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK WindowDemo::panelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (WindowDemo* demo = demoOf(hwnd)) {
            demo->paintPanel(hdc);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        // Notifications of the panel's controls go on to the window.
        return SendMessageW(GetParent(hwnd), msg, wParam, lParam);
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK WindowDemo::buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The pressed state lives in the window's user data.
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        const bool pressed = GetWindowLongPtrW(hwnd, GWLP_USERDATA) != 0;
        HBRUSH b = CreateSolidBrush(pressed ? kButtonPressed : kButtonFace);
        FillRect(hdc, &r, b);
        DeleteObject(b);
        SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, RGB(255, 255, 255));
        wchar_t text[64];
        GetWindowTextW(hwnd, text, 64);
        DrawTextW(hdc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetCapture(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        if (GetCapture() != hwnd) {
            return 0;
        }
        ReleaseCapture();
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        RECT r;
        GetClientRect(hwnd, &r);
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (PtInRect(&r, pt)) {
            SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), 0),
                         reinterpret_cast<LPARAM>(hwnd));
        }
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace korvex::demo
