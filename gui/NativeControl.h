// The base of every toolkit object that wraps a native child window, and the common
// part of the wrapped controls (buttons, labels, choice, slider, text box, panels).
//
// A wrapped control is a child window made on a parent window handle, found again from
// its handle through the window's user data (a NativeBaseObject*), and subclassed: its
// procedure is replaced by the toolkit's, which passes every message on to the saved
// one. The parent panel brings the notifications addressed to the parent back to the
// control's handleMessage. The native window owns the object: WM_DESTROY deletes it
// (deferred while one of its calls runs, see NativeOwned.h); no destructor destroys the
// native window.
//
// Geometry is kept in floats and truncated toward zero for every native call.
// Application thread only.
#pragma once

#include <windows.h>

#include <string>

#include "gui/DrawContext.h"
#include "gui/NativeOwned.h"

namespace korvex::KVX {

// The WM_PAINT steps of every toolkit window that paints itself: only with a non-empty
// update rectangle (asked for with erasing, so that the class brush or the control
// clears first) BeginPaint, a DrawContext over the paint device context with the update
// rectangle's size, paint(context, update), EndPaint; true. False, with nothing done,
// for an empty update rectangle: the message then goes on as usual.
template <typename Paint>
bool paintUpdate(HWND hwnd, Paint paint)
{
    RECT update{};
    if (!GetUpdateRect(hwnd, &update, TRUE))
        return false;
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    DrawContext context(hdc, Size{static_cast<float>(update.right - update.left),
                                  static_cast<float>(update.bottom - update.top)});
    paint(context, update);
    EndPaint(hwnd, &ps);
    return true;
}

class NativeBaseObject : public NativeOwned {
public:
    ~NativeBaseObject() override = default;
    // A notification the parent received on this object's behalf (WM_COMMAND,
    // WM_HSCROLL with the control as lParam).
    virtual int handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The toolkit object attached to a native window, or null.
    static NativeBaseObject* fromHWND(HWND hwnd);
};

class NativeControl : public NativeBaseObject {
public:
    // Stores the values and makes nothing; each concrete control makes its window.
    // parent: the toolkit object that holds the control (not owned).
    NativeControl(NativeOwned* parent, Point position, Size size, const std::wstring& name, int id);
    ~NativeControl() override;

    virtual HWND getHWND() const { return _hwnd; }
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const;
    virtual void unusedControl6(int) {}
    virtual void unusedControl7(int) {}
    virtual void unusedControl8() {}
    // Store the value and move the native window without repainting.
    virtual void setPosition(float x, float y);
    virtual void setSize(float width, float height);
    virtual void unusedControl11() {}
    virtual void unusedControl12(int) {}
    virtual void unusedControl13(int, int) {}

    int getId() const { return _id; }
    const Point& getPosition() const { return _position; }
    const Size& getSize() const { return _size; }
    const std::wstring& getName() const { return _name; }
    NativeOwned* getParentObject() const { return _parent; }
    // ShowWindow; not remembered.
    void show(bool visible);
    void toForeground();

    WNDPROC getSavedWindowProc() const { return _savedProc; }
    // Passes a message to the saved procedure (CallWindowProcW).
    LRESULT callWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // True when hwnd's procedure is the toolkit's subclass procedure, that is, the window
    // is a wrapped control whose user data is a toolkit object.
    static bool isWrappedControl(HWND hwnd);

protected:
    // The common creation steps: CreateWindowExW with exStyle (the caller adds the
    // default extended style), the native class, text and style, the stored geometry
    // (extraHeight added to the native height only), the parent, no menu, the toolkit's
    // instance handle; WM_SETFONT with DEFAULT_GUI_FONT when setFont; then, unless
    // deferSubclass, subclass and attach. A failed creation leaves a null handle.
    void createControl(HWND parentWindow, const wchar_t* nativeClass, const std::wstring& text, DWORD style,
                       DWORD exStyle, bool setFont, int extraHeight = 0, bool deferSubclass = false);
    // Replaces the window procedure with subclassProc (keeping the old one) and stores
    // the object in the user data.
    void subclass();
    // Stores the object in the native window's user data again.
    void attachObject();

    // Every message of the subclassed window except WM_DESTROY; by default the saved
    // procedure's answer.
    virtual LRESULT controlMessage(UINT message, WPARAM wParam, LPARAM lParam);

    Point _position;
    Size _size;
    std::wstring _name;
    int _id = 0;
    HWND _hwnd = nullptr;
    NativeOwned* _parent = nullptr;
    WNDPROC _savedProc = nullptr;

private:
    // WM_DESTROY: detach, put the saved procedure back, delete the object (deferred while
    // one of its calls runs), pass WM_DESTROY on. Everything else: controlMessage.
    static LRESULT CALLBACK subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace korvex::KVX
