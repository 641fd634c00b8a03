// The "SysListView32" class in report view: a column header, rows of items with their
// sub-item texts, selection, focus, check boxes as state images, a vertical scroll bar.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/Control.h"
#include "controls/ControlLook.h"
#include "window/WideText.h"

namespace korvex::controls {

namespace {

constexpr int kTextMargin = 4;

class ListView : public Control {
public:
    using Control::Control;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Column {
        std::wstring text;
        int width = 60;
        int fmt = LVCFMT_LEFT;
    };
    struct Item {
        std::vector<std::wstring> texts{std::wstring()};
        UINT state = 0;
        LPARAM param = 0;
        int image = 0;
    };

    int count() const { return static_cast<int>(_items.size()); }
    bool valid(int i) const { return i >= 0 && i < count(); }
    bool checkBoxes() const { return (_exStyle & LVS_EX_CHECKBOXES) != 0; }
    bool singleSel() const { return (style() & LVS_SINGLESEL) != 0; }

    // Geometry (client coordinates)
    int rowHeight();
    int headerHeight();
    RECT listArea();   // below the header, left of the scroll bar
    int visibleRows();
    bool hasScrollBar();
    RECT scrollBarRect();
    RECT rowRect(int index);
    int totalWidth() const;
    int hitTest(POINT pt, UINT* flags);

    // State changes with LVN_ITEMCHANGING / LVN_ITEMCHANGED; false when refused.
    bool changeState(int index, UINT state, UINT mask);
    void selectOnly(int index);
    void setFocusItem(int index);
    void selectRange(int from, int to);
    void ensureVisible(int index);
    void scrollTo(int top);
    void clickAt(POINT pt, WPARAM keys, bool dbl);
    void keyNav(int target, bool shift, bool ctrl);
    void notifyItem(UINT code, int index, POINT pt);
    LRESULT insertItem(const LVITEMW& it);
    bool setItem(const LVITEMW& it);
    bool getItem(LVITEMW& it);
    bool deleteItem(int index);

    void paint(HDC dc);

