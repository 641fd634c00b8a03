// The short messages of one MIDI input on their way from the MIDI callback thread to the
// block thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace korvex {

// A fixed ring of 4096 time-stamped short messages with one producer (the input's
// callback thread: push) and one consumer (the block thread: pop, clear). No lock: the
// producer publishes each entry by advancing the write count after writing it, the
// consumer frees it by advancing the read count after reading it. A full ring refuses
// the newest message and counts it; nothing unread is ever overwritten.
class MIDIInputRing {
public:
    static constexpr uint32_t kCapacity = 4096;

    struct Entry {
        uint32_t message;  // status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23
        uint32_t time;     // milliseconds of timeGetTime
    };

    MIDIInputRing();
    MIDIInputRing(const MIDIInputRing&) = delete;
    MIDIInputRing& operator=(const MIDIInputRing&) = delete;

    // Producer. False (the message dropped and counted) when the ring is full.
    bool push(uint32_t message, uint32_t time);
    // Consumer. False when the ring is empty.
    bool pop(Entry& entry);
    // Consumer: forgets every entry pushed so far; a push that coincides with it may be
    // forgotten too or kept for the next pop.
    void clear();

    // Either thread.
    uint32_t size() const;
    uint64_t dropped() const { return _dropped.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<Entry[]> _entries;
    // Free-running counts of the entries written and read; their difference is the fill.
    std::atomic<uint32_t> _written{0};
    std::atomic<uint32_t> _read{0};
    std::atomic<uint64_t> _dropped{0};
};

}  // namespace korvex
