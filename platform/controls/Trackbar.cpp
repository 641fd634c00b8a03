// The "msctls_trackbar32" class: a slider with a thumb on a channel.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "controls/Control.h"
#include "controls/ControlLook.h"

namespace korvex::controls {

namespace {

constexpr int kMargin = 8;        // free space at each end of the channel
constexpr int kThumbWidth = 11;   // across the channel direction: length 21
constexpr int kThumbLength = 21;
constexpr UINT_PTR kRepeatTimer = 1;

class Trackbar : public Control {
public:
    using Control::Control;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool vertical() const { return (style() & TBS_VERT) != 0; }
    int along(POINT p) const { return vertical() ? p.y : p.x; }
    // Channel ends along the slider's direction, in client coordinates.
    int channelStart() const { return kMargin; }
    int channelEnd() const;
    int pixelOf(int pos) const;
    int posOfPixel(int pixel) const;
    RECT thumbRect() const;
    RECT channelRect() const;

    void setPos(int pos, bool redraw);
    // New range ends: the page follows the range unless it was set, the position is
    // brought into the range.
    void setRange(int min, int max, bool redraw);
    // Moves by the user: sets the position and, when it changed, tells the parent.
    void userMove(int pos, WORD code);
    void notifyScroll(WORD code, int pos);
    void pageTowards(int pixel);

    // One message each.
    // WM_LBUTTONDOWN: a press on the thumb drags it; elsewhere it pages towards pt and
    // repeats while held.
    void pressAt(POINT pt);
    // WM_MOUSEMOVE: the dragged thumb follows; paging heads for the new point.
    void pointerAt(POINT pt);
    // WM_TIMER: one more page while the button is held.
    void repeatPaging();
    // WM_LBUTTONUP, WM_CAPTURECHANGED: the drag or paging ends (TB_THUMBPOSITION, TB_ENDTRACK).
    void release(bool buttonUp);
    // WM_KEYDOWN: arrows by a line, pages by a page, Home and End to the ends.
    void onKeyDown(WPARAM key);
    // WM_KEYUP: TB_ENDTRACK after a moving key.
    void onKeyUp(WPARAM key);

    void paint(HDC dc) override;

