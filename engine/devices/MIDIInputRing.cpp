#include "engine/devices/MIDIInputRing.h"

namespace korvex {

static_assert((MIDIInputRing::kCapacity & (MIDIInputRing::kCapacity - 1)) == 0,
              "the counts wrap at 2^32, a multiple of the capacity");

MIDIInputRing::MIDIInputRing() : _entries(new Entry[kCapacity]()) {}

bool MIDIInputRing::push(uint32_t message, uint32_t time)
{
    const uint32_t written = _written.load(std::memory_order_relaxed);
    if (written - _read.load(std::memory_order_acquire) >= kCapacity) {
        _dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    _entries[written % kCapacity] = Entry{message, time};
    _written.store(written + 1, std::memory_order_release);
    return true;
}

bool MIDIInputRing::pop(Entry& entry)
{
    const uint32_t read = _read.load(std::memory_order_relaxed);
    if (_written.load(std::memory_order_acquire) == read)
        return false;
    entry = _entries[read % kCapacity];
    _read.store(read + 1, std::memory_order_release);
    return true;
}

void MIDIInputRing::clear() { _read.store(_written.load(std::memory_order_acquire), std::memory_order_release); }

uint32_t MIDIInputRing::size() const
{
    // The read count first: the write count read after it is never behind it.
    const uint32_t read = _read.load(std::memory_order_acquire);
    return _written.load(std::memory_order_acquire) - read;
}

}  // namespace korvex
