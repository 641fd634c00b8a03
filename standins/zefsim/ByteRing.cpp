#include "ByteRing.h"

#include <algorithm>
#include <cstring>

namespace korvex::zefsim {

namespace {
constexpr size_t kLengthBytes = 2;

size_t roundUpToPowerOfTwo(size_t value)
{
    size_t result = 64;
    while (result < value)
        result <<= 1;
    return result;
}
} // namespace

ByteRing::ByteRing(size_t capacity)
    : _storage(roundUpToPowerOfTwo(capacity)), _mask(_storage.size() - 1)
{
}

void ByteRing::write(size_t position, const uint8_t* data, size_t size)
{
    const size_t start = position & _mask;
    const size_t first = std::min(size, _storage.size() - start);
    std::memcpy(_storage.data() + start, data, first);
    std::memcpy(_storage.data(), data + first, size - first);
}

void ByteRing::read(size_t position, uint8_t* out, size_t size) const
{
    const size_t start = position & _mask;
    const size_t first = std::min(size, _storage.size() - start);
    std::memcpy(out, _storage.data() + start, first);
    std::memcpy(out + first, _storage.data(), size - first);
}

bool ByteRing::push(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFFF)
        return false;
    const size_t writePosition = _writePosition.load(std::memory_order_relaxed);
    const size_t readPosition = _readPosition.load(std::memory_order_acquire);
    const size_t used = writePosition - readPosition;
    if (_storage.size() - used < size + kLengthBytes)
        return false;
    const uint8_t length[kLengthBytes] = {uint8_t(size & 0xFF), uint8_t(size >> 8)};
    write(writePosition, length, kLengthBytes);
    write(writePosition + kLengthBytes, data, size);
    _writePosition.store(writePosition + kLengthBytes + size, std::memory_order_release);
    return true;
}

size_t ByteRing::frontSize() const
{
    const size_t readPosition = _readPosition.load(std::memory_order_relaxed);
    const size_t writePosition = _writePosition.load(std::memory_order_acquire);
    if (writePosition == readPosition)
        return 0;
    uint8_t length[kLengthBytes];
    read(readPosition, length, kLengthBytes);
    return size_t(length[0]) | (size_t(length[1]) << 8);
}

void ByteRing::copyFront(uint8_t* out) const
{
    const size_t readPosition = _readPosition.load(std::memory_order_relaxed);
    read(readPosition + kLengthBytes, out, frontSize());
}

void ByteRing::pop()
{
    const size_t size = frontSize();
    if (size == 0)
        return;
    const size_t readPosition = _readPosition.load(std::memory_order_relaxed);
    _readPosition.store(readPosition + kLengthBytes + size, std::memory_order_release);
}

} // namespace korvex::zefsim
