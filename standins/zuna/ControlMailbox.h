// Hands whole snapshots of a value from one writer thread to one reader thread
// without a lock and without waiting on either side (a triple buffer).
//
// Writer side (one thread at a time; callers serialise writers themselves): fill
// writeSlot() completely, then publish(). Reader side (one thread, here the audio
// thread): take() returns true when a snapshot newer than the last one taken has been
// published, and current() is then that snapshot. The reader never sees a snapshot the
// writer is still filling, and never waits.
#pragma once

#include <atomic>
#include <cstdint>

namespace korvex {
namespace Zuna {

template <typename T>
class ControlMailbox {
public:
    explicit ControlMailbox(const T& initial)
        : _slots{initial, initial, initial}
    {
    }
    ControlMailbox(const ControlMailbox&) = delete;
    ControlMailbox& operator=(const ControlMailbox&) = delete;

    // Writer: the slot to fill before publish(); only the writer touches it.
    T& writeSlot() { return _slots[_writer]; }

    // Writer: make the filled slot the newest snapshot.
    void publish()
    {
        _writer = _shared.exchange(_writer | kFresh, std::memory_order_acq_rel) & kIndexMask;
    }

    // Reader: swap in the newest snapshot when there is one; true when it did.
    bool take()
    {
        if ((_shared.load(std::memory_order_relaxed) & kFresh) == 0) {
            return false;
        }
        _reader = _shared.exchange(_reader, std::memory_order_acq_rel) & kIndexMask;
        return true;
    }

    // Reader: the snapshot taken last (the initial value before any take()).
    const T& current() const { return _slots[_reader]; }

private:
    static constexpr uint32_t kIndexMask = 3;
    static constexpr uint32_t kFresh = 4;

    T _slots[3];
    std::atomic<uint32_t> _shared{1};  // index of the slot between the two sides
    uint32_t _writer = 2;              // writer's own slot
    uint32_t _reader = 0;              // reader's own slot
};

}  // namespace Zuna
}  // namespace korvex
