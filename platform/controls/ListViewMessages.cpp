// The LVM_* messages of the "SysListView32" class: items, columns, states, queries.
#include "controls/ListView.h"

#include <algorithm>

#include "controls/ControlLook.h"
#include "core/WideText.h"
#include "posix/PlatformText.h"

namespace korvex::controls {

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
        if (it.cchTextMax > 0) {
            platform::copyToBuffer(t, it.pszText, static_cast<size_t>(it.cchTextMax));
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


void ListView::applyColumn(Column& col, const LVCOLUMNW& c)
{
    if ((c.mask & LVCF_TEXT) && c.pszText != nullptr) {
        col.text = c.pszText;
    }
    if (c.mask & LVCF_WIDTH) {
        col.width = std::max(0, c.cx);
    }
    if (c.mask & LVCF_FMT) {
        col.fmt = c.fmt;
    }
}

int ListView::insertColumn(WPARAM index, const LVCOLUMNW& c)
{
    Column col;
    applyColumn(col, c);
    const int at = std::clamp(static_cast<int>(index), 0, static_cast<int>(_columns.size()));
    _columns.insert(_columns.begin() + at, col);
    invalidate();
    return at;
}

bool ListView::setColumn(WPARAM index, const LVCOLUMNW& c)
{
    if (index >= _columns.size()) {
        return false;
    }
    applyColumn(_columns[index], c);
    invalidate();
    return true;
}

bool ListView::getColumn(WPARAM index, LVCOLUMNW& c) const
{
    if (index >= _columns.size()) {
        return false;
    }
    const Column& col = _columns[index];
    if ((c.mask & LVCF_TEXT) && c.pszText != nullptr && c.cchTextMax > 0) {
        platform::copyToBuffer(col.text, c.pszText, static_cast<size_t>(c.cchTextMax));
    }
    if (c.mask & LVCF_WIDTH) {
        c.cx = col.width;
    }
    if (c.mask & LVCF_FMT) {
        c.fmt = col.fmt;
    }
    if (c.mask & LVCF_SUBITEM) {
        c.iSubItem = static_cast<int>(index);
    }
    return true;
}

bool ListView::deleteColumn(WPARAM index)
{
    if (index >= _columns.size()) {
        return false;
    }
    _columns.erase(_columns.begin() + static_cast<std::ptrdiff_t>(index));
    invalidate();
    return true;
}

bool ListView::setColumnWidth(WPARAM index, int width)
{
    if (index >= _columns.size()) {
        return false;
    }
    if (width < 0) {
        // Autosize: to the widest text (and the header).
        HDC dc = GetDC(_hwnd);
        int widest = width == LVSCW_AUTOSIZE_USEHEADER ? look::textSize(dc, font(), _columns[index].text).cx : 0;
        for (const Item& it : _items) {
            if (index < it.texts.size()) {
                widest = std::max<int>(widest, look::textSize(dc, font(), it.texts[index]).cx);
            }
        }
        ReleaseDC(_hwnd, dc);
        width = widest + 2 * kTextMargin + (index == 0 && checkBoxes() ? look::kCheckBoxSize + 4 : 0);
    }
    _columns[index].width = width;
    invalidate();
    return true;
}

bool ListView::setItemText(int index, const LVITEMW& in)
{
    LVITEMW it = in;
    it.iItem = index;
    it.mask = LVIF_TEXT;
    return setItem(it);
}

size_t ListView::getItemText(int index, LVITEMW& in) const
{
    if (!valid(index)) {
        return 0;
    }
    const Item& item = _items[static_cast<size_t>(index)];
    const size_t sub = static_cast<size_t>(std::max(0, in.iSubItem));
    const std::wstring t = sub < item.texts.size() ? item.texts[sub] : std::wstring();
    if (in.pszText == nullptr || in.cchTextMax <= 0) {
        return 0;
    }
    return platform::copyToBuffer(t, in.pszText, static_cast<size_t>(in.cchTextMax));
}

bool ListView::setItemState(int index, const LVITEMW& it)
{
    if (index == -1) {
        for (int i = 0; i < count(); ++i) {
            changeState(i, it.state, it.stateMask);
        }
        return true;
    }
    if (!valid(index)) {
        return false;
    }
    if (it.stateMask & it.state & LVIS_SELECTED) {
        _mark = index;
    }
    return changeState(index, it.state, it.stateMask);
}

void ListView::deleteAllItems()
{
    NMLISTVIEW nm{};
    nm.iItem = -1;
    const bool quiet = notify(nm.hdr, LVN_DELETEALLITEMS) != 0;
    if (!IsWindow(_hwnd)) {
        return;
    }
    if (!quiet) {
        for (int i = 0; i < count(); ++i) {
            NMLISTVIEW d{};
            d.iItem = i;
            d.lParam = _items[static_cast<size_t>(i)].param;
            notify(d.hdr, LVN_DELETEITEM);
            if (!IsWindow(_hwnd)) {
                return;
            }
        }
    }
    _items.clear();
    _top = 0;
    _mark = -1;
    invalidate();
}

int ListView::nextItem(int start, UINT flags) const
{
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

int ListView::selectedCount() const
{
    int n = 0;
    for (const Item& it : _items) {
        n += (it.state & LVIS_SELECTED) ? 1 : 0;
    }
    return n;
}

bool ListView::itemRect(int index, RECT& r)
{
    if (!valid(index)) {
        return false;
    }
    const int code = r.left;
    RECT row = rowRect(index);
    const int col0 = _columns.empty() ? row.right : _columns[0].width;
    const int labelLeft = checkBoxes() ? 2 + look::kCheckBoxSize + 2 : 0;
    switch (code) {
    case LVIR_ICON: row.left = labelLeft; row.right = labelLeft; break;
    case LVIR_LABEL:
    case LVIR_SELECTBOUNDS: row.left = labelLeft; row.right = col0; break;
    default: row.right = std::max(col0, totalWidth()); break;
    }
    r = row;
    return true;
}

DWORD ListView::setExtendedStyle(DWORD mask, DWORD exStyle)
{
    const DWORD old = _exStyle;
    _exStyle = (_exStyle & ~mask) | (exStyle & mask);
    if ((_exStyle ^ old) & LVS_EX_CHECKBOXES) {
        for (Item& it : _items) {
            it.state &= ~UINT(LVIS_STATEIMAGEMASK);
            if (checkBoxes()) {
                it.state |= INDEXTOSTATEIMAGEMASK(1);
            }
        }
    }
    invalidate();
    return old;
}

int ListView::findItem(int after, const LVFINDINFOW& f) const
{
    for (int i = std::max(0, after + 1); i < count(); ++i) {
        const Item& it = _items[static_cast<size_t>(i)];
        if ((f.flags & LVFI_PARAM) && it.param == f.lParam) {
            return i;
        }
        if ((f.flags & (LVFI_STRING | LVFI_PARTIAL)) && f.psz != nullptr) {
            const std::wstring want = f.psz;
            const std::wstring& t = it.texts[0];
            if ((f.flags & LVFI_PARTIAL)
                    ? (t.size() >= want.size() && win::equalsNoCase(t.substr(0, want.size()), want))
                    : win::equalsNoCase(t, want)) {
                return i;
            }
        }
    }
    return -1;
}

LRESULT ListView::listMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The structure lParam points to, or null.
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
    const int index = static_cast<int>(wParam);
    switch (msg) {
    case LVM_GETITEMCOUNT:
        return count();
    case LVM_INSERTCOLUMNW:
        return column != nullptr ? insertColumn(wParam, *column) : -1;
    case LVM_SETCOLUMNW:
        return column != nullptr && setColumn(wParam, *column) ? TRUE : FALSE;
    case LVM_GETCOLUMNW:
        return column != nullptr && getColumn(wParam, *column) ? TRUE : FALSE;
    case LVM_DELETECOLUMN:
        return deleteColumn(wParam) ? TRUE : FALSE;
    case LVM_GETCOLUMNWIDTH:
        return wParam < _columns.size() ? _columns[wParam].width : 0;
    case LVM_SETCOLUMNWIDTH:
        return setColumnWidth(wParam, static_cast<short>(LOWORD(lParam))) ? TRUE : FALSE;
    case LVM_INSERTITEMW:
        return item != nullptr ? insertItem(*item) : -1;
    case LVM_SETITEMW:
        return item != nullptr && setItem(*item) ? TRUE : FALSE;
    case LVM_GETITEMW:
        return item != nullptr && getItem(*item) ? TRUE : FALSE;
    case LVM_SETITEMTEXTW:
        return item != nullptr && setItemText(index, *item) ? TRUE : FALSE;
    case LVM_GETITEMTEXTW:
        return item != nullptr ? static_cast<LRESULT>(getItemText(index, *item)) : 0;
    case LVM_SETITEMSTATE:
        return item != nullptr && setItemState(index, *item) ? TRUE : FALSE;
    case LVM_GETITEMSTATE:
        return valid(index) ? static_cast<LRESULT>(_items[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_DELETEITEM:
        return deleteItem(index) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
        deleteAllItems();
        return TRUE;
    case LVM_GETNEXTITEM:
        return nextItem(index, static_cast<UINT>(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT:
        return selectedCount();
    case LVM_GETSELECTIONMARK:
        return _mark;
    case LVM_SETSELECTIONMARK: {
        const int old = _mark;
        _mark = valid(static_cast<int>(lParam)) ? static_cast<int>(lParam) : -1;
        return old;
    }
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        return r != nullptr && itemRect(index, *r) ? TRUE : FALSE;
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
        ensureVisible(index);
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
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(
            setExtendedStyle(wParam != 0 ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu, static_cast<DWORD>(lParam)));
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
        return f != nullptr ? findItem(index, *f) : -1;
    }
    default:
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    }
}

}  // namespace korvex::controls
