#include "ControlScale.h"

#include <algorithm>
#include <cmath>

namespace korvex {
namespace Zuna {

double ControlScale::position(const ViewControl& control, double value)
{
    const double v = std::clamp(value, control.minimum, control.maximum);
    const double p = control.logTaper ? std::log(v / control.minimum) / std::log(control.maximum / control.minimum)
                                      : (v - control.minimum) / (control.maximum - control.minimum);
    return std::clamp(p, 0.0, 1.0);
}

double ControlScale::clamp(const ViewControl& control, double value)
{
    double v = std::clamp(value, control.minimum, control.maximum);
    if (control.step > 0.0) {
        const double steps = std::floor((control.maximum - control.minimum) / control.step + 1e-9);
        const double k = std::clamp(std::round((v - control.minimum) / control.step), 0.0, steps);
        v = control.minimum + k * control.step;
    }
    return v;
}

double ControlScale::valueAt(const ViewControl& control, double p)
{
    const double q = std::clamp(p, 0.0, 1.0);
    const double v = control.logTaper ? control.minimum * std::pow(control.maximum / control.minimum, q)
                                      : control.minimum + q * (control.maximum - control.minimum);
    return clamp(control, v);
}

double ControlScale::wheel(const ViewControl& control, double value, int notches)
{
    if (control.step > 0.0) {
        return std::clamp(value + notches * control.step, control.minimum, control.maximum);
    }
    return valueAt(control, position(control, value) + notches * kWheelNotch);
}

double ControlScale::drag(const ViewControl& control, double startPosition, int pixelsUp)
{
    return valueAt(control, startPosition + pixelsUp / kDragPixels);
}

}  // namespace Zuna
}  // namespace korvex
