// The CB_* messages of the "ComboBox" class: items, selection, find, geometry queries,
// and GetComboBoxInfo.
#include "controls/ComboBox.h"

#include <algorithm>

#include "core/WideText.h"

namespace korvex::controls {

namespace {

int compareNoCase(const std::wstring& a, const std::wstring& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = win::foldCase(a[i]);
        const wchar_t y = win::foldCase(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}


}  // namespace

int Combo::find(int start, const std::wstring& text, bool exact) const
{
    const int n = count();
    if (n == 0) {
        return CB_ERR;
    }
    const int first = (start < -1 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const std::wstring& t = _items[static_cast<size_t>(i)].text;
        if (exact) {
            if (win::equalsNoCase(t, text)) {
                return i;
            }
        } else if (t.size() >= text.size() && win::equalsNoCase(t.substr(0, text.size()), text)) {
            return i;
        }
    }
    return CB_ERR;
}

int Combo::insert(int index, const std::wstring& text)
{
    if (index < 0 || index > count()) {
        index = count();
    }
    _items.insert(_items.begin() + index, Item{text, 0});
    if (_sel >= index) {
        ++_sel;
    }
    if (_hot >= index) {
        ++_hot;
    }
    itemsChanged();
    return index;
}

void Combo::itemsChanged()
{
    invalidate();
    if (_list != nullptr) {
        InvalidateRect(_list, nullptr, TRUE);
    }
}

int Combo::addString(const std::wstring& text)
{
    int index = count();
    if (style() & CBS_SORT) {
        index = 0;
        while (index < count() && compareNoCase(_items[static_cast<size_t>(index)].text, text) <= 0) {
            ++index;
        }
    }
    return insert(index, text);
}

int Combo::deleteString(WPARAM index)
{
    if (!validIndex(index)) {
        return CB_ERR;
    }
    const int i = static_cast<int>(index);
    _items.erase(_items.begin() + i);
    if (_sel == i) {
        _sel = -1;
    } else if (_sel > i) {
        --_sel;
    }
    if (_hot >= count()) {
        _hot = count() - 1;
    }
    itemsChanged();
    return count();
}

void Combo::resetContent()
{
    _items.clear();
    _sel = -1;
    _hot = -1;
    _top = 0;
    itemsChanged();
}

int Combo::setCurSel(WPARAM index)
{
    if (!validIndex(index)) {
        _sel = -1;
        invalidate();
        return CB_ERR;
    }
    _sel = static_cast<int>(index);
    invalidate();
    return _sel;
}

LRESULT Combo::getItemText(WPARAM index, LPWSTR out) const
{
    if (!validIndex(index) || out == nullptr) {
        return CB_ERR;
    }
    const std::wstring& t = _items[index].text;
    t.copy(out, t.size());
    out[t.size()] = 0;
    return static_cast<LRESULT>(t.size());
}

int Combo::selectString(int start, LPCWSTR text)
{
    if (text == nullptr) {
        return CB_ERR;
    }
    const int i = find(start, text, false);
    if (i >= 0) {
        _sel = i;
        invalidate();
    }
    return i;
}

RECT Combo::droppedControlRect()
{
    RECT wr;
    GetWindowRect(_hwnd, &wr);
    return RECT{wr.left, wr.top, wr.left + droppedWidth(), wr.bottom + rows() * itemHeight() + 2};
}

int Combo::droppedWidth() const
{
    RECT wr;
    GetWindowRect(_hwnd, &wr);
    return std::max<int>(wr.right - wr.left, _droppedWidth);
}

LRESULT Combo::setItemHeight(int which, LPARAM height)
{
    if (height <= 0 || height > 255) {
        return CB_ERR;
    }
    if (which != -1) {
        _itemHeight = static_cast<int>(height);
    }
    fitHeight();
    invalidate();
    return CB_OKAY;
}

bool Combo::comboBoxInfo(COMBOBOXINFO& info)
{
    if (info.cbSize != sizeof(COMBOBOXINFO)) {
        return false;
    }
    const RECT b = buttonRect();
    RECT item = client();
    InflateRect(&item, -3, -3);
    item.right = b.left - 1;
    info.rcItem = item;
    info.rcButton = b;
    info.stateButton = _dropped ? STATE_SYSTEM_PRESSED : 0;
    info.hwndCombo = _hwnd;
    info.hwndItem = nullptr;
    // The list exists from the first query on, so a caller can find it.
    info.hwndList = ensureList();
    return true;
}

LRESULT Combo::comboMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const auto text = reinterpret_cast<LPCWSTR>(lParam);
    switch (msg) {
    case CB_ADDSTRING:
        return addString(text != nullptr ? text : L"");
    case CB_INSERTSTRING:
        return insert(static_cast<int>(wParam), text != nullptr ? text : L"");
    case CB_DELETESTRING:
        return deleteString(wParam);
    case CB_RESETCONTENT:
        resetContent();
        return CB_OKAY;
    case CB_GETCOUNT:
        return count();
    case CB_GETCURSEL:
        return _sel;
    case CB_SETCURSEL:
        return setCurSel(wParam);
    case CB_GETLBTEXT:
        return getItemText(wParam, reinterpret_cast<LPWSTR>(lParam));
    case CB_GETLBTEXTLEN:
        return validIndex(wParam) ? static_cast<LRESULT>(_items[wParam].text.size()) : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        if (text == nullptr) {
            return CB_ERR;
        }
        return find(static_cast<int>(wParam), text, msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING:
        return selectString(static_cast<int>(wParam), text);
    case CB_GETITEMDATA:
        return validIndex(wParam) ? static_cast<LRESULT>(_items[wParam].data) : CB_ERR;
    case CB_SETITEMDATA:
        if (!validIndex(wParam)) {
            return CB_ERR;
        }
        _items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return CB_OKAY;
    case CB_SHOWDROPDOWN:
        if (wParam) {
            drop();
        } else {
            closeUp(false, -1);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return _dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam == 0) {
            return CB_ERR;
        }
        *reinterpret_cast<RECT*>(lParam) = droppedControlRect();
        return TRUE;
    case CB_GETITEMHEIGHT:
        return static_cast<int>(wParam) == -1 ? fieldHeight() : itemHeight();
    case CB_SETITEMHEIGHT:
        return setItemHeight(static_cast<int>(wParam), lParam);
    case CB_GETTOPINDEX:
        return _top;
    case CB_SETTOPINDEX:
        if (!validIndex(wParam)) {
            return CB_ERR;
        }
        scrollList(static_cast<int>(wParam));
        return CB_OKAY;
    case CB_GETDROPPEDWIDTH:
        return droppedWidth();
    case CB_SETDROPPEDWIDTH:
        _droppedWidth = static_cast<int>(wParam);
        return _droppedWidth;
    case CB_LIMITTEXT:
    case CB_SETEXTENDEDUI:
        return TRUE;
    case CB_GETEXTENDEDUI:
        return FALSE;
    case CB_GETCOMBOBOXINFO: {
        auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
        return info != nullptr && comboBoxInfo(*info) ? TRUE : FALSE;
    }
    default:
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    }
}

}  // namespace korvex::controls

using namespace korvex::controls;

KXAPI BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi)
{
    if (pcbi == nullptr || pcbi->cbSize != sizeof(COMBOBOXINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsWindow(hwndCombo)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hwndCombo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(pcbi)) ? TRUE : FALSE;
}
