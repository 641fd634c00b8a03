// What the tests of the controller configuration view know of the installed description
// (data/gui/ZefConfiguration.xml): its size, the middle of each control and button they
// use (group corner + own place + half the size), and the controller's factory set-up as
// the configuration module's table holds it.
#pragma once

#include <vector>

namespace zefconfiguration {

constexpr int kWidth = 640;
constexpr int kHeight = 500;

struct Spot {
    int x;
    int y;
};
constexpr Spot kBreathGain{20 + 26 + 24, 52 + 28 + 24};
constexpr Spot kBreathCurve{20 + 414 + 24, 52 + 28 + 24};
constexpr Spot kVelocity{20 + 406 + 24, 336 + 34 + 24};
constexpr Spot kChannel{20 + 16 + 42, 228 + 44 + 12};
constexpr Spot kProgram{20 + 112 + 42, 228 + 44 + 12};
constexpr Spot kVolume{20 + 200 + 42, 336 + 106 + 12};
constexpr Spot kFirmware{540, 28};
constexpr Spot kSensorDefaults{20 + 16 + 50, 52 + 132 + 11};
constexpr Spot kSensorLoad{20 + 404 + 44, 52 + 132 + 11};
constexpr Spot kSensorSave{20 + 500 + 44, 52 + 132 + 11};
constexpr Spot kPerformanceLoad{20 + 404 + 44, 228 + 44 + 11};
constexpr Spot kControllerDefaults{20 + 500 + 44, 336 + 34 + 11};
constexpr Spot kControllerSave{20 + 500 + 44, 336 + 98 + 11};

// The factory set-up (the module's built-in defaults) and firmware 12.34 into a table of
// at least 49 values.
inline void fillFactorySetup(std::vector<float>& values)
{
    const int sensor[6] = {0x40, 0x40, 0x40, 0x40, 0x07, 0x7F};
    for (int i = 0; i < 6; ++i)
        values[i] = i == 4 ? sensor[i] * 0.06666667f : sensor[i] * 0.007874016f;
    const int controller[11] = {0x00, 0x00, 0x40, 0x78, 0x02, 0x7F, 0x00, 0x7F, 0x00, 0x7F, 0x7F};
    for (int i = 0; i < 11; ++i)
        values[32 + i] = i == 6 ? controller[i] * 0.007874016f : static_cast<float>(controller[i]);
    values[48] = 12.34f;
}

}  // namespace zefconfiguration
