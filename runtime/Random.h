// The process-wide MT19937 generator (32-bit Mersenne Twister). It keeps no lock: one
// thread at a time. Used before seeding, it seeds itself with 5489.
#pragma once

#include <cstdint>

namespace korvex {

void seedRandom(uint32_t seed);
uint32_t randomUInt32();
// In [0, 1).
double randomUnit();
// In [-1, 1).
double randomSigned();

}  // namespace korvex
