// The "msctls_progress32" class.
#include <windows.h>

#include <algorithm>

#include "controls/Control.h"
#include "controls/ControlLook.h"

namespace korvex::controls {

namespace {

class ProgressBar : public Control {
public:
    using Control::Control;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT setRange(int low, int high);
    LRESULT setPos(int pos);
    void paint(HDC dc) override;

    int _low = 0;
    int _high = 100;
    int _pos = 0;
    int _step = 10;
    COLORREF _bar = CLR_DEFAULT;
    COLORREF _back = CLR_DEFAULT;
};

LRESULT ProgressBar::setRange(int low, int high)
{
    const LRESULT old = MAKELRESULT(static_cast<WORD>(_low), static_cast<WORD>(_high));
    _low = low;
    _high = high;
    _pos = std::clamp(_pos, std::min(_low, _high), std::max(_low, _high));
    invalidate();
    return old;
}

LRESULT ProgressBar::setPos(int pos)
{
    const int old = _pos;
    _pos = std::clamp(pos, std::min(_low, _high), std::max(_low, _high));
    if (_pos != old) {
        invalidate();
    }
    return old;
}

LRESULT ProgressBar::handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT common = 0;
    if (handleCommon(msg, wParam, lParam, common) || handlePaint(msg, wParam, common)) {
        return common;
    }
    switch (msg) {
    case WM_SIZE:
        invalidate();
        return 0;
    case PBM_SETRANGE:
        return setRange(LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
        return setRange(static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE: {
        auto* r = reinterpret_cast<PBRANGE*>(lParam);
        if (r != nullptr) {
            r->iLow = _low;
            r->iHigh = _high;
        }
        return wParam ? _low : _high;
    }
    case PBM_SETPOS:
        return setPos(static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return setPos(_pos + static_cast<int>(wParam));
    case PBM_SETSTEP: {
        const int old = _step;
        _step = static_cast<int>(wParam);
        return old;
    }
    case PBM_GETSTEP:
        return _step;
    case PBM_STEPIT: {
        const int old = _pos;
        int next = _pos + _step;
        if (_high > _low && next > _high) {
            // Past the end the bar starts over from the beginning.
            next = _low + (next - _low) % (_high - _low);
        }
        setPos(next);
        return old;
    }
    case PBM_GETPOS:
        return _pos;
    case PBM_SETBARCOLOR: {
        const COLORREF old = _bar;
        _bar = static_cast<COLORREF>(lParam);
        invalidate();
        return static_cast<LRESULT>(old);
    }
    case PBM_SETBKCOLOR: {
        const COLORREF old = _back;
        _back = static_cast<COLORREF>(lParam);
        invalidate();
        return static_cast<LRESULT>(old);
    }
    default:
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    }
}

void ProgressBar::paint(HDC dc)
{
    const RECT c = client();
    RECT inner = look::sunkenField(dc, c);
    if (_back == CLR_DEFAULT) {
        look::fillSys(dc, inner, COLOR_BTNFACE);
    } else {
        look::fillColor(dc, inner, _back);
    }
    InflateRect(&inner, -1, -1);
    const bool vertical = (style() & PBS_VERTICAL) != 0;
    const int span = _high - _low;
    if (span <= 0 || _pos <= _low) {
        return;
    }
    const int length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
    const int filled = static_cast<int>(static_cast<long long>(length) * (_pos - _low) / span);
    const COLORREF color = _bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : _bar;
    if (style() & PBS_SMOOTH) {
        RECT f = inner;
        if (vertical) {
            f.top = inner.bottom - filled;
        } else {
            f.right = inner.left + filled;
        }
        look::fillColor(dc, f, color);
        return;
    }
    // Blocks of two thirds of the bar's thickness with a gap of two pixels.
    const int thickness = vertical ? inner.right - inner.left : inner.bottom - inner.top;
    const int block = std::max(2, thickness * 2 / 3);
    for (int at = 0; at < filled; at += block + 2) {
        const int end = std::min(filled, at + block);
        RECT f = inner;
        if (vertical) {
            f.bottom = inner.bottom - at;
            f.top = inner.bottom - end;
        } else {
            f.left = inner.left + at;
            f.right = inner.left + end;
        }
        look::fillColor(dc, f, color);
    }
}

const bool registered = (registerControlClass(PROGRESS_CLASSW, controlProc<ProgressBar>, 0, IDC_ARROW), true);

}  // namespace

}  // namespace korvex::controls
