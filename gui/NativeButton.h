// A push button ("BUTTON"), or an automatic check box, wrapped as a toolkit control.
// The parent panel brings the button's BN_CLICKED here (handleMessage), and the button
// tells its listeners with its control id.
//
// Owned by its native window (see NativeControl.h); the listeners are not owned.
// Application thread only.
#pragma once

#include <string>

#include "gui/KVXButtonListener.h"
#include "gui/ListenerMap.h"
#include "gui/NativeControl.h"

namespace korvex::KVX {

class NativeButton : public NativeControl {
public:
    // Makes the button with the default extended style, WS_CHILD | WS_VISIBLE (and
    // BS_AUTOCHECKBOX with checkBox) and the default GUI font.
    NativeButton(NativeOwned* parent, HWND parentWindow, Point position, Size size, const std::wstring& text,
                 bool checkBox, const std::wstring& name, int id);
    ~NativeButton() override;

    // BN_CLICKED (notification code 0 in the high word of wParam; the message itself is
    // not examined): notify. Result 0.
    int handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Calls buttonPressed with the control id on every listener, in ascending listener
    // id order. A listener that destroys the window ends the loop; the object is then
    // deleted when the outermost call returns.
    virtual void notify();
    virtual void unusedButton15(int) {}
    // The new listener's id (from 1, never reused).
    virtual int addListener(KVXButtonListener* listener);
    // False when no listener has that id.
    virtual bool removeListener(int id);
    // Stores the object in the native window's user data again.
    virtual void attach();

protected:
    // For buttons of other looks: the given style, the font only when setFont, and the
    // subclassing left to the caller when deferSubclass.
    NativeButton(NativeOwned* parent, HWND parentWindow, Point position, Size size, const std::wstring& text,
                 DWORD style, bool setFont, bool deferSubclass, const std::wstring& name, int id);

private:
    ListenerMap<KVXButtonListener> _listeners;
};

}  // namespace korvex::KVX
