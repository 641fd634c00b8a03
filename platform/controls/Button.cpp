// The "Button" class: push buttons, check boxes, radio buttons, group boxes.
#include <windows.h>

#include <algorithm>

#include "controls/Control.h"
#include "controls/ControlLook.h"

namespace korvex::controls {

namespace {

class Button : public Control {
public:
    using Control::Control;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    UINT kind() const { return style() & BS_TYPEMASK; }
    bool isPush() const
    {
        const UINT k = kind();
        return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_PUSHBOX || k == BS_USERBUTTON ||
               k == BS_OWNERDRAW || ((style() & BS_PUSHLIKE) && !isGroup());
    }
    bool isCheck() const
    {
        const UINT k = kind();
        return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
    }
    bool isRadio() const { return kind() == BS_RADIOBUTTON || kind() == BS_AUTORADIOBUTTON; }
    bool isGroup() const { return kind() == BS_GROUPBOX; }

    void setPushed(bool pushed);
    void click();
    void uncheckGroupSiblings();
    void paint(HDC dc) override;
    void paintPush(HDC dc, const RECT& r);
    void paintCheck(HDC dc, const RECT& r);
    void paintGroup(HDC dc, const RECT& r);
    void paintContent(HDC dc, RECT r, UINT format, COLORREF color);

