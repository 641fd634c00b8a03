#include "engine/devices/SysexAssembly.h"

#include <algorithm>
#include <cstring>

namespace korvex {

namespace {

constexpr uint8_t kEndOfExclusive = 0xF7;

}  // namespace

static_assert((SysexAssembly::kSize & (SysexAssembly::kSize - 1)) == 0,
              "the counts wrap at 2^32, a multiple of the size");

SysexAssembly::SysexAssembly() : _bytes(new uint8_t[kSize]()) {}

bool SysexAssembly::append(const uint8_t* bytes, uint32_t count)
{
    const uint32_t written = _written.load(std::memory_order_relaxed);
    const uint32_t held = written - _read.load(std::memory_order_acquire);
    if (static_cast<uint64_t>(held) + count >= kSize)
        return false;
    const uint32_t at = written % kSize;
    const uint32_t first = std::min(count, kSize - at);
    std::memcpy(_bytes.get() + at, bytes, first);
    std::memcpy(_bytes.get(), bytes + first, count - first);
    _written.store(written + count, std::memory_order_release);
    return true;
}

bool SysexAssembly::take(uint8_t* destination, uint32_t capacity, uint32_t& length)
{
    uint32_t read = _read.load(std::memory_order_relaxed);
    const uint32_t written = _written.load(std::memory_order_acquire);
    uint32_t held = written - read;
    if (held == 0) {
        length = 0;
        return false;
    }
    if (held >= capacity) {
        while (held >= capacity && held > 0) {
            uint32_t end = read;
            while (end != written && _bytes[end % kSize] != kEndOfExclusive)
                ++end;
            read = end == written ? written : end + 1;
            held = written - read;
            _dropped.fetch_add(1, std::memory_order_relaxed);
        }
        _read.store(read, std::memory_order_release);
        if (held == 0) {
            length = 0;
            return false;
        }
    }
    const uint32_t at = read % kSize;
    const uint32_t first = std::min(held, kSize - at);
    std::memcpy(destination, _bytes.get() + at, first);
    std::memcpy(destination + first, _bytes.get(), held - first);
    length = held;
    _read.store(written, std::memory_order_release);
    return true;
}

void SysexAssembly::clear() { _read.store(_written.load(std::memory_order_acquire), std::memory_order_release); }

uint32_t SysexAssembly::size() const
{
    const uint32_t read = _read.load(std::memory_order_acquire);
    return _written.load(std::memory_order_acquire) - read;
}

}  // namespace korvex
