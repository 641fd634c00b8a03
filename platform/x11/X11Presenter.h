// The X11 presenter: one X window per top-level window on the display named by
// DISPLAY. Painted areas are copied from the window's surface with XPutImage; X's
// exposure is answered from the surface, without WM_PAINT. Pointer, keyboard, focus,
// configure and close events become raw input of the window's thread.
//
// Needs a TrueColor visual of depth 24 (32 bits per pixel), the layout of the
// surfaces. Every call comes with the global lock held, which also serialises Xlib.
#pragma once

#include <map>
#include <unordered_map>

#include "window/Presenter.h"

struct _XDisplay;

namespace korvex::win {

class X11Presenter : public Presenter {
public:
    // Null (after a line on standard error) when the display cannot be used.
    static X11Presenter* open();
    ~X11Presenter() override;

    const char* name() const override { return "x11"; }
    void screenSize(int& width, int& height) override;
    void createNative(Window* top) override;
    void destroyNative(Window* top) override;
    void showNative(Window* top, bool show) override;
    void placeNative(Window* top) override;
    void setTitle(Window* top) override;
    void raise(Window* top, bool takeFocus) override;
    void setCursorShape(Window* top, int cursorId) override;
    void present(Window* top, const cairo_region_t* area) override;
    int eventFd() override;
    void pumpLocked() override;
    bool settleLocked(int timeoutMs) override;

private:
    struct Native;
    X11Presenter() = default;
    Native* nativeOf(Window* top) const;
    void putArea(Window* top, int x, int y, int w, int h);
    void handleEvent(void* event);
    void setSizeHints(Window* top);
    unsigned long cursorFor(int cursorId);

    _XDisplay* _display = nullptr;
    int _screen = 0;
    unsigned long _root = 0;
    void* _visual = nullptr;
    int _depth = 24;
    unsigned long _atomProtocols = 0;
    unsigned long _atomDelete = 0;
    unsigned long _atomName = 0;
    unsigned long _atomUtf8 = 0;
    unsigned long _atomType = 0;
    unsigned long _atomTypeNormal = 0;
    unsigned long _atomTypeDialog = 0;
    unsigned long _atomTypeUtility = 0;
    std::unordered_map<unsigned long, Window*> _windows;
    std::map<int, unsigned long> _cursors;
};

}  // namespace korvex::win
