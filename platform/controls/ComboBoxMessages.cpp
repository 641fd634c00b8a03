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
    invalidate();
    if (_list != nullptr) {
        InvalidateRect(_list, nullptr, TRUE);
    }
    return index;
}


LRESULT Combo::comboMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case CB_ADDSTRING: {
        const std::wstring t = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        int index = count();
        if (style() & CBS_SORT) {
            index = 0;
            while (index < count() &&
                   compareNoCase(_items[static_cast<size_t>(index)].text, t) <= 0) {
                ++index;
            }
        }
        return insert(index, t);
    }
    case CB_INSERTSTRING:
        return insert(static_cast<int>(wParam), lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"");
    case CB_DELETESTRING: {
        if (!validIndex(wParam)) {
            return CB_ERR;
        }
        const int i = static_cast<int>(wParam);
        _items.erase(_items.begin() + i);
        if (_sel == i) {
            _sel = -1;
        } else if (_sel > i) {
            --_sel;
        }
        if (_hot >= count()) {
            _hot = count() - 1;
        }
        invalidate();
        if (_list != nullptr) {
            InvalidateRect(_list, nullptr, TRUE);
        }
        return count();
    }
    case CB_RESETCONTENT:
        _items.clear();
        _sel = -1;
        _hot = -1;
        _top = 0;
        invalidate();
        if (_list != nullptr) {
            InvalidateRect(_list, nullptr, TRUE);
        }
        return CB_OKAY;
    case CB_GETCOUNT:
        return count();
    case CB_GETCURSEL:
        return _sel;
    case CB_SETCURSEL:
        if (!validIndex(wParam)) {
            _sel = -1;
            invalidate();
            return CB_ERR;
        }
        _sel = static_cast<int>(wParam);
        invalidate();
        return _sel;
    case CB_GETLBTEXT: {
        if (!validIndex(wParam) || lParam == 0) {
            return CB_ERR;
        }
        const std::wstring& t = _items[wParam].text;
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        t.copy(out, t.size());
        out[t.size()] = 0;
        return static_cast<LRESULT>(t.size());
    }
    case CB_GETLBTEXTLEN:
        return validIndex(wParam) ? static_cast<LRESULT>(_items[wParam].text.size()) : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        if (lParam == 0) {
            return CB_ERR;
        }
        return find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        if (lParam == 0) {
            return CB_ERR;
        }
        const int i = find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
        if (i >= 0) {
            _sel = i;
            invalidate();
        }
        return i;
    }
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
    case CB_GETDROPPEDCONTROLRECT: {
        if (lParam == 0) {
            return CB_ERR;
        }
        RECT wr;
        GetWindowRect(_hwnd, &wr);
        auto* out = reinterpret_cast<RECT*>(lParam);
        *out = RECT{wr.left, wr.top, wr.left + std::max<int>(wr.right - wr.left, _droppedWidth),
                    wr.bottom + rows() * itemHeight() + 2};
        return TRUE;
    }
    case CB_GETITEMHEIGHT:
        return static_cast<int>(wParam) == -1 ? fieldHeight() : itemHeight();
    case CB_SETITEMHEIGHT:
        if (lParam <= 0 || lParam > 255) {
            return CB_ERR;
        }
        if (static_cast<int>(wParam) != -1) {
            _itemHeight = static_cast<int>(lParam);
        }
        fitHeight();
        invalidate();
        return CB_OKAY;
    case CB_GETTOPINDEX:
        return _top;
    case CB_SETTOPINDEX:
        if (!validIndex(wParam)) {
            return CB_ERR;
        }
        scrollList(static_cast<int>(wParam));
        return CB_OKAY;
    case CB_GETDROPPEDWIDTH: {
        RECT wr;
        GetWindowRect(_hwnd, &wr);
        return std::max<int>(wr.right - wr.left, _droppedWidth);
    }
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
        if (info == nullptr || info->cbSize != sizeof(COMBOBOXINFO)) {
            return FALSE;
        }
        const RECT b = buttonRect();
        RECT item = client();
        InflateRect(&item, -3, -3);
        item.right = b.left - 1;
        info->rcItem = item;
        info->rcButton = b;
        info->stateButton = _dropped ? STATE_SYSTEM_PRESSED : 0;
        info->hwndCombo = _hwnd;
        info->hwndItem = nullptr;
        // The list exists from the first query on, so a caller can find it.
        info->hwndList = ensureList();
        return TRUE;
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
