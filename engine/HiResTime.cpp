#include "engine/HiResTime.h"

#include <windows.h>

namespace korvex {

namespace {

// Read on first use. Two threads that both see the first use store the same value.
bool gFirstUse = true;
LONGLONG gFrequency = 1;

double counterSeconds(BOOL* result)
{
    if (gFirstUse) {
        LARGE_INTEGER frequency;
        if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
            gFrequency = frequency.QuadPart;
        gFirstUse = false;
    }
    LARGE_INTEGER counter;
    counter.QuadPart = 0;
    const BOOL read = QueryPerformanceCounter(&counter);
    if (result != nullptr)
        *result = read;
    return static_cast<double>(counter.QuadPart) / static_cast<double>(gFrequency);
}

}  // namespace

BOOL getHiResTimeSeconds(double* seconds)
{
    BOOL result = FALSE;
    const double value = counterSeconds(&result);
    if (seconds != nullptr)
        *seconds = value;
    return result;
}

double getHiResTimeMs() { return counterSeconds(nullptr) * 1000.0; }

}  // namespace korvex
