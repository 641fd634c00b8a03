// The base of the program's application object, and the two process-wide values every
// toolkit window needs when it makes its native window: the module instance handle and
// the default extended window style.
//
// Expected order, from the program entry: construct the application object;
// Application::setInstance with the process's instance handle; init; run; exit; delete.
//
// Application thread only. The process-wide values are plain values without locking:
// they are written before any window exists.
#pragma once

#include <windows.h>

namespace korvex {

// The program's own copy of its instance handle, which the program entry stores beside
// Application::setInstance. The checked list view, the progress dialog and the file
// dialogs use this one.
HINSTANCE getProgramInstance();
void setProgramInstance(HINSTANCE instance);

namespace KVX {

class Application {
public:
    // Resets both process-wide values: instance handle null, default extended style
    // WS_EX_COMPOSITED.
    Application();
    virtual ~Application();

    // Registers the window classes of Window (which also initialises the common
    // controls), Panel and ContainerPanel. Failures are not examined: true.
    virtual bool init();
    // Unregisters the class pairs in the same order. Always true.
    virtual bool exit();
    // The message loop of the application thread; returns true when WM_QUIT arrives or
    // message retrieval fails.
    virtual bool run();
    // A hook that a derived application may override; does nothing here.
    virtual void idle() {}

    static void setInstance(HINSTANCE instance);
    static HINSTANCE getInstance();
    static void setDefaultExStyle(DWORD exStyle);
    static DWORD getDefaultExStyle();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

// Registers one class pair of the toolkit: the plain name with the button-face brush,
// then (only when that worked) the "BG" twin without a background brush. True when
// both registrations succeeded.
bool registerClassPair(HINSTANCE instance, const wchar_t* name, const wchar_t* nameBG, WNDPROC proc);
// Unregisters the plain name, then (only when that worked) its "BG" twin.
bool unregisterClassPair(HINSTANCE instance, const wchar_t* name, const wchar_t* nameBG);

}  // namespace KVX
}  // namespace korvex
