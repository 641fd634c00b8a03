// The processor identification instruction, for the log line and the system report.
#pragma once

#include <cstdint>

namespace korvex {

// Registers EAX, EBX, ECX, EDX of processor identification for leaf and subleaf.
void cpuidRegisters(uint32_t leaf, uint32_t subleaf, uint32_t registers[4]);

}  // namespace korvex
