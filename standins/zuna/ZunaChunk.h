// The engine's parameter set and its state chunk (<zuna/ZunaPresetFormat.h>):
// writing it, and reading it back with every check, all or nothing.
// Pure functions of their arguments; safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include <zuna/ZunaPresetFormat.h>

namespace korvex {
namespace Zuna {

// One value per Preset::Param.
struct ParameterSet {
    float values[Preset::kParamCount];

    static ParameterSet initial();
    float operator[](Preset::Param p) const { return values[p]; }
};

class ZunaChunk {
public:
    // Writes the chunk of params into out (Preset::kChunkSize bytes).
    static void write(const ParameterSet& params, uint8_t* out);

    // Reads a chunk; true and out filled when every check passes. On false, out is
    // untouched.
    static bool read(const void* data, size_t size, ParameterSet& out);

    // CRC-32 with the IEEE 802.3 polynomial (reflected, initial and final XOR ~0).
    static uint32_t crc32(const uint8_t* data, size_t size);
};

}  // namespace Zuna
}  // namespace korvex
