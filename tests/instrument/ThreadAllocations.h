// Counts the heap allocations (operator new) of the calling thread while counting is on;
// other threads' allocations are not counted. Linking ThreadAllocations.cpp replaces the
// global operator new and delete.
#pragma once

namespace korvex::instrumenttest {

void startCountingThreadAllocations();
// The calling thread's allocations since its start.
long stopCountingThreadAllocations();

}  // namespace korvex::instrumenttest
