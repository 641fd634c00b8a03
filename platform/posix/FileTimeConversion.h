// FILETIME (100-nanosecond intervals since 1601-01-01 UTC) <-> POSIX times.
#pragma once

#include <windows.h>

#include <ctime>

namespace korvex::platform {

constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

inline int64_t fileTimeTicks(const FILETIME& ft)
{
    return static_cast<int64_t>((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

inline FILETIME fileTimeFromTicks(int64_t ticks)
{
    uint64_t value = static_cast<uint64_t>(ticks < 0 ? 0 : ticks);
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

inline FILETIME fileTimeFromTimespec(const timespec& ts)
{
    return fileTimeFromTicks((int64_t(ts.tv_sec) + kSecondsFrom1601To1970) * 10000000LL + ts.tv_nsec / 100);
}

inline timespec timespecFromFileTime(const FILETIME& ft)
{
    int64_t ticks = fileTimeTicks(ft);
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ticks / 10000000LL - kSecondsFrom1601To1970);
    ts.tv_nsec = static_cast<long>(ticks % 10000000LL) * 100;
    return ts;
}

} // namespace korvex::platform
