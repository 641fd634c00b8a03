// The processor identification instruction and the time-stamp counter, run natively.
// Callable from any thread. Deliberately not built on <cpuid.h>, whose __cpuid macro
// has a different shape; do not include both in one file.
#pragma once

#include <x86intrin.h>   // __rdtsc

// cpuInfo receives EAX, EBX, ECX and EDX of CPUID leaf functionId (sub-leaf 0).
static inline void __cpuidex(int cpuInfo[4], int functionId, int subFunctionId)
{
    unsigned int a, b, c, d;
    __asm__ __volatile__("cpuid"
                         : "=a"(a), "=b"(b), "=c"(c), "=d"(d)
                         : "a"(functionId), "c"(subFunctionId));
    cpuInfo[0] = static_cast<int>(a);
    cpuInfo[1] = static_cast<int>(b);
    cpuInfo[2] = static_cast<int>(c);
    cpuInfo[3] = static_cast<int>(d);
}

static inline void __cpuid(int cpuInfo[4], int functionId)
{
    __cpuidex(cpuInfo, functionId, 0);
}
