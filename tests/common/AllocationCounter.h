// Counts heap allocations (operator new, and posix_memalign, which aligned buffers come
// from) while counting is switched on: either every thread's, or only the calling
// thread's, so that a test can tell the audio path's own allocations from those of
// threads it doesn't control. Linking AllocationCounter.cpp replaces the global operator
// new and delete (the single and array forms, plain and nothrow) and posix_memalign.
#pragma once

namespace korvex::test {

void startCountingAllocations();
// The number of allocations of all threads since the start.
long stopCountingAllocations();

void startCountingThreadAllocations();
// The calling thread's allocations since its start.
long stopCountingThreadAllocations();

}  // namespace korvex::test
