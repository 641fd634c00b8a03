// The window of the controller-configuration view: a Window whose procedure is its
// owner's. The owner (not owned, opaque to the toolkit) gives the procedure to install;
// that procedure finds the window through the user data and the owner through getOwner,
// and takes over WM_DESTROY, where it must detach the object (user data 0) and hand it
// to NativeOwned::destroyFromWindow.
//
// Application thread only.
#pragma once

#include "gui/Window.h"

namespace korvex::KVX {

class TestWindow : public Window {
public:
    // The Window's arguments, then the owner and its window procedure, which is
    // installed through the ANSI window-long setter (the window's text messages then
    // arrive as UTF-8).
    TestWindow(Point position, Size size, int exFlags, int styleFlags, const std::wstring& title,
               const std::wstring& name, void* owner, WNDPROC ownerProc);
    ~TestWindow() override;

    void* getOwner() const { return _owner; }

private:
    void* _owner;
};

}  // namespace korvex::KVX
