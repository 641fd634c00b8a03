#include "controls/ControlLook.h"

#include <algorithm>

namespace korvex::controls::look {

HFONT defaultFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void fillSys(HDC dc, const RECT& r, int sysColor)
{
    FillRect(dc, &r, GetSysColorBrush(sysColor));
}

void fillColor(HDC dc, const RECT& r, COLORREF color)
{
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void frameColor(HDC dc, const RECT& r, COLORREF color)
{
    HBRUSH b = CreateSolidBrush(color);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

RECT buttonFace(HDC dc, RECT r, bool pushed, bool isDefault)
{
    if (isDefault) {
        frameColor(dc, r, GetSysColor(COLOR_3DDKSHADOW));
        InflateRect(&r, -1, -1);
    }
    fillSys(dc, r, COLOR_BTNFACE);
    if (pushed) {
        frameColor(dc, r, GetSysColor(COLOR_BTNSHADOW));
        InflateRect(&r, -1, -1);
        OffsetRect(&r, 1, 1);
    } else {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    }
    return r;
}

RECT sunkenField(HDC dc, RECT r)
{
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    return r;
}

void focusRect(HDC dc, const RECT& r)
{
    DrawFocusRect(dc, &r);
}

void checkBox(HDC dc, int x, int y, UINT state, bool enabled)
{
    RECT box{x, y, x + kCheckBoxSize, y + kCheckBoxSize};
    const bool pushed = (state & BST_PUSHED) != 0;
    fillSys(dc, box, enabled && !pushed ? COLOR_WINDOW : COLOR_BTNFACE);
    frameColor(dc, box, GetSysColor(enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
    const COLORREF mark = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (state & BST_CHECKED) {
        // A tick: two strokes, three pixels thick.
        HPEN pen = CreatePen(PS_SOLID, 1, mark);
        HGDIOBJ old = SelectObject(dc, pen);
        for (int k = 0; k < 3; ++k) {
            MoveToEx(dc, x + 3, y + 5 + k, nullptr);
            LineTo(dc, x + 5, y + 7 + k);
            LineTo(dc, x + 10, y + 2 + k);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    } else if (state & BST_INDETERMINATE) {
        RECT inner{x + 3, y + 3, x + kCheckBoxSize - 3, y + kCheckBoxSize - 3};
        fillColor(dc, inner, GetSysColor(COLOR_GRAYTEXT));
    }
}

void arrow(HDC dc, const RECT& r, Arrow direction, bool enabled)
{
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    const int s = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    POINT p[3];
    switch (direction) {
    case Arrow::Up: p[0] = {cx - s, cy + s / 2}; p[1] = {cx + s, cy + s / 2}; p[2] = {cx, cy - s / 2 - 1}; break;
    case Arrow::Down: p[0] = {cx - s, cy - s / 2}; p[1] = {cx + s, cy - s / 2}; p[2] = {cx, cy + s / 2 + 1}; break;
    case Arrow::Left: p[0] = {cx + s / 2, cy - s}; p[1] = {cx + s / 2, cy + s}; p[2] = {cx - s / 2 - 1, cy}; break;
    case Arrow::Right: p[0] = {cx - s / 2, cy - s}; p[1] = {cx - s / 2, cy + s}; p[2] = {cx + s / 2 + 1, cy}; break;
    }
    const COLORREF c = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    HBRUSH b = CreateSolidBrush(c);
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ ob = SelectObject(dc, b);
    HGDIOBJ op = SelectObject(dc, pen);
    Polygon(dc, p, 3);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(b);
    DeleteObject(pen);
}

int text(HDC dc, HFONT font, const std::wstring& s, RECT r, UINT format, COLORREF color)
{
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : defaultFont());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, color);
    const int h = DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, format);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, old);
    return h;
}

SIZE textSize(HDC dc, HFONT font, const std::wstring& s)
{
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : defaultFont());
    SIZE size{0, 0};
    if (s.empty()) {
        GetTextExtentPoint32W(dc, L"Wg", 2, &size);
        size.cx = 0;
    } else {
        GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
    }
    SelectObject(dc, old);
    return size;
}

int lineHeight(HDC dc, HFONT font)
{
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : defaultFont());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    return std::max<int>(1, tm.tmHeight);
}

namespace {

int arrowSize(const RECT& r)
{
    return std::min<int>(kScrollBarWidth, (r.bottom - r.top) / 2);
}

}  // namespace

RECT scrollThumb(const RECT& r, int first, int visible, int total)
{
    const int a = arrowSize(r);
    const int trackTop = r.top + a;
    const int trackLen = std::max(0, static_cast<int>(r.bottom - r.top) - 2 * a);
    if (total <= visible || total <= 0 || trackLen <= 0) {
        return RECT{r.left, trackTop, r.right, trackTop};
    }
    const int thumbLen = std::max(8, trackLen * visible / total);
    const int range = total - visible;
    const int top = trackTop + (trackLen - thumbLen) * std::clamp(first, 0, range) / range;
    return RECT{r.left, top, r.right, top + thumbLen};
}

int scrollFirstForThumbTop(const RECT& r, int thumbTop, int visible, int total)
{
    const int a = arrowSize(r);
    const int trackTop = r.top + a;
    const int trackLen = std::max(0, static_cast<int>(r.bottom - r.top) - 2 * a);
    const RECT thumb = scrollThumb(r, 0, visible, total);
    const int free = trackLen - (thumb.bottom - thumb.top);
    const int range = total - visible;
    if (free <= 0 || range <= 0) {
        return 0;
    }
    return std::clamp(((thumbTop - trackTop) * range + free / 2) / free, 0, range);
}

void verticalScrollBar(HDC dc, const RECT& r, int first, int visible, int total, bool enabled)
{
    fillSys(dc, r, COLOR_SCROLLBAR);
    const int a = arrowSize(r);
    const bool active = enabled && total > visible;
    RECT up{r.left, r.top, r.right, r.top + a};
    RECT down{r.left, r.bottom - a, r.right, r.bottom};
    arrow(dc, buttonFace(dc, up, false, false), Arrow::Up, active);
    arrow(dc, buttonFace(dc, down, false, false), Arrow::Down, active);
    if (active) {
        buttonFace(dc, scrollThumb(r, first, visible, total), false, false);
    }
}

ScrollPart scrollBarHit(const RECT& r, int first, int visible, int total, POINT pt)
{
    if (!PtInRect(&r, pt)) {
        return ScrollPart::None;
    }
    const int a = arrowSize(r);
    if (pt.y < r.top + a) {
        return ScrollPart::LineUp;
    }
    if (pt.y >= r.bottom - a) {
        return ScrollPart::LineDown;
    }
    const RECT thumb = scrollThumb(r, first, visible, total);
    if (pt.y < thumb.top) {
        return ScrollPart::PageUp;
    }
    if (pt.y >= thumb.bottom) {
        return ScrollPart::PageDown;
    }
    return ScrollPart::Thumb;
}

}  // namespace korvex::controls::look
