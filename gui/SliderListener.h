// What a slider tells the objects that listen to it: a new position, from the user or
// from the slider's setValue. Called on the application thread, synchronously. A
// listener may add or remove listeners (itself included) and may destroy the window that
// holds the slider.
#pragma once

namespace korvex::KVX {

class SliderListener {
public:
    virtual ~SliderListener() = default;
    virtual void sliderMoved(int /*controlId*/, int /*position*/) {}
};

}  // namespace korvex::KVX