    int _min = 0;
    int _max = 100;
    int _pos = 0;
    int _line = 1;
    int _page = 20;
    bool _pageSet = false;
    int _ticFreq = 1;
    bool _dragging = false;
    int _dragOffset = 0;
    bool _paging = false;
    int _pagingTo = 0;
};

int Trackbar::channelEnd() const
{
    const RECT c = client();
    return std::max(channelStart(), static_cast<int>(vertical() ? c.bottom : c.right) - kMargin);
}

int Trackbar::pixelOf(int pos) const
{
    const int a = channelStart();
    const int b = channelEnd();
    if (_max <= _min) {
        return a;
    }
    return a + static_cast<int>((static_cast<long long>(b - a) * (pos - _min)) / (_max - _min));
}

int Trackbar::posOfPixel(int pixel) const
{
    const int a = channelStart();
    const int b = channelEnd();
    if (b <= a || _max <= _min) {
        return _min;
    }
    const long long span = b - a;
    const long long offset = std::clamp(pixel, a, b) - a;
    return _min + static_cast<int>((offset * (_max - _min) + span / 2) / span);
}

RECT Trackbar::thumbRect() const
{
    const RECT c = client();
    const int p = pixelOf(_pos);
    if (vertical()) {
        const int w = std::min<int>(kThumbLength, c.right - 4);
        const int left = (c.right - w) / 2;
        return RECT{left, p - kThumbWidth / 2, left + w, p - kThumbWidth / 2 + kThumbWidth};
    }
    const int h = std::min<int>(kThumbLength, c.bottom - 4);
    const int top = (c.bottom - h) / 2;
    return RECT{p - kThumbWidth / 2, top, p - kThumbWidth / 2 + kThumbWidth, top + h};
}

RECT Trackbar::channelRect() const
{
    const RECT c = client();
    if (vertical()) {
        const int x = c.right / 2 - 2;
        return RECT{x, channelStart(), x + 4, channelEnd()};
    }
    const int y = c.bottom / 2 - 2;
    return RECT{channelStart(), y, channelEnd(), y + 4};
}

void Trackbar::setPos(int pos, bool redraw)
{
    const int p = std::clamp(pos, _min, std::max(_min, _max));
    if (p != _pos) {
        _pos = p;
        if (redraw) {
            invalidate();
        }
    }
}

void Trackbar::setRange(int min, int max, bool redraw)
{
    _min = min;
    _max = max;
    if (!_pageSet) {
        _page = std::max(1, (_max - _min) / 5);
    }
    setPos(_pos, false);
    if (redraw) {
        invalidate();
    }
}

void Trackbar::notifyScroll(WORD code, int pos)
{
    HWND p = parent();
    if (p != nullptr) {
        SendMessageW(p, vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                     reinterpret_cast<LPARAM>(_hwnd));
    }
}

void Trackbar::userMove(int pos, WORD code)
{
    const int before = _pos;
    setPos(pos, true);
    if (_pos != before) {
        const bool withPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
        notifyScroll(code, withPos ? _pos : 0);
    }
}

void Trackbar::pageTowards(int pixel)
{
    const int here = pixelOf(_pos);
    if (pixel < here - kThumbWidth / 2) {
        userMove(std::max(_pos - _page, posOfPixel(pixel)), TB_PAGEUP);
    } else if (pixel > here + kThumbWidth / 2) {
        userMove(std::min(_pos + _page, posOfPixel(pixel)), TB_PAGEDOWN);
    }
}

void Trackbar::pressAt(POINT pt)
{
    if (GetFocus() != _hwnd) {
        SetFocus(_hwnd);
    }
    const RECT t = thumbRect();
    SetCapture(_hwnd);
    if (PtInRect(&t, pt)) {
        _dragging = true;
        _dragOffset = along(pt) - pixelOf(_pos);
        invalidate();
    } else {
        _paging = true;
        _pagingTo = along(pt);
        pageTowards(_pagingTo);
        SetTimer(_hwnd, kRepeatTimer, 300, nullptr);
    }
}

void Trackbar::pointerAt(POINT pt)
{
    if (_dragging) {
        userMove(posOfPixel(along(pt) - _dragOffset), TB_THUMBTRACK);
    } else if (_paging) {
        _pagingTo = along(pt);
    }
}

void Trackbar::repeatPaging()
{
    if (_paging) {
        pageTowards(_pagingTo);
        SetTimer(_hwnd, kRepeatTimer, 50, nullptr);
    } else {
        KillTimer(_hwnd, kRepeatTimer);
    }
}

void Trackbar::release(bool buttonUp)
{
    const bool wasDragging = _dragging;
    const bool wasPaging = _paging;
    _dragging = false;
    _paging = false;
    if (wasPaging) {
        KillTimer(_hwnd, kRepeatTimer);
    }
    if (buttonUp && GetCapture() == _hwnd) {
        ReleaseCapture();
    }
    if (wasDragging) {
        invalidate();
        notifyScroll(TB_THUMBPOSITION, _pos);
    }
    if (wasDragging || wasPaging) {
        notifyScroll(TB_ENDTRACK, 0);
    }
}

void Trackbar::onKeyDown(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP: userMove(_pos - _line, TB_LINEUP); return;
    case VK_RIGHT:
    case VK_DOWN: userMove(_pos + _line, TB_LINEDOWN); return;
    case VK_PRIOR: userMove(_pos - _page, TB_PAGEUP); return;
    case VK_NEXT: userMove(_pos + _page, TB_PAGEDOWN); return;
    case VK_HOME: userMove(_min, TB_TOP); return;
    case VK_END: userMove(_max, TB_BOTTOM); return;
    default: return;
    }
}

void Trackbar::onKeyUp(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: notifyScroll(TB_ENDTRACK, 0); return;
    default: return;
    }
}

