// A child window (class "KVXPanelClass") that holds native controls inside a toolkit
// window: it paints an optional solid background and brings the notifications Windows
// sends to a parent (WM_COMMAND, WM_HSCROLL) back to the toolkit object of the control
// that sent them.
//
// A notification is handed on only when its lParam names a direct child of the panel
// that is a wrapped toolkit control (NativeControl::isWrappedControl); any other
// window's user data is not taken for a toolkit object.
//
// Owned by its native window: WM_DESTROY deletes the object; its destructor never
// destroys the window. Panels are not subclassed: the class procedure is the panel's.
// The listeners are kept but never called by the panel, and not owned.
// Application thread only.
#pragma once

#include <windows.h>

#include <string>

#include "gui/ListenerMap.h"
#include "gui/NativeControl.h"
#include "gui/SolidBackground.h"

namespace korvex::KVX {

// What a panel's listeners are: the panel itself tells them nothing.
class PanelListener {
public:
    virtual ~PanelListener() = default;
};

class Panel : public NativeControl {
public:
    // Makes the panel's window: the default extended style, window text = name,
    // WS_CHILD | WS_VISIBLE, no child id. parent: the toolkit object holding the panel.
    Panel(NativeOwned* parent, HWND parentWindow, Point position, Size size, int id, const std::wstring& name);
    ~Panel() override;

    virtual void unusedPanel14(int) {}
    // With the background flag, fills (0, 0) to the stored size with the colour; else
    // nothing (the class brush has erased the area).
    virtual void paint(DrawContext& context);
    virtual void unusedPanel16(int, int) {}
    virtual void unusedPanel17(int, int, int) {}
    virtual void unusedPanel18(int, int, int) {}
    virtual void unusedPanel19(int, int, int) {}
    virtual void unusedPanel20(int, int, int) {}
    virtual void unusedPanel21() {}
    virtual void unusedPanel22(int) {}
    virtual void unusedPanel23(int, int) {}
    virtual bool hasBackground() const { return _background.isSet(); }
    // Red, green, blue (0 to 1), alpha (0 to 255, not used for painting).
    virtual const float* getBackground() const { return _background.colour(); }
    virtual void setBackground(const float colour[4]);
    virtual int addListener(PanelListener* listener);
    // False when no listener has that id.
    virtual bool removeListener(int id);
    // Stores the object in the native window's user data again.
    virtual void attach();

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static bool registerWindowClass(HINSTANCE instance);
    static bool unregisterWindowClass(HINSTANCE instance);

    // The toolkit object of the control that sent a parent notification to panel, or
    // null when sender is not a wrapped control directly inside it.
    static NativeBaseObject* senderObject(HWND panel, HWND sender);

private:
    ListenerMap<PanelListener> _listeners;
    SolidBackground _background;
};

}  // namespace korvex::KVX
