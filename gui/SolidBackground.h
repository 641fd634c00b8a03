// The optional solid background of a toolkit window or panel: none until a colour is
// set; once set, painted over the area its owner gives. Alpha is kept but not painted.
// Application thread only.
#pragma once

#include <windows.h>

#include "gui/DrawContext.h"

namespace korvex::KVX {

class SolidBackground {
public:
    bool isSet() const { return _set; }
    // Red, green, blue (0 to 1) and alpha (0 to 255).
    const float* colour() const { return _colour; }
    void set(const float colour[4]);
    // With a colour set, fills the area of the context's device with it; else nothing
    // (the class brush has erased the area).
    void fill(DrawContext& context, const RECT& area) const;

private:
    bool _set = false;
    float _colour[4] = {0, 0, 0, 255};
};

}  // namespace korvex::KVX
