#include "CpuId.h"

#include <win32/Intrin.h>

#include "LogLine.h"

namespace korvex {

void cpuidRegisters(uint32_t leaf, uint32_t subleaf, uint32_t registers[4])
{
    int r[4];
    __cpuidex(r, static_cast<int>(leaf), static_cast<int>(subleaf));
    for (int i = 0; i < 4; ++i)
        registers[i] = static_cast<uint32_t>(r[i]);
}

uint16_t cpuWord()
{
    uint32_t r[4];
    cpuidRegisters(1, 0, r);
    return static_cast<uint16_t>(r[1] >> 16);
}

}  // namespace korvex
