// The processor time the calling thread has used: how a test tells a wait that blocks
// from one that spins, and how long a block's own work took apart from preemption.
#pragma once

#include <cstdint>
#include <ctime>

namespace korvex::test {

inline int64_t threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

inline double threadCpuMs() { return static_cast<double>(threadCpuMicroseconds()) / 1000.0; }

}  // namespace korvex::test