LRESULT Trackbar::handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT common = 0;
    if (handleCommon(msg, wParam, lParam, common) || handlePaint(msg, wParam, common)) {
        return common;
    }
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SIZE:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        invalidate();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        pressAt(pt);
        return 0;
    case WM_MOUSEMOVE:
        pointerAt(pt);
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer) {
            repeatPaging();
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        release(msg == WM_LBUTTONUP);
        return 0;
    case WM_KEYDOWN:
        onKeyDown(wParam);
        return 0;
    case WM_KEYUP:
        onKeyUp(wParam);
        return 0;
    case TBM_GETPOS:
        return _pos;
    case TBM_SETPOS:
        setPos(static_cast<int>(lParam), wParam != 0);
        return 0;
    case TBM_SETPOSNOTIFY:
        setPos(static_cast<int>(lParam), true);
        notifyScroll(TB_THUMBPOSITION, _pos);
        return 0;
    case TBM_GETRANGEMIN:
        return _min;
    case TBM_GETRANGEMAX:
        return _max;
    case TBM_SETRANGE:
        setRange(LOWORD(lParam), HIWORD(lParam), wParam != 0);
        return 0;
    case TBM_SETRANGEMIN:
        setRange(static_cast<int>(lParam), _max, wParam != 0);
        return 0;
    case TBM_SETRANGEMAX:
        setRange(_min, static_cast<int>(lParam), wParam != 0);
        return 0;
    case TBM_SETPAGESIZE:
        _pageSet = true;
        return std::exchange(_page, static_cast<int>(lParam));
    case TBM_GETPAGESIZE:
        return _page;
    case TBM_SETLINESIZE:
        return std::exchange(_line, static_cast<int>(lParam));
    case TBM_GETLINESIZE:
        return _line;
    case TBM_SETTICFREQ:
        _ticFreq = std::max(1, static_cast<int>(wParam));
        invalidate();
        return 0;
    case TBM_GETNUMTICS:
        return (style() & TBS_NOTICKS) ? 0 : (_max - _min) / _ticFreq + 1;
    case TBM_CLEARTICS:
    case TBM_SETTIC:
        return TRUE;
    case TBM_GETTHUMBRECT:
        if (lParam != 0) {
            *reinterpret_cast<RECT*>(lParam) = thumbRect();
        }
        return 0;
    case TBM_GETCHANNELRECT:
        if (lParam != 0) {
            *reinterpret_cast<RECT*>(lParam) = channelRect();
        }
        return 0;
    case TBM_GETTHUMBLENGTH:
        return kThumbLength;
    default:
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    }
}

void Trackbar::paint(HDC dc)
{
    const RECT c = client();
    HBRUSH b = parentBrush(WM_CTLCOLORSTATIC, dc);
    FillRect(dc, &c, b);
    RECT ch = channelRect();
    DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    look::fillSys(dc, ch, COLOR_WINDOW);
    const DWORD s = style();
    if (!(s & TBS_NOTICKS) && _max > _min) {
        const RECT t = thumbRect();
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ old = SelectObject(dc, pen);
        for (int v = _min; v <= _max; v += _ticFreq) {
            const int p = pixelOf(v);
            if (vertical()) {
                MoveToEx(dc, t.right + 2, p, nullptr);
                LineTo(dc, t.right + 5, p);
            } else {
                MoveToEx(dc, p, t.bottom + 2, nullptr);
                LineTo(dc, p, t.bottom + 5);
            }
            if (v > _max - _ticFreq) {
                break;
            }
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    RECT t = thumbRect();
    look::buttonFace(dc, t, _dragging, false);
    if (!enabled()) {
        RECT inner = t;
        InflateRect(&inner, -3, -3);
        look::fillSys(dc, inner, COLOR_BTNSHADOW);
    }
    if (focused()) {
        RECT f = c;
        InflateRect(&f, -1, -1);
        look::focusRect(dc, f);
    }
}

const bool registered = (registerControlClass(TRACKBAR_CLASSW, controlProc<Trackbar>, CS_DBLCLKS, IDC_ARROW), true);

}  // namespace

}  // namespace korvex::controls
