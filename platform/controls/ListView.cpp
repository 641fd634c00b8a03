// The "SysListView32" class: geometry, state changes and their notifications, mouse and
// keys, painting. The LVM_* messages are in ListViewMessages.cpp.
#include "controls/ListView.h"

#include <algorithm>

#include "controls/ControlLook.h"
#include "core/WideText.h"

namespace korvex::controls {

int ListView::rowHeight()
{
    HDC dc = GetDC(_hwnd);
    const int h = look::lineHeight(dc, font());
    ReleaseDC(_hwnd, dc);
    return std::max(h + 4, look::kCheckBoxSize + 4);
}

int ListView::headerHeight()
{
    if (style() & LVS_NOCOLUMNHEADER) {
        return 0;
    }
    HDC dc = GetDC(_hwnd);
    const int h = look::lineHeight(dc, font());
    ReleaseDC(_hwnd, dc);
    return h + 8;
}

bool ListView::hasScrollBar()
{
    const RECT c = client();
    const int room = static_cast<int>(c.bottom) - headerHeight();
    return !(style() & LVS_NOSCROLL) && count() * rowHeight() > room;
}

RECT ListView::listArea()
{
    RECT r = client();
    r.top = std::min<LONG>(r.bottom, headerHeight());
    if (hasScrollBar()) {
        r.right = std::max<LONG>(r.left, r.right - look::kScrollBarWidth);
    }
    return r;
}

int ListView::visibleRows()
{
    const RECT a = listArea();
    return std::max(1, static_cast<int>(a.bottom - a.top) / rowHeight());
}

RECT ListView::scrollBarRect()
{
    RECT c = client();
    c.top = std::min<LONG>(c.bottom, headerHeight());
    c.left = std::max<LONG>(c.left, c.right - look::kScrollBarWidth);
    return c;
}

int ListView::totalWidth() const
{
    int w = 0;
    for (const Column& c : _columns) {
        w += c.width;
    }
    return w;
}

RECT ListView::rowRect(int index)
{
    const RECT a = listArea();
    const int h = rowHeight();
    const int y = a.top + (index - _top) * h;
    return RECT{0, y, std::max(totalWidth(), static_cast<int>(a.right)), y + h};
}

int ListView::hitTest(POINT pt, UINT* flags)
{
    const RECT a = listArea();
    UINT f = LVHT_NOWHERE;
    int index = -1;
    if (pt.y < a.top) {
        f = LVHT_ABOVE;
    } else if (pt.y >= a.bottom) {
        f = LVHT_BELOW;
    } else if (pt.x >= a.right) {
        f = LVHT_TORIGHT;
    } else {
        const int i = _top + (pt.y - a.top) / rowHeight();
        if (valid(i) && pt.x < std::max(totalWidth(), 1)) {
            index = i;
            const int boxEnd = checkBoxes() ? 2 + look::kCheckBoxSize + 2 : 0;
            f = (checkBoxes() && pt.x < boxEnd) ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
        }
    }
    if (flags != nullptr) {
        *flags = f;
    }
    return index;
}

void ListView::notifyItem(UINT code, int index, POINT pt)
{
    NMITEMACTIVATE nm{};
    nm.iItem = index;
    nm.ptAction = pt;
    if (valid(index)) {
        nm.lParam = _items[static_cast<size_t>(index)].param;
    }
    UINT keys = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        keys |= LVKF_SHIFT;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        keys |= LVKF_CONTROL;
    }
    nm.uKeyFlags = keys;
    notify(nm.hdr, code);
}

bool ListView::changeState(int index, UINT state, UINT mask)
{
    if (!valid(index)) {
        return false;
    }
    const UINT old = _items[static_cast<size_t>(index)].state;
    const UINT next = (old & ~mask) | (state & mask);
    if (next == old) {
        return true;
    }
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.uNewState = next;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = _items[static_cast<size_t>(index)].param;
    if (notify(nm.hdr, LVN_ITEMCHANGING) != 0) {
        return false;
    }
    if (!IsWindow(_hwnd) || !valid(index)) {
        return false;
    }
    _items[static_cast<size_t>(index)].state = next;
    // One focused item; one selected item in a single-selection list.
    if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
        for (int i = 0; i < count(); ++i) {
            if (i != index && (_items[static_cast<size_t>(i)].state & LVIS_FOCUSED)) {
                changeState(i, 0, LVIS_FOCUSED);
            }
        }
    }
    if (singleSel() && (next & LVIS_SELECTED) && !(old & LVIS_SELECTED)) {
        for (int i = 0; i < count(); ++i) {
            if (i != index && (_items[static_cast<size_t>(i)].state & LVIS_SELECTED)) {
                changeState(i, 0, LVIS_SELECTED);
            }
        }
    }
    invalidate();
    nm = NMLISTVIEW{};
    nm.iItem = index;
    nm.uNewState = next;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = valid(index) ? _items[static_cast<size_t>(index)].param : 0;
    notify(nm.hdr, LVN_ITEMCHANGED);
    return true;
}

