// The base of an object a main window holds and deletes with itself: the application's
// panel controllers (the recorder's, the MIDI file player's) derive from it, so the
// toolkit deletes them without knowing them.
//
// Application thread only.
#pragma once

namespace korvex::KVX {

class WindowPart {
public:
    virtual ~WindowPart() = default;

protected:
    WindowPart() = default;
    WindowPart(const WindowPart&) = default;
    WindowPart& operator=(const WindowPart&) = default;
};

}  // namespace korvex::KVX
