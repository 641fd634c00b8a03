// Cheap replacements for the library's exp2 and tan where the voices need them at
// control rate: polynomials with no table, no branch on the argument's range beyond a
// clamp, and no call. Far more accurate than the ear (or a tuning check of a tenth of a
// cent) can tell.
//
// Pure functions; safe on any thread.
#pragma once

#include <cstdint>
#include <cstring>

namespace korvex {
namespace Zuna {

// 2 to the power x, for x in -126 .. 126 (clamped).
inline float fastExp2(float x)
{
    x = x < -126.0f ? -126.0f : (x > 126.0f ? 126.0f : x);
    // Nearest integer without a library call: truncation of a positive number is its floor.
    const int whole = static_cast<int>(x + 127.5f) - 127;
    const float y = (x - static_cast<float>(whole)) * 0.693147180559945f;  // |y| <= ln2 / 2
    // Taylor series of e^y to the sixth power, summed in two halves that run side by side.
    const float y2 = y * y;
    const float low = 1.0f + y + y2 * 0.5f;
    const float high = (1.0f / 6.0f) + y * (1.0f / 24.0f) + y2 * ((1.0f / 120.0f) + y * (1.0f / 720.0f));
    const float p = low + y * y2 * high;
    const uint32_t bits = static_cast<uint32_t>(whole + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

// tan x for x in 0 .. 1.42 (0.45 of pi: the highest filter cutoff of 0.45 of the rate),
// as the filters' frequency warping needs it: a rational function, within 3e-5 at the top
// of the range and far closer below, returned as numerator and denominator so the caller
// can fold the division into its own.
struct WarpFraction {
    float num;
    float den;
};

inline WarpFraction filterWarp(float x)
{
    const float x2 = x * x;
    return {x * (945.0f + x2 * (-105.0f + x2)), 945.0f + x2 * (-420.0f + x2 * 15.0f)};
}

}  // namespace Zuna
}  // namespace korvex