void ListView::selectOnly(int index)
{
    for (int i = 0; i < count(); ++i) {
        if (i != index && (_items[static_cast<size_t>(i)].state & LVIS_SELECTED)) {
            changeState(i, 0, LVIS_SELECTED);
        }
    }
    if (valid(index)) {
        changeState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        _mark = index;
    }
}

void ListView::setFocusItem(int index)
{
    if (valid(index)) {
        changeState(index, LVIS_FOCUSED, LVIS_FOCUSED);
    }
}

void ListView::selectRange(int from, int to)
{
    const int a = std::min(from, to);
    const int b = std::max(from, to);
    for (int i = 0; i < count(); ++i) {
        const bool in = i >= a && i <= b;
        changeState(i, in ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
}

void ListView::scrollTo(int top)
{
    const int t = std::clamp(top, 0, std::max(0, count() - visibleRows()));
    if (t != _top) {
        _top = t;
        invalidate();
    }
}

void ListView::ensureVisible(int index)
{
    if (!valid(index)) {
        return;
    }
    const int rows = visibleRows();
    if (index < _top) {
        scrollTo(index);
    } else if (index >= _top + rows) {
        scrollTo(index - rows + 1);
    }
}

void ListView::clickAt(POINT pt, WPARAM keys, bool dbl)
{
    if (hasScrollBar()) {
        const RECT sr = scrollBarRect();
        if (PtInRect(&sr, pt)) {
            switch (look::scrollBarHit(sr, _top, visibleRows(), count(), pt)) {
            case look::ScrollPart::LineUp: scrollTo(_top - 1); break;
            case look::ScrollPart::LineDown: scrollTo(_top + 1); break;
            case look::ScrollPart::PageUp: scrollTo(_top - visibleRows()); break;
            case look::ScrollPart::PageDown: scrollTo(_top + visibleRows()); break;
            case look::ScrollPart::Thumb:
                _thumbDrag = true;
                _thumbOffset = pt.y - look::scrollThumb(sr, _top, visibleRows(), count()).top;
                SetCapture(_hwnd);
                break;
            case look::ScrollPart::None: break;
            }
            return;
        }
    }
    UINT flags = 0;
    const int index = hitTest(pt, &flags);
    if (index >= 0 && (flags & LVHT_ONITEMSTATEICON)) {
        // The check box: toggles between state images 1 and 2.
        const UINT image = (_items[static_cast<size_t>(index)].state & LVIS_STATEIMAGEMASK) >> 12;
        changeState(index, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
        return;
    }
    if (index < 0) {
        if (!(keys & MK_CONTROL) && !dbl) {
            selectOnly(-1);
        }
        return;
    }
    if (dbl) {
        notifyItem(NM_DBLCLK, index, pt);
        return;
    }
    if ((keys & MK_SHIFT) && !singleSel() && valid(_mark)) {
        selectRange(_mark, index);
        setFocusItem(index);
    } else if ((keys & MK_CONTROL) && !singleSel()) {
        const bool selected = (_items[static_cast<size_t>(index)].state & LVIS_SELECTED) != 0;
        changeState(index, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        _mark = index;
    } else {
        selectOnly(index);
    }
    ensureVisible(index);
}

void ListView::keyNav(int target, bool shift, bool ctrl)
{
    if (count() == 0) {
        return;
    }
    target = std::clamp(target, 0, count() - 1);
    if (shift && !singleSel() && valid(_mark)) {
        selectRange(_mark, target);
        setFocusItem(target);
    } else if (ctrl) {
        setFocusItem(target);
    } else {
        selectOnly(target);
    }
    ensureVisible(target);
}

LRESULT ListView::handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT common = 0;
    if (handleCommon(msg, wParam, lParam, common) || handlePaint(msg, wParam, common)) {
        return common;
    }
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
    case WM_ENABLE:
        scrollTo(_top);
        invalidate();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        invalidate();
        NMHDR h{};
        notify(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetFocus() != _hwnd) {
            SetFocus(_hwnd);
        }
        clickAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam, msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        if (_thumbDrag) {
            const RECT sr = scrollBarRect();
            scrollTo(look::scrollFirstForThumbTop(sr, GET_Y_LPARAM(lParam) - _thumbOffset, visibleRows(), count()));
        }
        return 0;
    case WM_LBUTTONUP:
        if (_thumbDrag) {
            _thumbDrag = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        _thumbDrag = false;
        return 0;
    case WM_MOUSEWHEEL:
        scrollTo(_top - 3 * (GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA));
        return 0;
    case WM_KEYDOWN: {
        NMLVKEYDOWN kd{};
        kd.wVKey = static_cast<WORD>(wParam);
        kd.flags = static_cast<UINT>(lParam >> 16);
        notify(kd.hdr, LVN_KEYDOWN);
        if (!IsWindow(_hwnd)) {
            return 0;
        }
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        int focus = -1;
        for (int i = 0; i < count(); ++i) {
            if (_items[static_cast<size_t>(i)].state & LVIS_FOCUSED) {
                focus = i;
                break;
            }
        }
        switch (wParam) {
        case VK_UP: keyNav(focus < 0 ? 0 : focus - 1, shift, ctrl); return 0;
        case VK_DOWN: keyNav(focus < 0 ? 0 : focus + 1, shift, ctrl); return 0;
        case VK_HOME: keyNav(0, shift, ctrl); return 0;
        case VK_END: keyNav(count() - 1, shift, ctrl); return 0;
        case VK_PRIOR: keyNav(std::max(0, focus - visibleRows() + 1), shift, ctrl); return 0;
        case VK_NEXT: keyNav(focus + visibleRows() - 1, shift, ctrl); return 0;
        case VK_SPACE:
            if (valid(focus)) {
                if (checkBoxes() && !ctrl) {
                    const UINT image = (_items[static_cast<size_t>(focus)].state & LVIS_STATEIMAGEMASK) >> 12;
                    changeState(focus, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
                } else {
                    const bool selected = (_items[static_cast<size_t>(focus)].state & LVIS_SELECTED) != 0;
                    changeState(focus, selected && ctrl ? 0 : LVIS_SELECTED, LVIS_SELECTED);
                }
            }
            return 0;
        default: return 0;
        }
    }
    case WM_CHAR: {
        const wchar_t c = static_cast<wchar_t>(wParam);
        if (c <= 0x20) {
            return 0;
        }
        int focus = -1;
        for (int i = 0; i < count(); ++i) {
            if (_items[static_cast<size_t>(i)].state & LVIS_FOCUSED) {
                focus = i;
            }
        }
        for (int k = 1; k <= count(); ++k) {
            const int i = (focus + k + count()) % count();
            const std::wstring& t = _items[static_cast<size_t>(i)].texts[0];
            if (!t.empty() && win::foldCase(t[0]) == win::foldCase(c)) {
                keyNav(i, false, false);
                break;
            }
        }
        return 0;
    }
    default:
        if (msg >= LVM_FIRST && msg < LVM_FIRST + 0x100) {
            return listMessage(msg, wParam, lParam);
        }
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    }
}

void ListView::paint(HDC dc)
{
    const RECT c = client();
    if (_back == CLR_DEFAULT) {
        look::fillSys(dc, c, COLOR_WINDOW);
    } else {
        look::fillColor(dc, c, _back);
    }
    HFONT f = font();
    const int hh = headerHeight();
    if (hh > 0) {
        int x = 0;
        for (const Column& col : _columns) {
            RECT h{x, 0, x + col.width, hh};
            const RECT inner = look::buttonFace(dc, h, false, false);
            RECT t = inner;
            t.left += kTextMargin;
            t.right -= kTextMargin;
            const UINT align = col.fmt == LVCFMT_RIGHT ? DT_RIGHT : col.fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
            look::text(dc, f, col.text, t, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS,
                       GetSysColor(COLOR_BTNTEXT));
            x += col.width;
        }
        if (x < c.right) {
            look::buttonFace(dc, RECT{x, 0, c.right, hh}, false, false);
        }
    }
    const RECT area = listArea();
    SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    const bool hasFocus = focused();
    const bool showSel = hasFocus || (style() & LVS_SHOWSELALWAYS);
    const int rh = rowHeight();
    const int labelLeft = checkBoxes() ? 2 + look::kCheckBoxSize + 2 : 0;
    for (int i = _top; i < count(); ++i) {
        const RECT row = rowRect(i);
        if (row.top >= area.bottom) {
            break;
        }
        const Item& item = _items[static_cast<size_t>(i)];
        if (checkBoxes()) {
            const UINT image = (item.state & LVIS_STATEIMAGEMASK) >> 12;
            if (image > 0) {
                look::checkBox(dc, 2, row.top + (rh - look::kCheckBoxSize) / 2, image == 2 ? BST_CHECKED : BST_UNCHECKED,
                               enabled());
            }
        }
        int x = 0;
        for (size_t col = 0; col < std::max<size_t>(1, _columns.size()); ++col) {
            const int width = col < _columns.size() ? _columns[col].width : area.right;
            RECT cell{x + (col == 0 ? labelLeft : 0), row.top, x + width, row.bottom};
            COLORREF color = GetSysColor(enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            if (col == 0 && showSel && (item.state & LVIS_SELECTED)) {
                look::fillSys(dc, cell, hasFocus ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
                if (hasFocus) {
                    color = GetSysColor(COLOR_HIGHLIGHTTEXT);
                }
            }
            RECT t = cell;
            t.left += kTextMargin;
            t.right -= kTextMargin;
            const std::wstring& s = col < item.texts.size() ? item.texts[col] : std::wstring();
            look::text(dc, f, s, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, color);
            if (col == 0 && hasFocus && (item.state & LVIS_FOCUSED)) {
                look::focusRect(dc, cell);
            }
            x += width;
        }
    }
    RestoreDC(dc, -1);
    if (hasScrollBar()) {
        look::verticalScrollBar(dc, scrollBarRect(), _top, visibleRows(), count(), enabled());
    }
}

namespace {

const bool registered = (registerControlClass(WC_LISTVIEWW, controlProc<ListView>, CS_DBLCLKS, IDC_ARROW), true);

}  // namespace

}  // namespace korvex::controls
