#include "controls/Control.h"

#include <algorithm>

#include "controls/ControlLook.h"
#include "window/WindowClass.h"

namespace korvex::controls {

LRESULT Control::handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = 0;
    if (handleCommon(msg, wParam, lParam, r)) {
        return r;
    }
    return DefWindowProcW(_hwnd, msg, wParam, lParam);
}

bool Control::handleCommon(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
    case WM_SETFONT:
        _font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) {
            invalidate();
        }
        result = 0;
        return true;
    case WM_GETFONT:
        result = reinterpret_cast<LRESULT>(_font);
        return true;
    default:
        return false;
    }
}

void Control::paint(HDC) {}

bool Control::handlePaint(UINT msg, WPARAM wParam, LRESULT& result)
{
    switch (msg) {
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(_hwnd, &ps);
        if (dc != nullptr) {
            paint(dc);
            EndPaint(_hwnd, &ps);
        }
        result = 0;
        return true;
    }
    case WM_PRINTCLIENT:
        paint(reinterpret_cast<HDC>(wParam));
        result = 0;
        return true;
    default:
        return false;
    }
}

HFONT Control::font() const
{
    return _font != nullptr ? _font : look::defaultFont();
}

RECT Control::client() const
{
    RECT r{0, 0, 0, 0};
    GetClientRect(_hwnd, &r);
    return r;
}

std::wstring Control::text() const
{
    const int n = GetWindowTextLengthW(_hwnd);
    std::wstring s(static_cast<size_t>(std::max(0, n)) + 1, L'\0');
    const int got = GetWindowTextW(_hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(0, got)));
    return s;
}

LRESULT Control::notifyCommand(WORD code)
{
    HWND p = parent();
    if (p == nullptr) {
        return 0;
    }
    return SendMessageW(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id()), code), reinterpret_cast<LPARAM>(_hwnd));
}

LRESULT Control::notify(NMHDR& header, UINT code)
{
    HWND p = parent();
    if (p == nullptr) {
        return 0;
    }
    header.hwndFrom = _hwnd;
    header.idFrom = static_cast<UINT_PTR>(id());
    header.code = code;
    return SendMessageW(p, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

HBRUSH Control::parentBrush(UINT ctlColorMsg, HDC dc)
{
    HWND p = parent();
    HBRUSH b = nullptr;
    if (p != nullptr) {
        b = reinterpret_cast<HBRUSH>(
            SendMessageW(p, ctlColorMsg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(_hwnd)));
    }
    if (b == nullptr) {
        b = reinterpret_cast<HBRUSH>(
            DefWindowProcW(_hwnd, ctlColorMsg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(_hwnd)));
    }
    return b;
}

void registerControlClass(const wchar_t* name, WNDPROC proc, UINT classStyle, LPCWSTR cursor)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = classStyle | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorW(nullptr, cursor);
    wc.lpszClassName = name;
    win::addSystemClass(wc);
}

}  // namespace korvex::controls
