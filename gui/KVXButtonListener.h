// What a push button or a picture button tells the objects that listen to it.
//
// Called on the application thread, from the message that reported the click. A listener
// may add or remove listeners of the button (itself included) and may destroy the
// window the button sits in; the button then stops calling further listeners.
#pragma once

namespace korvex::KVX {

class KVXButtonListener {
public:
    virtual ~KVXButtonListener() = default;
    // The button with this control id was clicked.
    virtual void buttonPressed(int controlId) { (void)controlId; }
    virtual void unusedButtonListener3(int, int) {}
};

}  // namespace korvex::KVX
