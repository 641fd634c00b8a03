#include "PresetChunk.h"

#include <cstring>

#include <zlib.h>

namespace zunatest {

using namespace korvex::Zuna;

PresetValues PresetValues::initial()
{
    PresetValues v{};
    for (int i = 0; i < Preset::kParamCount; ++i) {
        v.values[i] = Preset::kParams[i].initial;
    }
    return v;
}

std::vector<uint8_t> makeChunk(const PresetValues& values, uint16_t version, uint16_t count)
{
    std::vector<uint8_t> chunk(Preset::kChunkSize, 0);
    std::memcpy(chunk.data(), Preset::kMagic, 4);
    chunk[4] = static_cast<uint8_t>(version);
    chunk[5] = static_cast<uint8_t>(version >> 8);
    chunk[6] = static_cast<uint8_t>(count);
    chunk[7] = static_cast<uint8_t>(count >> 8);
    for (int i = 0; i < Preset::kParamCount; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values.values[i], 4);
        for (int b = 0; b < 4; ++b) {
            chunk[Preset::kHeaderSize + 4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
        }
    }
    resealChunk(chunk);
    return chunk;
}

void resealChunk(std::vector<uint8_t>& chunk)
{
    const size_t body = chunk.size() - 4;
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, chunk.data(), static_cast<uInt>(body)));
    for (int b = 0; b < 4; ++b) {
        chunk[body + b] = static_cast<uint8_t>(crc >> (8 * b));
    }
}

}  // namespace zunatest
