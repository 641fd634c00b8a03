// Counts the program's heap allocations (operator new) while counting is switched on.
// Linking AllocationCounter.cpp replaces the global operator new and delete.
#pragma once

namespace korvex::test {

void startCountingAllocations();
// The number of allocations since the start.
long stopCountingAllocations();

}  // namespace korvex::test
