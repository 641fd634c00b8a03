// The "ComboBox" class: the closed field, the open list, mouse and keys, painting. The
// CB_* messages are in ComboBoxMessages.cpp.
#include "controls/ComboBox.h"

#include <algorithm>

#include "controls/ControlLook.h"
#include "core/WideText.h"
#include "posix/PlatformText.h"

namespace korvex::controls {

namespace {

constexpr const wchar_t* kListClass = L"ComboLBox";

Combo* comboOf(HWND combo)
{
    wchar_t name[16] = {};
    if (combo == nullptr || GetClassNameW(combo, name, 16) == 0 || !win::equalsNoCase(name, WC_COMBOBOXW)) {
        return nullptr;
    }
    return static_cast<Combo*>(reinterpret_cast<Control*>(GetWindowLongPtrW(combo, 0)));
}


}  // namespace

int Combo::itemHeight()
{
    if (_itemHeight > 0) {
        return _itemHeight;
    }
    HDC dc = GetDC(_hwnd);
    const int h = look::lineHeight(dc, font()) + 2;
    ReleaseDC(_hwnd, dc);
    return h;
}

int Combo::borderHeight()
{
    RECT wr;
    GetWindowRect(_hwnd, &wr);
    return std::max<int>(0, (wr.bottom - wr.top) - client().bottom);
}

void Combo::fitHeight()
{
    RECT wr;
    GetWindowRect(_hwnd, &wr);
    SetWindowPos(_hwnd, nullptr, 0, 0, wr.right - wr.left, fieldHeight() + borderHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Combo::rows()
{
    const int ih = itemHeight();
    const int room = std::max(ih, _dropHeight - fieldHeight() - 2);
    const int fit = std::max(1, room / ih);
    return std::max(1, std::min(fit, std::max(1, count())));
}

RECT Combo::buttonRect()
{
    RECT r = client();
    InflateRect(&r, -2, -2);
    r.left = std::max(r.left, r.right - look::kScrollBarWidth);
    return r;
}


HWND Combo::ensureList()
{
    if (_list == nullptr || !IsWindow(_list)) {
        HWND top = GetAncestor(_hwnd, GA_ROOT);
        _list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kListClass, L"",
                                WS_POPUP | WS_CLIPSIBLINGS, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
        if (_list != nullptr) {
            SetWindowLongPtrW(_list, 0, reinterpret_cast<LONG_PTR>(_hwnd));
        }
    }
    return _list;
}

void Combo::ensureHotVisible()
{
    const int r = rows();
    if (_hot >= 0) {
        if (_hot < _top) {
            _top = _hot;
        } else if (_hot >= _top + r) {
            _top = _hot - r + 1;
        }
    }
    _top = std::clamp(_top, 0, std::max(0, count() - r));
}

void Combo::drop()
{
    if (_dropped || !enabled()) {
        return;
    }
    notifyCommand(CBN_DROPDOWN);
    if (!IsWindow(_hwnd)) {
        return;
    }
    if (ensureList() == nullptr) {
        return;
    }
    _hot = _sel;
    _top = 0;
    ensureHotVisible();
    RECT wr;
    GetWindowRect(_hwnd, &wr);
    const int height = rows() * itemHeight() + 2;
    const int width = std::max<int>(wr.right - wr.left, _droppedWidth);
    int y = wr.bottom;
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && wr.top - height >= 0) {
        y = wr.top - height;
    }
    _dropped = true;
    SetWindowPos(_list, HWND_TOPMOST, wr.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(_list, nullptr, TRUE);
    SetCapture(_list);
    invalidate();
}

void Combo::closeUp(bool commit, int index)
{
    if (!_dropped) {
        return;
    }
    _dropped = false;
    _thumbDrag = false;
    if (_list != nullptr) {
        ShowWindow(_list, SW_HIDE);
        if (GetCapture() == _list) {
            ReleaseCapture();
        }
    }
    invalidate();
    if (commit && index >= 0 && index < count()) {
        const bool changed = index != _sel;
        _sel = index;
        invalidate();
        if (changed) {
            notifyCommand(CBN_SELCHANGE);
        }
        notifyCommand(CBN_SELENDOK);
    } else {
        notifyCommand(CBN_SELENDCANCEL);
    }
    notifyCommand(CBN_CLOSEUP);
}

void Combo::userSelect(int index)
{
    if (index < 0 || index >= count() || index == _sel) {
        return;
    }
    _sel = index;
    invalidate();
    notifyCommand(CBN_SELCHANGE);
}

void Combo::moveHot(int index)
{
    if (count() == 0) {
        return;
    }
    _hot = std::clamp(index, 0, count() - 1);
    ensureHotVisible();
    if (_list != nullptr) {
        InvalidateRect(_list, nullptr, TRUE);
    }
}

RECT Combo::listScrollRect(HWND list)
{
    RECT r;
    GetClientRect(list, &r);
    InflateRect(&r, -1, -1);
    r.left = std::max(r.left, r.right - look::kScrollBarWidth);
    return r;
}

int Combo::listIndexAt(HWND list, POINT pt)
{
    RECT r;
    GetClientRect(list, &r);
    InflateRect(&r, -1, -1);
    if (listHasScrollBar()) {
        r.right -= look::kScrollBarWidth;
    }
    if (!PtInRect(&r, pt)) {
        return -1;
    }
    const int i = _top + (pt.y - r.top) / itemHeight();
    return i < count() ? i : -1;
}

void Combo::scrollList(int first)
{
    _top = std::clamp(first, 0, std::max(0, count() - rows()));
    if (_list != nullptr) {
        InvalidateRect(_list, nullptr, TRUE);
    }
}

LRESULT Combo::listMessage(HWND list, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(list, &ps);
        if (dc != nullptr) {
            paintList(list, dc);
            EndPaint(list, &ps);
        }
        return 0;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (_thumbDrag) {
            const RECT sr = listScrollRect(list);
            scrollList(look::scrollFirstForThumbTop(sr, pt.y - _thumbOffset, rows(), count()));
            return 0;
        }
        const int i = listIndexAt(list, pt);
        if (i >= 0 && i != _hot) {
            _hot = i;
            InvalidateRect(list, nullptr, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT c;
        GetClientRect(list, &c);
        if (!PtInRect(&c, pt)) {
            // Outside the list (the combo box's own field included): close it.
            closeUp(false, -1);
            return 0;
        }
        if (listHasScrollBar()) {
            const RECT sr = listScrollRect(list);
            switch (look::scrollBarHit(sr, _top, rows(), count(), pt)) {
            case look::ScrollPart::LineUp: scrollList(_top - 1); return 0;
            case look::ScrollPart::LineDown: scrollList(_top + 1); return 0;
            case look::ScrollPart::PageUp: scrollList(_top - rows()); return 0;
            case look::ScrollPart::PageDown: scrollList(_top + rows()); return 0;
            case look::ScrollPart::Thumb:
                _thumbDrag = true;
                _thumbOffset = pt.y - look::scrollThumb(sr, _top, rows(), count()).top;
                return 0;
            case look::ScrollPart::None: break;
            }
        }
        const int i = listIndexAt(list, pt);
        if (i >= 0) {
            _hot = i;
            InvalidateRect(list, nullptr, TRUE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (_thumbDrag) {
            _thumbDrag = false;
            return 0;
        }
        const int i = listIndexAt(list, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (i >= 0) {
            closeUp(true, i);
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        scrollList(_top - 3 * notches);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (_dropped) {
            closeUp(false, -1);
        }
        return 0;
    default:
        return DefWindowProcW(list, msg, wParam, lParam);
    }
}

void Combo::onWindowPosChanging(WINDOWPOS* wp)
{
    // The height given is that of the open control; the closed one is one item high.
    const int closed = fieldHeight() + borderHeight();
    if (wp != nullptr && !(wp->flags & SWP_NOSIZE) && wp->cy != closed) {
        _dropHeight = wp->cy;
        wp->cy = closed;
    }
}

void Combo::pressField()
{
    if (GetFocus() != _hwnd) {
        SetFocus(_hwnd);
        if (GetFocus() != _hwnd) {
            return;
        }
    }
    if (_dropped) {
        closeUp(false, -1);
    } else {
        drop();
    }
}

void Combo::toggleByKey()
{
    if (_dropped) {
        closeUp(true, _hot);
    } else {
        drop();
    }
}

void Combo::onKeyDown(WPARAM key)
{
    const int base = _dropped ? _hot : _sel;
    int target = -2;
    switch (key) {
    case VK_F4:
        toggleByKey();
        return;
    case VK_RETURN:
        if (_dropped) {
            closeUp(true, _hot);
        }
        return;
    case VK_ESCAPE:
        if (_dropped) {
            closeUp(false, -1);
        }
        return;
    case VK_UP:
    case VK_LEFT: target = base < 0 ? 0 : base - 1; break;
    case VK_DOWN:
    case VK_RIGHT: target = base + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count() - 1; break;
    case VK_PRIOR: target = std::max(0, base - rows() + 1); break;
    case VK_NEXT: target = base + rows() - 1; break;
    default: return;
    }
    if (count() == 0) {
        return;
    }
    target = std::clamp(target, 0, count() - 1);
    if (_dropped) {
        moveHot(target);
    } else {
        userSelect(target);
    }
}

void Combo::onChar(wchar_t c)
{
    if (c < 0x20) {
        return;
    }
    const int i = find(_dropped ? _hot : _sel, std::wstring(1, c), false);
    if (i >= 0) {
        if (_dropped) {
            moveHot(i);
        } else {
            userSelect(i);
        }
    }
}

size_t Combo::getText(WPARAM size, LPWSTR out) const
{
    static const std::wstring kNone;
    return platform::copyToBuffer(_sel >= 0 ? _items[static_cast<size_t>(_sel)].text : kNone, out, size);
}

LRESULT Combo::setText(LPCWSTR text)
{
    const int i = text != nullptr ? find(-1, text, true) : CB_ERR;
    if (i < 0) {
        return CB_ERR;
    }
    _sel = i;
    invalidate();
    return TRUE;
}

LRESULT Combo::handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT painted = 0;
    if (handlePaint(msg, wParam, painted)) {
        return painted;
    }
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs != nullptr) {
            _dropHeight = cs->cy;
        }
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
        fitHeight();
        return 0;
    case WM_WINDOWPOSCHANGING:
        onWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_SETFONT:
        _font = reinterpret_cast<HFONT>(wParam);
        fitHeight();
        if (LOWORD(lParam)) {
            invalidate();
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(_font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (_dropped ? DLGC_WANTMESSAGE : 0);
    case WM_ENABLE:
        if (!wParam) {
            closeUp(false, -1);
        }
        invalidate();
        return 0;
    case WM_SHOWWINDOW:
        if (!wParam) {
            closeUp(false, -1);
        }
        return 0;
    case WM_SETFOCUS:
        invalidate();
        notifyCommand(CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        closeUp(false, -1);
        invalidate();
        notifyCommand(CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        pressField();
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            toggleByKey();
            return 0;
        }
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
        onKeyDown(wParam);
        return 0;
    case WM_CHAR:
        onChar(static_cast<wchar_t>(wParam));
        return 0;
    case WM_DESTROY:
        if (_list != nullptr) {
            _dropped = false;
            DestroyWindow(_list);
            _list = nullptr;
        }
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    case WM_GETTEXT:
        return static_cast<LRESULT>(getText(wParam, reinterpret_cast<LPWSTR>(lParam)));
    case WM_GETTEXTLENGTH:
        return _sel >= 0 ? static_cast<LRESULT>(_items[static_cast<size_t>(_sel)].text.size()) : 0;
    case WM_SETTEXT:
        return setText(reinterpret_cast<LPCWSTR>(lParam));
    default:
        if (msg >= CB_GETEDITSEL && msg <= CB_GETCOMBOBOXINFO) {
            return comboMessage(msg, wParam, lParam);
        }
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    }
}

void Combo::paint(HDC dc)
{
    const RECT r = client();
    parentBrush(WM_CTLCOLOREDIT, dc);
    RECT inner = look::sunkenField(dc, r);
    look::fillSys(dc, inner, enabled() ? COLOR_WINDOW : COLOR_BTNFACE);
    const RECT b = buttonRect();
    look::arrow(dc, look::buttonFace(dc, b, _dropped, false), look::Arrow::Down, enabled());
    RECT t{inner.left + 1, inner.top + 1, b.left - 1, inner.bottom - 1};
    COLORREF color = GetSysColor(enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    const bool focusLook = focused() && !_dropped;
    if (focusLook) {
        look::fillSys(dc, t, COLOR_HIGHLIGHT);
        color = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    if (_sel >= 0) {
        RECT tt = t;
        tt.left += 2;
        look::text(dc, font(), _items[static_cast<size_t>(_sel)].text, tt,
                   DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, color);
    }
    if (focusLook) {
        look::focusRect(dc, t);
    }
}

void Combo::paintList(HWND list, HDC dc)
{
    RECT r;
    GetClientRect(list, &r);
    look::fillSys(dc, r, COLOR_WINDOW);
    look::frameColor(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
    const bool bar = listHasScrollBar();
    RECT items = r;
    if (bar) {
        items.right -= look::kScrollBarWidth;
        look::verticalScrollBar(dc, listScrollRect(list), _top, rows(), count(), true);
    }
    const int ih = itemHeight();
    for (int i = _top, y = items.top; i < count() && y < items.bottom; ++i, y += ih) {
        RECT row{items.left, y, items.right, std::min<LONG>(y + ih, items.bottom)};
        COLORREF color = GetSysColor(COLOR_WINDOWTEXT);
        if (i == _hot) {
            look::fillSys(dc, row, COLOR_HIGHLIGHT);
            color = GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        RECT tr = row;
        tr.left += 3;
        look::text(dc, font(), _items[static_cast<size_t>(i)].text, tr,
                   DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, color);
    }
}

namespace {

LRESULT CALLBACK listProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND combo = reinterpret_cast<HWND>(GetWindowLongPtrW(list, 0));
    if (Combo* c = combo != nullptr ? comboOf(combo) : nullptr) {
        // A parent may destroy the combo box from a notification the list causes: the
        // object then outlives the call, as it does for the combo's own messages.
        ++c->depth;
        const LRESULT r = c->listMessage(list, msg, wParam, lParam);
        --c->depth;
        if (c->dead && c->depth == 0) {
            delete c;
        }
        return r;
    }
    return DefWindowProcW(list, msg, wParam, lParam);
}

const bool registered = (registerControlClass(WC_COMBOBOXW, controlProc<Combo>, CS_DBLCLKS, IDC_ARROW),
                         registerControlClass(kListClass, listProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW), true);

}  // namespace

}  // namespace korvex::controls
