// The "Static" class: text labels, frames and rectangles.
#include <windows.h>

#include "controls/Control.h"
#include "controls/ControlLook.h"

namespace korvex::controls {

namespace {

class Static : public Control {
public:
    using Control::Control;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void paint(HDC dc) override;
    HANDLE _image = nullptr;
};

LRESULT Static::handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT common = 0;
    if (handleCommon(msg, wParam, lParam, common) || handlePaint(msg, wParam, common)) {
        return common;
    }
    switch (msg) {
    case WM_NCHITTEST:
        // Labels let the mouse through to what lies below them.
        if (!(style() & SS_NOTIFY)) {
            return HTTRANSPARENT;
        }
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProcW(_hwnd, msg, wParam, lParam);
        invalidate();
        return r;
    }
    case WM_ENABLE:
        invalidate();
        return 0;
    case WM_LBUTTONDOWN:
        if (style() & SS_NOTIFY) {
            notifyCommand(STN_CLICKED);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (style() & SS_NOTIFY) {
            notifyCommand(STN_DBLCLK);
        }
        return 0;
    case STM_SETIMAGE: {
        HANDLE old = _image;
        _image = reinterpret_cast<HANDLE>(lParam);
        invalidate();
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(_image);
    default:
        return DefWindowProcW(_hwnd, msg, wParam, lParam);
    }
}

void Static::paint(HDC dc)
{
    const RECT r = client();
    const DWORD s = style();
    const DWORD type = s & SS_TYPEMASK;
    HBRUSH b = parentBrush(WM_CTLCOLORSTATIC, dc);
    const COLORREF textColor = GetTextColor(dc);
    switch (type) {
    case SS_BLACKRECT: look::fillSys(dc, r, COLOR_WINDOWFRAME); return;
    case SS_GRAYRECT: look::fillSys(dc, r, COLOR_BTNSHADOW); return;
    case SS_WHITERECT: look::fillSys(dc, r, COLOR_WINDOW); return;
    case SS_BLACKFRAME: FillRect(dc, &r, b); look::frameColor(dc, r, GetSysColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FillRect(dc, &r, b); look::frameColor(dc, r, GetSysColor(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FillRect(dc, &r, b); look::frameColor(dc, r, GetSysColor(COLOR_WINDOW)); return;
    case SS_ETCHEDFRAME: {
        FillRect(dc, &r, b);
        RECT e = r;
        DrawEdge(dc, &e, EDGE_ETCHED, BF_RECT);
        return;
    }
    case SS_ETCHEDHORZ: {
        FillRect(dc, &r, b);
        RECT e = r;
        DrawEdge(dc, &e, EDGE_ETCHED, BF_TOP);
        return;
    }
    case SS_ETCHEDVERT: {
        FillRect(dc, &r, b);
        RECT e = r;
        DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
        return;
    }
    case SS_BITMAP: {
        FillRect(dc, &r, b);
        BITMAP bm{};
        if (_image != nullptr && GetObjectW(_image, sizeof(bm), &bm) != 0) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, _image);
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        return;
    }
    default: break;
    }
    FillRect(dc, &r, b);
    RECT t = r;
    if (s & SS_SUNKEN) {
        DrawEdge(dc, &t, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    }
    UINT format = 0;
    switch (type) {
    case SS_CENTER: format = DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format = DT_LEFT | DT_SINGLELINE; break;
    default: format = DT_LEFT | DT_WORDBREAK; break;
    }
    if (s & SS_CENTERIMAGE) {
        format = (format & ~UINT(DT_WORDBREAK)) | DT_SINGLELINE | DT_VCENTER;
    }
    if (s & SS_NOPREFIX) {
        format |= DT_NOPREFIX;
    }
    if ((s & SS_ELLIPSISMASK) != 0) {
        format |= DT_END_ELLIPSIS | DT_SINGLELINE;
        format &= ~UINT(DT_WORDBREAK);
    }
    look::text(dc, font(), text(), t, format, enabled() ? textColor : GetSysColor(COLOR_GRAYTEXT));
}

const bool registered = (registerControlClass(WC_STATICW, controlProc<Static>, 0, IDC_ARROW), true);

}  // namespace

}  // namespace korvex::controls
