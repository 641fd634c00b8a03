// The presenter: what shows the top-level windows to a user and brings the user's
// input back. Implementations live in platform/x11 and platform/headless and are
// listed, in the order they are preferred, in PresenterTable.cpp.
//
// Every operation is called with the global lock held, on whichever thread drives the
// window system at that moment. A presenter never calls a window procedure: native
// input, exposure, moves and close requests become RawInput records queued for the
// thread of the window concerned (queueRawInputLocked), or are answered from the
// window's surface at once (exposure).
#pragma once

#include <cairo.h>

namespace korvex::win {

struct Window;
struct RawInput;

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual const char* name() const = 0;
    virtual void screenSize(int& width, int& height) = 0;

    // A top-level window came into being / goes away.
    virtual void createNative(Window* top) = 0;
    virtual void destroyNative(Window* top) = 0;
    // Visibility, position and size, title, stacking, pointer shape.
    virtual void showNative(Window* top, bool show) = 0;
    virtual void placeNative(Window* top) = 0;
    virtual void setTitle(Window* top) = 0;
    virtual void raise(Window* top, bool takeFocus) = 0;
    virtual void setCursorShape(Window* top, int cursorId) = 0;
    // Shows the given area (surface coordinates) of the window's surface.
    virtual void present(Window* top, const cairo_region_t* area) = 0;

    // A descriptor that becomes readable when native events arrive, or -1.
    virtual int eventFd() = 0;
    // Reads every native event that has arrived and routes it.
    virtual void pumpLocked() = 0;
    // Makes the native side settle (requests done, shown windows mapped and drawn);
    // returns false when it did not within the time given.
    virtual bool settleLocked(int timeoutMs) = 0;
};

// The presenter in use; chosen on the first call (see kx/WindowPresenter.h).
Presenter& presenter();
// Queues raw input for the thread owning its window (lock held).
void queueRawInputLocked(const RawInput& input);
// Shows every painted, not yet shown area of every top-level window (lock held).
void presentPaintedLocked();

// Entries of the presenter table.
struct PresenterEntry {
    const char* name;
    // Returns the presenter, or null (after saying why on standard error) when it
    // cannot run here.
    Presenter* (*create)();
};
Presenter* createX11Presenter();
Presenter* createHeadlessPresenter();

}  // namespace korvex::win
