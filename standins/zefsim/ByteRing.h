#pragma once
// A single-producer, single-consumer ring of byte records (MIDI messages) that hands
// data between the JACK process thread and the control thread without locks.
//
// Threads: exactly one thread calls push(), exactly one other thread calls
// frontSize(), copyFront() and pop(). Neither side allocates, blocks or takes a lock
// after construction, so either side may be the JACK process callback.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvex::zefsim {

class ByteRing {
public:
    // capacity: bytes of storage, rounded up to a power of two; each record takes
    // its size plus a two-byte length.
    explicit ByteRing(size_t capacity);

    ByteRing(const ByteRing&) = delete;
    ByteRing& operator=(const ByteRing&) = delete;

    // Producer: appends one record; false (nothing written) when it does not fit or is
    // empty or longer than 65535 bytes.
    bool push(const uint8_t* data, size_t size);

    // Consumer: size of the oldest record, 0 when the ring is empty.
    size_t frontSize() const;
    // Consumer: copies the oldest record (frontSize() bytes) to out.
    void copyFront(uint8_t* out) const;
    // Consumer: drops the oldest record.
    void pop();

private:
    void write(size_t position, const uint8_t* data, size_t size);
    void read(size_t position, uint8_t* out, size_t size) const;

    std::vector<uint8_t> _storage;
    size_t _mask;
    // Free-running byte counters; the difference is the amount stored.
    std::atomic<size_t> _writePosition{0};
    std::atomic<size_t> _readPosition{0};
};

} // namespace korvex::zefsim
