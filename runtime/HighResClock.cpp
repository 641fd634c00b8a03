#include "HighResClock.h"

#include <windows.h>

#include "LogLine.h"
#include "SystemInfo.h"

namespace korvex {

std::atomic<uint32_t> TimerMethod{0};

namespace {

// Read once per process, at the first clock reading, which writes the frequency line.
int64_t clockFrequency()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER value;
        value.QuadPart = 0;
        QueryPerformanceFrequency(&value);
        KX_LOG_I << "QueryPerformanceFrequency freq:" << value.QuadPart;
        return value.QuadPart;
    }();
    return frequency;
}

}  // namespace

void getTimeSeconds(double* seconds)
{
    switch (TimerMethod.load(std::memory_order_relaxed)) {
    case 0: {
        const int64_t frequency = clockFrequency();
        LARGE_INTEGER counter;
        counter.QuadPart = 0;
        QueryPerformanceCounter(&counter);
        *seconds = frequency != 0 ? double(counter.QuadPart) / double(frequency) : 0.0;
        break;
    }
    case 1:
        *seconds = double(static_cast<int64_t>(readTSC())) * getSecondsPerTick();
        break;
    case 2:
        *seconds = double(timeGetTime()) * 0.001;
        break;
    default:
        *seconds = 0.0;
        break;
    }
}

uint64_t readTSC() { return __builtin_ia32_rdtsc(); }

double getMilliseconds()
{
    static const int64_t frequency = [] {
        LARGE_INTEGER value;
        value.QuadPart = 0;
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    LARGE_INTEGER counter;
    counter.QuadPart = 0;
    QueryPerformanceCounter(&counter);
    return frequency != 0 ? double(counter.QuadPart) * 1000.0 / double(frequency) : 0.0;
}

void sleepMilliseconds(uint32_t ms) { Sleep(ms); }

time_t currentTime(time_t* value) { return std::time(value); }

struct tm* toLocalTime(const time_t* value) { return std::localtime(value); }

}  // namespace korvex
