// Builds state chunks for the tests from the documented preset format, with zlib's
// CRC-32 (an implementation independent of the engine's).
#pragma once

#include <cstdint>
#include <vector>

#include <zuna/ZunaPresetFormat.h>

namespace zunatest {

struct PresetValues {
    float values[korvex::Zuna::Preset::kParamCount];
    static PresetValues initial();
    PresetValues& set(korvex::Zuna::Preset::Param p, float v)
    {
        values[p] = v;
        return *this;
    }
};

std::vector<uint8_t> makeChunk(const PresetValues& values,
                               uint16_t version = korvex::Zuna::Preset::kVersion,
                               uint16_t count = korvex::Zuna::Preset::kParamCount);
// Writes a fresh checksum over everything before the last four bytes.
void resealChunk(std::vector<uint8_t>& chunk);

}  // namespace zunatest