    std::vector<Column> _columns;
    std::vector<Item> _items;
    DWORD _exStyle = 0;
    int _top = 0;
    int _mark = -1;
    COLORREF _back = CLR_DEFAULT;
    bool _thumbDrag = false;
    int _thumbOffset = 0;
};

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

LRESULT ListView::insertItem(const LVITEMW& it)
{
    if (it.iSubItem != 0) {
        return -1;
    }
    Item item;
    if ((it.mask & LVIF_TEXT) && it.pszText != nullptr) {
        item.texts[0] = it.pszText;
    }
    if (it.mask & LVIF_PARAM) {
        item.param = it.lParam;
    }
    if (it.mask & LVIF_IMAGE) {
        item.image = it.iImage;
    }
    if (it.mask & LVIF_STATE) {
        item.state = it.state & it.stateMask;
    }
    if (checkBoxes() && (item.state & LVIS_STATEIMAGEMASK) == 0) {
        item.state |= INDEXTOSTATEIMAGEMASK(1);
    }
    const int index = std::clamp(it.iItem, 0, count());
    _items.insert(_items.begin() + index, item);
    if (_mark >= index) {
        ++_mark;
    }
    invalidate();
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.lParam = item.param;
    notify(nm.hdr, LVN_INSERTITEM);
    return index;
}

bool ListView::setItem(const LVITEMW& it)
{
    if (!valid(it.iItem) || it.iSubItem < 0) {
        return false;
    }
    Item& item = _items[static_cast<size_t>(it.iItem)];
    if (it.iSubItem > 0) {
        if ((it.mask & LVIF_TEXT) && it.pszText != nullptr) {
            if (item.texts.size() <= static_cast<size_t>(it.iSubItem)) {
                item.texts.resize(static_cast<size_t>(it.iSubItem) + 1);
            }
            item.texts[static_cast<size_t>(it.iSubItem)] = it.pszText;
            invalidate();
        }
        return true;
    }
    UINT changedMask = 0;
    if ((it.mask & LVIF_TEXT) && it.pszText != nullptr && item.texts[0] != it.pszText) {
        item.texts[0] = it.pszText;
        changedMask |= LVIF_TEXT;
    }
    if ((it.mask & LVIF_PARAM) && item.param != it.lParam) {
        item.param = it.lParam;
        changedMask |= LVIF_PARAM;
    }
    if (it.mask & LVIF_IMAGE) {
        item.image = it.iImage;
    }
    invalidate();
    if (changedMask != 0) {
        NMLISTVIEW nm{};
        nm.iItem = it.iItem;
        nm.uChanged = changedMask;
        nm.lParam = item.param;
        notify(nm.hdr, LVN_ITEMCHANGED);
    }
    if ((it.mask & LVIF_STATE) && valid(it.iItem)) {
        return changeState(it.iItem, it.state, it.stateMask);
    }
    return true;
}

bool ListView::getItem(LVITEMW& it)
{
    if (!valid(it.iItem) || it.iSubItem < 0) {
        return false;
    }
    const Item& item = _items[static_cast<size_t>(it.iItem)];
    if (it.mask & LVIF_TEXT) {
        const std::wstring t =
            static_cast<size_t>(it.iSubItem) < item.texts.size() ? item.texts[static_cast<size_t>(it.iSubItem)]
                                                                  : std::wstring();
        if (it.pszText != nullptr && it.cchTextMax > 0) {
            const size_t n = std::min<size_t>(t.size(), static_cast<size_t>(it.cchTextMax) - 1);
            t.copy(it.pszText, n);
            it.pszText[n] = 0;
        }
    }
    if (it.iSubItem == 0) {
        if (it.mask & LVIF_STATE) {
            it.state = item.state & it.stateMask;
        }
        if (it.mask & LVIF_PARAM) {
            it.lParam = item.param;
        }
        if (it.mask & LVIF_IMAGE) {
            it.iImage = item.image;
        }
    }
    return true;
}

bool ListView::deleteItem(int index)
{
    if (!valid(index)) {
        return false;
    }
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.lParam = _items[static_cast<size_t>(index)].param;
    notify(nm.hdr, LVN_DELETEITEM);
    if (!IsWindow(_hwnd) || !valid(index)) {
        return false;
    }
    _items.erase(_items.begin() + index);
    if (_mark == index) {
        _mark = -1;
    } else if (_mark > index) {
        --_mark;
    }
    scrollTo(_top);
    invalidate();
    return true;
}

LRESULT ListView::handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT common = 0;
    if (handleCommon(msg, wParam, lParam, common)) {
        return common;
    }
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(_hwnd, &ps);
        if (dc != nullptr) {
            paint(dc);
            EndPaint(_hwnd, &ps);
        }
        return 0;
    }
    case WM_PRINTCLIENT:
        paint(reinterpret_cast<HDC>(wParam));
        return 0;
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
    case LVM_GETITEMCOUNT:
        return count();
    case LVM_INSERTCOLUMNW: {
        const auto* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (c == nullptr) {
            return -1;
        }
        Column col;
        if ((c->mask & LVCF_TEXT) && c->pszText != nullptr) {
            col.text = c->pszText;
        }
        if (c->mask & LVCF_WIDTH) {
            col.width = std::max(0, c->cx);
        }
        if (c->mask & LVCF_FMT) {
            col.fmt = c->fmt;
        }
        const int index = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(_columns.size()));
        _columns.insert(_columns.begin() + index, col);
        invalidate();
        return index;
    }
    case LVM_SETCOLUMNW:
    case LVM_GETCOLUMNW: {
        auto* c = reinterpret_cast<LVCOLUMNW*>(lParam);
        if (c == nullptr || wParam >= _columns.size()) {
            return FALSE;
        }
        Column& col = _columns[wParam];
        if (msg == LVM_SETCOLUMNW) {
            if ((c->mask & LVCF_TEXT) && c->pszText != nullptr) {
                col.text = c->pszText;
            }
            if (c->mask & LVCF_WIDTH) {
                col.width = std::max(0, c->cx);
            }
            if (c->mask & LVCF_FMT) {
                col.fmt = c->fmt;
            }
            invalidate();
            return TRUE;
        }
        if ((c->mask & LVCF_TEXT) && c->pszText != nullptr && c->cchTextMax > 0) {
            const size_t n = std::min<size_t>(col.text.size(), static_cast<size_t>(c->cchTextMax) - 1);
            col.text.copy(c->pszText, n);
            c->pszText[n] = 0;
        }
        if (c->mask & LVCF_WIDTH) {
            c->cx = col.width;
        }
        if (c->mask & LVCF_FMT) {
            c->fmt = col.fmt;
        }
        if (c->mask & LVCF_SUBITEM) {
            c->iSubItem = static_cast<int>(wParam);
        }
        return TRUE;
    }
    case LVM_DELETECOLUMN:
        if (wParam >= _columns.size()) {
            return FALSE;
        }
        _columns.erase(_columns.begin() + static_cast<std::ptrdiff_t>(wParam));
        invalidate();
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        return wParam < _columns.size() ? _columns[wParam].width : 0;
    case LVM_SETCOLUMNWIDTH: {
        if (wParam >= _columns.size()) {
            return FALSE;
        }
        int w = static_cast<short>(LOWORD(lParam));
        if (w < 0) {
            // Autosize: to the widest text (and the header).
            HDC dc = GetDC(_hwnd);
            int widest = w == LVSCW_AUTOSIZE_USEHEADER ? look::textSize(dc, font(), _columns[wParam].text).cx : 0;
            for (const Item& it : _items) {
                if (wParam < it.texts.size()) {
                    widest = std::max<int>(widest, look::textSize(dc, font(), it.texts[wParam]).cx);
                }
            }
            ReleaseDC(_hwnd, dc);
            w = widest + 2 * kTextMargin + (wParam == 0 && checkBoxes() ? look::kCheckBoxSize + 4 : 0);
        }
        _columns[wParam].width = w;
        invalidate();
        return TRUE;
    }
    case LVM_INSERTITEMW: {
        const auto* it = reinterpret_cast<const LVITEMW*>(lParam);
        return it != nullptr ? insertItem(*it) : -1;
    }
    case LVM_SETITEMW: {
        const auto* it = reinterpret_cast<const LVITEMW*>(lParam);
        return it != nullptr && setItem(*it) ? TRUE : FALSE;
    }
    case LVM_GETITEMW: {
        auto* it = reinterpret_cast<LVITEMW*>(lParam);
        return it != nullptr && getItem(*it) ? TRUE : FALSE;
    }
    case LVM_SETITEMTEXTW: {
        const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        if (in == nullptr) {
            return FALSE;
        }
        LVITEMW it = *in;
        it.iItem = static_cast<int>(wParam);
        it.mask = LVIF_TEXT;
        return setItem(it) ? TRUE : FALSE;
    }
    case LVM_GETITEMTEXTW: {
        auto* in = reinterpret_cast<LVITEMW*>(lParam);
        if (in == nullptr || !valid(static_cast<int>(wParam))) {
            return 0;
        }
        const Item& item = _items[wParam];
        const std::wstring t = static_cast<size_t>(std::max(0, in->iSubItem)) < item.texts.size()
                                   ? item.texts[static_cast<size_t>(std::max(0, in->iSubItem))]
                                   : std::wstring();
        if (in->pszText == nullptr || in->cchTextMax <= 0) {
            return 0;
        }
        const size_t n = std::min<size_t>(t.size(), static_cast<size_t>(in->cchTextMax) - 1);
        t.copy(in->pszText, n);
        in->pszText[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case LVM_SETITEMSTATE: {
        const auto* it = reinterpret_cast<const LVITEMW*>(lParam);
        if (it == nullptr) {
            return FALSE;
        }
        const int index = static_cast<int>(wParam);
        if (index == -1) {
            for (int i = 0; i < count(); ++i) {
                changeState(i, it->state, it->stateMask);
            }
            return TRUE;
        }
        if (!valid(index)) {
            return FALSE;
        }
        if ((it->stateMask & it->state & LVIS_SELECTED) && valid(index)) {
            _mark = index;
        }
        return changeState(index, it->state, it->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
        return valid(static_cast<int>(wParam)) ? static_cast<LRESULT>(_items[wParam].state & static_cast<UINT>(lParam))
                                               : 0;
    case LVM_DELETEITEM:
        return deleteItem(static_cast<int>(wParam)) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm{};
        nm.iItem = -1;
        const bool quiet = notify(nm.hdr, LVN_DELETEALLITEMS) != 0;
        if (!IsWindow(_hwnd)) {
            return TRUE;
        }
        if (!quiet) {
            for (int i = 0; i < count(); ++i) {
                NMLISTVIEW d{};
                d.iItem = i;
                d.lParam = _items[static_cast<size_t>(i)].param;
                notify(d.hdr, LVN_DELETEITEM);
                if (!IsWindow(_hwnd)) {
                    return TRUE;
                }
            }
        }
        _items.clear();
        _top = 0;
        _mark = -1;
        invalidate();
        return TRUE;
    }
    case LVM_GETNEXTITEM: {
        const UINT flags = static_cast<UINT>(LOWORD(lParam));
        const int start = static_cast<int>(wParam);
        const bool up = (flags & LVNI_ABOVE) != 0;
        for (int i = up ? start - 1 : start + 1; i >= 0 && i < count(); i += up ? -1 : 1) {
            const UINT s = _items[static_cast<size_t>(i)].state;
            if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) {
                continue;
            }
            if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) {
                continue;
            }
            return i;
        }
        return -1;
    }
    case LVM_GETSELECTEDCOUNT: {
        int n = 0;
        for (const Item& it : _items) {
            n += (it.state & LVIS_SELECTED) ? 1 : 0;
        }
        return n;
    }
    case LVM_GETSELECTIONMARK:
        return _mark;
    case LVM_SETSELECTIONMARK: {
        const int old = _mark;
        _mark = valid(static_cast<int>(lParam)) ? static_cast<int>(lParam) : -1;
        return old;
    }
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r == nullptr || !valid(static_cast<int>(wParam))) {
            return FALSE;
        }
        const int code = r->left;
        RECT row = rowRect(static_cast<int>(wParam));
        const int col0 = _columns.empty() ? row.right : _columns[0].width;
        const int labelLeft = checkBoxes() ? 2 + look::kCheckBoxSize + 2 : 0;
        switch (code) {
        case LVIR_ICON: row.left = labelLeft; row.right = labelLeft; break;
        case LVIR_LABEL:
        case LVIR_SELECTBOUNDS: row.left = labelLeft; row.right = col0; break;
        default: row.right = std::max(col0, totalWidth()); break;
        }
        *r = row;
        return TRUE;
    }
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (info == nullptr) {
            return -1;
        }
        info->iItem = hitTest(info->pt, &info->flags);
        info->iSubItem = 0;
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        ensureVisible(static_cast<int>(wParam));
        return TRUE;
    case LVM_SCROLL:
        scrollTo(_top + static_cast<int>(lParam) / rowHeight());
        return TRUE;
    case LVM_GETTOPINDEX:
        return _top;
    case LVM_GETCOUNTPERPAGE:
        return visibleRows();
    case LVM_REDRAWITEMS:
        invalidate();
        return TRUE;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = _exStyle;
        const DWORD mask = wParam != 0 ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        _exStyle = (_exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        if ((_exStyle ^ old) & LVS_EX_CHECKBOXES) {
            for (Item& it : _items) {
                it.state &= ~UINT(LVIS_STATEIMAGEMASK);
                if (checkBoxes()) {
                    it.state |= INDEXTOSTATEIMAGEMASK(1);
                }
            }
        }
        invalidate();
        return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(_exStyle);
    case LVM_SETBKCOLOR:
        _back = static_cast<COLORREF>(lParam);
        invalidate();
        return TRUE;
    case LVM_GETBKCOLOR:
        return static_cast<LRESULT>(_back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : _back);
    case LVM_FINDITEMW: {
        const auto* f = reinterpret_cast<const LVFINDINFOW*>(lParam);
        if (f == nullptr) {
            return -1;
        }
        for (int i = std::max(0, static_cast<int>(wParam) + 1); i < count(); ++i) {
            const Item& it = _items[static_cast<size_t>(i)];
            if ((f->flags & LVFI_PARAM) && it.param == f->lParam) {
                return i;
            }
            if ((f->flags & (LVFI_STRING | LVFI_PARTIAL)) && f->psz != nullptr) {
                const std::wstring want = f->psz;
                const std::wstring& t = it.texts[0];
                if ((f->flags & LVFI_PARTIAL) ? (t.size() >= want.size() && win::equalsNoCase(t.substr(0, want.size()), want))
                                              : win::equalsNoCase(t, want)) {
                    return i;
                }
            }
        }
        return -1;
    }
    default:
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

const bool registered = (registerControlClass(WC_LISTVIEWW, controlProc<ListView>, CS_DBLCLKS, IDC_ARROW), true);

}  // namespace

}  // namespace korvex::controls
