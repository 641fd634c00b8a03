// The toolkit's top-level window: a captioned native window of class "KVXWindowClass",
// found from its handle through the window's user data, that paints an optional solid
// background, remembers the visibility it was last given, carries an integer user id and
// asks its listeners before closing.
//
// The native window owns the object: on WM_DESTROY the window procedure detaches the
// object (user data 0) and deletes it (deferred while one of its calls runs, see
// NativeOwned.h). The destructor never destroys the native window, so an object is
// deleted only through WM_DESTROY.
//
// Application thread only: it creates, shows, paints and destroys windows and calls the
// listeners.
#pragma once

#include <windows.h>

#include <string>

#include "gui/DrawContext.h"
#include "gui/ListenerMap.h"
#include "gui/NativeOwned.h"
#include "gui/SolidBackground.h"
#include "gui/WindowListener.h"

namespace korvex::KVX {

class Window : public NativeOwned {
public:
    // exFlags: 1 adds WS_EX_TOOLWINDOW to the toolkit's default extended style.
    // styleFlags: the style is WS_CAPTION | WS_SYSMENU; 2 adds WS_MINIMIZEBOX, 4 adds
    // WS_MAXIMIZEBOX. The window is made hidden, without a sizing border; geometry is
    // truncated toward zero. A window that cannot be made keeps a null handle, silently.
    Window(Point position, Size size, int exFlags, int styleFlags, const std::wstring& title,
           const std::wstring& name);
    // Forgets the listeners (neither told nor deleted); leaves the native window alone.
    ~Window() override;

    // SW_SHOW or SW_HIDE, and remembers the flag.
    virtual void show(bool visible);
    virtual void unusedWindow3() {}
    virtual int unusedWindow4() { return 0; }
    virtual void unusedWindow5(int) {}
    virtual void unusedWindow6() {}
    virtual void unusedWindow7(int) {}
    virtual void unusedWindow8(int) {}
    virtual void unusedWindow9(int) {}
    // Fills the client area with the background colour when one is set (alpha unused);
    // without one, draws nothing: the class brush has erased it already.
    virtual void paint(DrawContext& context);
    // The flag last given to show, not the native state.
    virtual bool isVisible() const { return _visible; }
    virtual HWND getHWND() const { return _hwnd; }
    virtual bool hasBackground() const { return _background.isSet(); }
    // Red, green, blue (0 to 1) and alpha (0 to 255).
    virtual const float* getBackground() const { return _background.colour(); }
    virtual void setBackground(const float colour[4]);
    // The handle child panels and controls are made on: the window's own.
    virtual HWND getContainerHWND() const { return _hwnd; }
    virtual void unusedWindow17(int) {}
    virtual void unusedWindow18() {}
    virtual void unusedWindow19(int) {}
    virtual void unusedWindow20() {}
    virtual void unusedWindow21(int) {}
    virtual void unusedWindow22(int) {}
    virtual void unusedWindow23(int) {}
    virtual void unusedWindow24(int) {}
    virtual void unusedWindow25(int) {}
    virtual void unusedWindow26(int) {}
    virtual void unusedWindow27(int) {}
    virtual void unusedWindow28(int, int) {}
    virtual void unusedWindow29(int) {}
    virtual void setUserId(int userId) { _userId = userId; }
    virtual int getUserId() const { return _userId; }
    // Ids count from 1 and are never reused; the same listener added twice gets two.
    virtual int addListener(WindowListener* listener);
    // False when no listener has that id.
    virtual bool removeListener(int id);
    // Asks the listeners in ascending id order with the user id; the first refusal ends
    // the round with false, and the later listeners are not asked. True with none.
    // A listener that destroys the window makes the answer false; the object is deleted
    // when canClose returns (or when the caller's own CallScope ends: a caller that uses
    // the object after canClose holds one around both).
    virtual bool canClose();

    const std::wstring& getName() const { return _name; }

    // The procedure of "KVXWindowClass" and "KVXWindowClassBG".
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Registers the class pair, then makes the common controls ready whatever became of
    // the registrations.
    static bool registerWindowClass(HINSTANCE instance);
    static bool unregisterWindowClass(HINSTANCE instance);

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

private:
    ListenerMap<WindowListener> _listeners;
    int _userId = 0;
    std::wstring _name;
    HWND _hwnd = nullptr;
    SolidBackground _background;
    bool _visible = false;
};

}  // namespace korvex::KVX
