// The gesture-to-value rule of a view's controls (documented with the view opcodes in
// <zuna/ZunaAPI.h>): a control's position from its value and back, one wheel turn and
// one vertical drag. Computed in double precision.
//
// Pure functions; safe on any thread.
#pragma once

#include "ViewDescription.h"

namespace korvex {
namespace Zuna {

class ControlScale {
public:
    // A wheel notch moves the position by this much; a drag of this many pixels
    // crosses the whole range.
    static constexpr double kWheelNotch = 1.0 / 100.0;
    static constexpr double kDragPixels = 200.0;

    // The value's position in [0, 1] (linear or logarithmic taper), clamped.
    static double position(const ViewControl& control, double value);
    // The value at position p (clamped to [0, 1]), on the control's steps if it has any.
    static double valueAt(const ViewControl& control, double p);
    // The value after notches wheel notches (positive: away from the user).
    static double wheel(const ViewControl& control, double value, int notches);
    // The value of a drag whose pointer is pixelsUp above the point where it began,
    // from a control that was at startPosition.
    static double drag(const ViewControl& control, double startPosition, int pixelsUp);
    // The value clamped to the range and put on the steps.
    static double clamp(const ViewControl& control, double value);
};

}  // namespace Zuna
}  // namespace korvex
