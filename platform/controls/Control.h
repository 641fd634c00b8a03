// The base of the window system's controls: one C++ object per control window, kept in
// the first window-extra slot of the control's class (GWLP_USERDATA stays the
// program's). The object is made at WM_NCCREATE and deleted after WM_NCDESTROY; it is
// used on the control's own thread only, so it needs no lock.
#pragma once

#include <windows.h>

#include <string>

namespace korvex::controls {

class Control {
public:
    explicit Control(HWND hwnd) : _hwnd(hwnd) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The control's answer to a message; the default is DefWindowProcW's.
    virtual LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND hwnd() const { return _hwnd; }
    HWND parent() const { return GetParent(_hwnd); }
    int id() const { return GetDlgCtrlID(_hwnd); }
    DWORD style() const { return static_cast<DWORD>(GetWindowLongW(_hwnd, GWL_STYLE)); }
    bool enabled() const { return IsWindowEnabled(_hwnd) != FALSE; }
    bool focused() const { return GetFocus() == _hwnd; }
    HFONT font() const;
    RECT client() const;
    std::wstring text() const;

    // WM_COMMAND (MAKEWPARAM(id, code), hwnd) to the parent.
    LRESULT notifyCommand(WORD code);
    // WM_NOTIFY to the parent; fills the header's window, id and code.
    LRESULT notify(NMHDR& header, UINT code);
    // The parent's brush for this control (WM_CTLCOLOR*), which also sets up the
    // context's colours; the system brush when the parent has none.
    HBRUSH parentBrush(UINT ctlColorMsg, HDC dc);
    void invalidate() { InvalidateRect(_hwnd, nullptr, TRUE); }

    // Nesting of handle() calls, so a control destroyed from inside one of its own
    // notifications is deleted only when the outermost call has returned.
    int depth = 0;
    bool dead = false;

protected:
    // The common answers of controls: WM_SETFONT / WM_GETFONT.
    bool handleCommon(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Draws the whole client area; called by handlePaint. The default draws nothing.
    virtual void paint(HDC dc);
    // The answers of a control that draws itself with paint(): WM_PAINT, WM_PRINTCLIENT
    // (into the context in wParam), and WM_ERASEBKGND, which erases nothing since paint()
    // covers the client area.
    bool handlePaint(UINT msg, WPARAM wParam, LRESULT& result);

    HWND _hwnd;
    HFONT _font = nullptr;
};

// The window procedure of a control class T (T(HWND) constructs the object).
template <class T>
LRESULT CALLBACK controlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, 0));
    if (self == nullptr) {
        if (msg != WM_NCCREATE) {
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
        self = new T(hwnd);
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(self));
    }
    ++self->depth;
    const LRESULT r = self->handle(msg, wParam, lParam);
    --self->depth;
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, 0, 0);
        self->dead = true;
    }
    if (self->dead && self->depth == 0) {
        delete self;
    }
    return r;
}

// Registers a control class of the window system (from a static initialiser).
void registerControlClass(const wchar_t* name, WNDPROC proc, UINT classStyle, LPCWSTR cursor);

}  // namespace korvex::controls
