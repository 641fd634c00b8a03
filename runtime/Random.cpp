#include "Random.h"

namespace korvex {

namespace {

constexpr int kStateWords = 624;
constexpr int kShift = 397;
uint32_t gState[kStateWords];
// kStateWords + 1: not yet seeded.
int gIndex = kStateWords + 1;

void regenerate()
{
    constexpr uint32_t upper = 0x80000000u;
    constexpr uint32_t lower = 0x7fffffffu;
    constexpr uint32_t matrix = 0x9908b0dfu;
    int k = 0;
    for (; k < kStateWords - kShift; ++k) {
        uint32_t y = (gState[k] & upper) | (gState[k + 1] & lower);
        gState[k] = gState[k + kShift] ^ (y >> 1) ^ ((y & 1u) ? matrix : 0u);
    }
    for (; k < kStateWords - 1; ++k) {
        uint32_t y = (gState[k] & upper) | (gState[k + 1] & lower);
        gState[k] = gState[k + (kShift - kStateWords)] ^ (y >> 1) ^ ((y & 1u) ? matrix : 0u);
    }
    uint32_t y = (gState[kStateWords - 1] & upper) | (gState[0] & lower);
    gState[kStateWords - 1] = gState[kShift - 1] ^ (y >> 1) ^ ((y & 1u) ? matrix : 0u);
    gIndex = 0;
}

}  // namespace

void seedRandom(uint32_t seed)
{
    gState[0] = seed;
    for (int i = 1; i < kStateWords; ++i)
        gState[i] = 1812433253u * (gState[i - 1] ^ (gState[i - 1] >> 30)) + static_cast<uint32_t>(i);
    gIndex = kStateWords;
}

uint32_t randomUInt32()
{
    if (gIndex > kStateWords)
        seedRandom(5489u);
    if (gIndex >= kStateWords)
        regenerate();
    uint32_t y = gState[gIndex++];
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= (y >> 18);
    return y;
}

// Exactly 2^-32 and 2^-31: a factor of 1 / (2^32 - 1) would turn the largest output into
// 1.0, outside the half-open ranges.
double randomUnit() { return randomUInt32() * (1.0 / 4294967296.0); }

double randomSigned() { return randomUInt32() * (1.0 / 2147483648.0) - 1.0; }

}  // namespace korvex