    UINT _check = BST_UNCHECKED;
    bool _pushed = false;
    bool _captured = false;
    bool _spaceDown = false;
    HBITMAP _bitmap = nullptr;
};

void Button::setPushed(bool pushed)
{
    if (_pushed != pushed) {
        _pushed = pushed;
        invalidate();
    }
}

void Button::uncheckGroupSiblings()
{
    HWND p = parent();
    if (p == nullptr) {
        return;
    }
    // The group: from the nearest sibling at or before this one with WS_GROUP up to the
    // next one with WS_GROUP.
    HWND start = _hwnd;
    for (HWND h = _hwnd; h != nullptr; h = GetWindow(h, GW_HWNDPREV)) {
        start = h;
        if (GetWindowLongW(h, GWL_STYLE) & WS_GROUP) {
            break;
        }
    }
    for (HWND h = start; h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != start && (GetWindowLongW(h, GWL_STYLE) & WS_GROUP)) {
            break;
        }
        if (h != _hwnd && (SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) {
            SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

void Button::click()
{
    switch (kind()) {
    case BS_AUTOCHECKBOX: _check = _check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    case BS_AUTO3STATE: _check = (_check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
        _check = BST_CHECKED;
        uncheckGroupSiblings();
        break;
    default: break;
    }
    invalidate();
    notifyCommand(BN_CLICKED);
}

LRESULT Button::handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT common = 0;
    if (handleCommon(msg, wParam, lParam, common) || handlePaint(msg, wParam, common)) {
        return common;
    }
    switch (msg) {
    case WM_GETDLGCODE:
        if (isGroup()) {
            return DLGC_STATIC;
        }
        if (isRadio()) {
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        }
        if (isCheck()) {
            return DLGC_BUTTON;
        }
        return DLGC_BUTTON | (kind() == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_NCHITTEST:
        if (isGroup()) {
            return HTTRANSPARENT;
        }
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProcW(_hwnd, msg, wParam, lParam);
        invalidate();
        return r;
    }
    case WM_ENABLE:
        invalidate();
        return 0;
    case WM_SETFOCUS:
        invalidate();
        if (style() & BS_NOTIFY) {
            notifyCommand(BN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        if (_spaceDown) {
            _spaceDown = false;
            setPushed(false);
        }
        invalidate();
        if (style() & BS_NOTIFY) {
            notifyCommand(BN_KILLFOCUS);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (isGroup()) {
            return 0;
        }
        if (GetFocus() != _hwnd) {
            SetFocus(_hwnd);
        }
        SetCapture(_hwnd);
        _captured = true;
        setPushed(true);
        return 0;
    case WM_MOUSEMOVE:
        if (_captured) {
            const RECT c = client();
            setPushed(PtInRect(&c, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (_captured) {
            const RECT c = client();
            const bool inside = PtInRect(&c, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
            _captured = false;
            setPushed(false);
            ReleaseCapture();
            if (inside) {
                click();
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (_captured) {
            _captured = false;
            setPushed(false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && !isGroup()) {
            if (!_spaceDown) {
                _spaceDown = true;
                setPushed(true);
            }
            return 0;
        }
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE && _spaceDown) {
            _spaceDown = false;
            setPushed(false);
            click();
            return 0;
        }
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    case WM_CHAR:
        return 0;
    case BM_GETCHECK:
        return static_cast<LRESULT>(_check);
    case BM_SETCHECK: {
        UINT v = static_cast<UINT>(wParam);
        if (v > BST_INDETERMINATE || (v == BST_INDETERMINATE && kind() != BS_3STATE && kind() != BS_AUTO3STATE)) {
            v = v == BST_INDETERMINATE ? BST_CHECKED : v;
        }
        if ((isCheck() || isRadio() || (style() & BS_PUSHLIKE)) && _check != v) {
            _check = v;
            invalidate();
        }
        return 0;
    }
    case BM_GETSTATE:
        return static_cast<LRESULT>(_check | (_pushed ? BST_PUSHED : 0) | (focused() ? BST_FOCUS : 0));
    case BM_SETSTATE:
        setPushed(wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        const DWORD s = (style() & 0xFFFF0000u) | LOWORD(wParam);
        SetWindowLongW(_hwnd, GWL_STYLE, static_cast<LONG>(s));
        if (LOWORD(lParam)) {
            invalidate();
        }
        return 0;
    }
    case BM_CLICK:
        if (enabled() && !isGroup()) {
            click();
        }
        return 0;
    case BM_SETIMAGE:
        if (wParam == IMAGE_BITMAP) {
            HBITMAP old = _bitmap;
            _bitmap = reinterpret_cast<HBITMAP>(lParam);
            invalidate();
            return reinterpret_cast<LRESULT>(old);
        }
        return 0;
    case BM_GETIMAGE:
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(_bitmap) : 0;
    default:
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    }
}

void Button::paint(HDC dc)
{
    const RECT r = client();
    if (isGroup()) {
        paintGroup(dc, r);
    } else if (isPush()) {
        paintPush(dc, r);
    } else {
        paintCheck(dc, r);
    }
}

void Button::paintContent(HDC dc, RECT r, UINT format, COLORREF color)
{
    if ((style() & BS_BITMAP) && _bitmap != nullptr) {
        BITMAP bm{};
        if (GetObjectW(_bitmap, sizeof(bm), &bm) != 0) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, _bitmap);
            const int x = r.left + ((r.right - r.left) - bm.bmWidth) / 2;
            const int y = r.top + ((r.bottom - r.top) - bm.bmHeight) / 2;
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        return;
    }
    look::text(dc, font(), text(), r, format, color);
}

void Button::paintPush(HDC dc, const RECT& r)
{
    parentBrush(WM_CTLCOLORBTN, dc);
    const bool checkedLook = (style() & BS_PUSHLIKE) && _check == BST_CHECKED;
    const bool isDefault = kind() == BS_DEFPUSHBUTTON;
    const RECT inner = look::buttonFace(dc, r, _pushed || checkedLook, isDefault);
    const COLORREF color = GetSysColor(enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    paintContent(dc, inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE, color);
    if (focused()) {
        RECT f = r;
        InflateRect(&f, -4, -4);
        look::focusRect(dc, f);
    }
}

void Button::paintCheck(HDC dc, const RECT& r)
{
    HBRUSH b = parentBrush(WM_CTLCOLORSTATIC, dc);
    const COLORREF textColor = GetTextColor(dc);
    FillRect(dc, &r, b);
    const bool leftText = (style() & BS_LEFTTEXT) != 0;
    const int boxY = r.top + ((r.bottom - r.top) - look::kCheckBoxSize) / 2;
    const int boxX = leftText ? r.right - look::kCheckBoxSize : r.left;
    const UINT state = _check | (_pushed ? BST_PUSHED : 0);
    if (isRadio()) {
        RECT box{boxX, boxY, boxX + look::kCheckBoxSize, boxY + look::kCheckBoxSize};
        HBRUSH fill = GetSysColorBrush(_pushed || !enabled() ? COLOR_BTNFACE : COLOR_WINDOW);
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(enabled() ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
        HGDIOBJ ob = SelectObject(dc, fill);
        HGDIOBJ op = SelectObject(dc, pen);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        if (_check == BST_CHECKED) {
            SelectObject(dc, GetSysColorBrush(enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
            Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
        }
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(pen);
    } else {
        look::checkBox(dc, boxX, boxY, state, enabled());
    }
    RECT t = r;
    if (leftText) {
        t.right -= look::kCheckBoxSize + 4;
    } else {
        t.left += look::kCheckBoxSize + 4;
    }
    const COLORREF color = enabled() ? textColor : GetSysColor(COLOR_GRAYTEXT);
    const UINT format = (style() & BS_MULTILINE) ? DT_WORDBREAK : (DT_VCENTER | DT_SINGLELINE);
    paintContent(dc, t, format, color);
    if (focused()) {
        const SIZE s = look::textSize(dc, font(), text());
        const int h = look::lineHeight(dc, font());
        RECT f{t.left - 1, r.top + ((r.bottom - r.top) - h) / 2 - 1, 0, 0};
        f.right = std::min<LONG>(t.right, t.left + s.cx + 1);
        f.bottom = f.top + h + 2;
        look::focusRect(dc, f);
    }
}

void Button::paintGroup(HDC dc, const RECT& r)
{
    HBRUSH b = parentBrush(WM_CTLCOLORSTATIC, dc);
    const COLORREF textColor = GetTextColor(dc);
    FillRect(dc, &r, b);
    const int h = look::lineHeight(dc, font());
    RECT frame{r.left, r.top + h / 2, r.right, r.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::wstring t = text();
    if (!t.empty()) {
        const SIZE s = look::textSize(dc, font(), t);
        RECT tr{r.left + 8, r.top, r.left + 8 + s.cx + 4, r.top + h};
        FillRect(dc, &tr, b);
        tr.left += 2;
        look::text(dc, font(), t, tr, DT_SINGLELINE, enabled() ? textColor : GetSysColor(COLOR_GRAYTEXT));
    }
}

const bool registered = (registerControlClass(WC_BUTTONW, controlProc<Button>, CS_DBLCLKS, IDC_ARROW),
                         true);

}  // namespace

}  // namespace korvex::controls
