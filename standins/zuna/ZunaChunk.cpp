#include "ZunaChunk.h"

#include <cmath>
#include <cstring>

namespace korvex {
namespace Zuna {

namespace {

void putU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void putU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint16_t getU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t getU32(const uint8_t* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    }
    return v;
}

struct CrcTable {
    uint32_t entries[256];
    constexpr CrcTable() : entries{}
    {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            }
            entries[n] = c;
        }
    }
};
constexpr CrcTable kCrcTable;

bool valueFits(const Preset::ParamInfo& info, float v)
{
    if (!std::isfinite(v) || v < info.minimum || v > info.maximum) {
        return false;
    }
    return !info.whole || std::floor(v) == v;
}

}  // namespace

ParameterSet ParameterSet::initial()
{
    ParameterSet set{};
    for (int i = 0; i < Preset::kParamCount; ++i) {
        set.values[i] = Preset::kParams[i].initial;
    }
    return set;
}

uint32_t ZunaChunk::crc32(const uint8_t* data, size_t size)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c = kCrcTable.entries[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void ZunaChunk::write(const ParameterSet& params, uint8_t* out)
{
    std::memcpy(out, Preset::kMagic, 4);
    putU16(out + 4, Preset::kVersion);
    putU16(out + 6, Preset::kParamCount);
    uint8_t* p = out + Preset::kHeaderSize;
    for (int i = 0; i < Preset::kParamCount; ++i, p += 4) {
        uint32_t bits;
        std::memcpy(&bits, &params.values[i], 4);
        putU32(p, bits);
    }
    putU32(p, crc32(out, Preset::kChunkSize - 4));
}

bool ZunaChunk::read(const void* data, size_t size, ParameterSet& out)
{
    if (data == nullptr || size != Preset::kChunkSize) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (std::memcmp(bytes, Preset::kMagic, 4) != 0 || getU16(bytes + 4) != Preset::kVersion ||
        getU16(bytes + 6) != Preset::kParamCount) {
        return false;
    }
    if (getU32(bytes + Preset::kChunkSize - 4) != crc32(bytes, Preset::kChunkSize - 4)) {
        return false;
    }
    ParameterSet parsed;
    const uint8_t* p = bytes + Preset::kHeaderSize;
    for (int i = 0; i < Preset::kParamCount; ++i, p += 4) {
        uint32_t bits = getU32(p);
        std::memcpy(&parsed.values[i], &bits, 4);
        if (!valueFits(Preset::kParams[i], parsed.values[i])) {
            return false;
        }
    }
    out = parsed;
    return true;
}

}  // namespace Zuna
}  // namespace korvex
