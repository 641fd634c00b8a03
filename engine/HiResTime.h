// Process-wide high-resolution time over the performance counter; any thread.
#pragma once

#include <win32/WinTypes.h>

namespace korvex {

// Stores the counter in seconds; the counter read's result (non-zero on success).
BOOL getHiResTimeSeconds(double* seconds);
// The counter in milliseconds.
double getHiResTimeMs();

}  // namespace korvex
