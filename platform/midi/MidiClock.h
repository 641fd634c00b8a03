// The clock of MIDI time stamps: the multimedia timer's milliseconds (CLOCK_MONOTONIC,
// wrapping at 2^32), plus the same clock in microseconds for backends that convert
// their own time into it. Any thread, real-time ones included.
#pragma once

#include <cstdint>
#include <ctime>

namespace korvex::midi {

inline uint64_t monotonicMicros()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

// Equals timeGetTime() at the same instant.
inline uint32_t monotonicMillis()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

}  // namespace korvex::midi
