// What a toolkit window tells and asks the objects that listen to it. Every operation has
// a default, so a listener overrides only what it needs. A window does not own its
// listeners and never deletes them.
//
// Application thread only. A listener may add or remove listeners (itself included) and
// may destroy the window from inside a call; the window stays usable until its call
// returns (see Window::canClose).
#pragma once

namespace korvex::KVX {

class WindowListener {
public:
    virtual ~WindowListener() = default;

    virtual void windowClosed(int) {}
    virtual void unusedListener3(int, int) {}
    virtual void unusedListener4(int, int) {}
    virtual void unusedListener5(int, int) {}
    virtual void unusedListener6(int, int) {}
    virtual void unusedListener7(int, int) {}
    // Asked before the window closes, with the window's user id; false keeps it open.
    virtual bool canClose(int /*userId*/) { return true; }
    virtual bool unusedListener9(int) { return false; }
    virtual void unusedListener10(int, int) {}
};

}  // namespace korvex::KVX
