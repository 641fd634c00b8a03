// The System Exclusive bytes of one MIDI input on their way from the MIDI callback thread
// to the block thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace korvex {

// A fixed buffer of 65536 bytes with one producer (the input's callback thread: append)
// and one consumer (the block thread: take). It holds the received bytes as they came,
// one System Exclusive message after the other (F0 ... F7). No lock: the producer
// publishes bytes by advancing the write count after copying them, the consumer frees
// them by advancing the read count.
class SysexAssembly {
public:
    static constexpr uint32_t kSize = 65536;

    SysexAssembly();
    SysexAssembly(const SysexAssembly&) = delete;
    SysexAssembly& operator=(const SysexAssembly&) = delete;

    // Producer: appends the count bytes, or nothing (false) when the buffer would then
    // hold kSize bytes or more.
    bool append(const uint8_t* bytes, uint32_t count);

    // Consumer: moves every byte held into destination and writes their number to length
    // (true); nothing held: length 0, false. A consumer that cannot take what is held
    // (capacity not above it) would otherwise never get anything again: the oldest
    // complete messages are dropped and counted until the rest fits below capacity; when
    // the rest is one unfinished message, it is dropped too. false, length 0, when nothing
    // is left then.
    bool take(uint8_t* destination, uint32_t capacity, uint32_t& length);
    // Consumer: forgets every byte appended so far.
    void clear();

    // Either thread.
    uint32_t size() const;
    // Messages that take dropped to make room for a consumer.
    uint64_t droppedMessages() const { return _dropped.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<uint8_t[]> _bytes;
    std::atomic<uint32_t> _written{0};
    std::atomic<uint32_t> _read{0};
    std::atomic<uint64_t> _dropped{0};
};

}  // namespace korvex
