#include "ZunaView.h"

#include <utility>

#include <zuna/ZunaAPI.h>

#include "ControlScale.h"
#include "ViewTable.h"

namespace korvex {
namespace Zuna {

namespace {

const wchar_t kWindowClass[] = L"ZunaViewWindow";

}  // namespace

ZunaView::ZunaView(ViewDescription description)
    : _description(std::move(description)), _painter(_description)
{
    _shown.values.reserve(_description.controls.size());
    for (const ViewControl& control : _description.controls) {
        _shown.values.push_back(control.initial);
    }
    _next = _shown;
}

ZunaView::~ZunaView()
{
    closeWindow();
}

bool ZunaView::registerWindowClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ZunaView::windowProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    // Every pixel is painted by the view: no background brush.
    return RegisterClassW(&wc) != 0;
}

void ZunaView::unregisterWindowClass()
{
    UnregisterClassW(kWindowClass, nullptr);
}

int32_t ZunaView::attach(HWND parent)
{
    if (parent == nullptr || !IsWindow(parent)) {
        return KSE_RESULT_FAILED;
    }
    closeWindow();
    HWND made = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                _description.width, _description.height, parent, nullptr, nullptr,
                                reinterpret_cast<void*>(_handle));
    if (made == nullptr) {
        _window = nullptr;
        return KSE_RESULT_FAILED;
    }
    _window = made;
    return KSE_RESULT_OK;
}

void ZunaView::closeWindow()
{
    HWND window = std::exchange(_window, nullptr);
    _dragControl = -1;
    _pressedButton = -1;
    if (window != nullptr && IsWindow(window)) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

int32_t ZunaView::size(int* height, int* width) const
{
    if (height == nullptr || width == nullptr) {
        return KSE_RESULT_FAILED;
    }
    *height = _description.height;
    *width = _description.width;
    return KSE_RESULT_OK;
}

int32_t ZunaView::idle()
{
    _next.values = _shown.values;
    readState(_next);
    if (_window != nullptr) {
        for (size_t i = 0; i < _description.controls.size(); ++i) {
            if (_next.values[i] != _shown.values[i]) {
                invalidate(_painter.controlBounds(i));
            }
        }
        for (size_t i = 0; i < _description.meters.size(); ++i) {
            const bool breath = _description.meters[i].source == MeterSource::Breath;
            if (breath ? _next.breath != _shown.breath : _next.peakDb != _shown.peakDb) {
                invalidate(_painter.meterBounds(i));
            }
        }
        if (_next.note != _shown.note) {
            for (size_t i = 0; i < _description.notes.size(); ++i) {
                invalidate(_painter.noteBounds(i));
            }
        }
    }
    std::swap(_shown, _next);
    return KSE_RESULT_OK;
}

void ZunaView::refreshAll()
{
    readState(_shown);
    if (_window != nullptr) {
        InvalidateRect(_window, nullptr, FALSE);
    }
}

void ZunaView::invalidate(const RECT& area)
{
    if (_window != nullptr) {
        InvalidateRect(_window, &area, FALSE);
    }
}

int ZunaView::buttonAt(int x, int y) const
{
    for (size_t i = 0; i < _description.buttons.size(); ++i) {
        if (_description.buttons[i].area.contains(x, y)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ZunaView::controlAt(int x, int y) const
{
    for (size_t i = 0; i < _description.controls.size(); ++i) {
        if (_description.controls[i].hitArea.contains(x, y)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ZunaView::setValue(size_t control, double value)
{
    if (value == _shown.values[control]) {
        return;
    }
    _shown.values[control] = writeValue(control, value);
    if (_window != nullptr) {
        invalidate(_painter.controlBounds(control));
    }
}

bool ZunaView::wheel(int x, int y, int delta)
{
    const int control = controlAt(x, y);
    if (control != _wheelControl) {
        _wheelControl = control;
        _wheelRest = 0;
    }
    if (control < 0) {
        return false;
    }
    _wheelRest += delta;
    const int notches = _wheelRest / WHEEL_DELTA;
    _wheelRest -= notches * WHEEL_DELTA;
    if (notches != 0) {
        const ViewControl& c = _description.controls[control];
        setValue(control, ControlScale::wheel(c, _shown.values[control], notches));
    }
    return true;
}

void ZunaView::dragTo(int y)
{
    const ViewControl& c = _description.controls[_dragControl];
    setValue(_dragControl, ControlScale::drag(c, _dragStartPosition, _dragStartY - y));
}

void ZunaView::paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(_window, &ps);
    if (dc != nullptr) {
        _painter.paint(dc, ps.rcPaint, _shown, _pressedButton);
    }
    EndPaint(_window, &ps);
}

LRESULT ZunaView::onMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers every pixel
    case WM_LBUTTONDOWN: {
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        const int control = controlAt(x, y);
        if (control >= 0) {
            _dragControl = control;
            _dragStartY = y;
            _dragStartPosition = ControlScale::position(_description.controls[control], _shown.values[control]);
            SetCapture(_window);
        } else if (const int button = buttonAt(x, y); button >= 0) {
            SetCapture(_window);
            _pressedButton = button;
            invalidate(_painter.buttonBounds(static_cast<size_t>(button)));
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (_dragControl >= 0 && (wParam & MK_LBUTTON) != 0) {
            dragTo(GET_Y_LPARAM(lParam));
        }
        return 0;
    case WM_LBUTTONUP:
        if (_dragControl >= 0) {
            dragTo(GET_Y_LPARAM(lParam));
            _dragControl = -1;
            ReleaseCapture();
        } else if (_pressedButton >= 0) {
            const auto button = static_cast<size_t>(_pressedButton);
            _pressedButton = -1;
            ReleaseCapture();
            invalidate(_painter.buttonBounds(button));
            // Released over the button: pressed. Last, since the view may go meanwhile.
            if (_description.buttons[button].area.contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
                press(button);
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        _dragControl = -1;
        if (_pressedButton >= 0) {
            invalidate(_painter.buttonBounds(static_cast<size_t>(_pressedButton)));
            _pressedButton = -1;
        }
        return 0;
    case WM_MOUSEWHEEL: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &pt);
        if (wheel(pt.x, pt.y, GET_WHEEL_DELTA_WPARAM(wParam))) {
            return 0;
        }
        break;  // not over a control: the parent may scroll
    }
    case WM_NCDESTROY:
        // Destroyed with its parent, or by closeWindow: the view forgets the window.
        _window = nullptr;
        _dragControl = -1;
        _pressedButton = -1;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ZunaView::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const intptr_t handle = reinterpret_cast<intptr_t>(create->lpCreateParams);
        if (ZunaView* view = ViewTable::find(handle)) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, handle);
            view->_window = hwnd;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // The window carries its view's handle, not its address: a window whose view has
    // gone finds nothing.
    ZunaView* view = ViewTable::find(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (view == nullptr || view->_window != hwnd) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return view->onMessage(hwnd, message, wParam, lParam);
}

}  // namespace Zuna
}  // namespace korvex
