// A single-producer, single-consumer ring of bytes that holds whole records.
//
// One thread writes, one other thread reads; neither ever waits or allocates, so either
// side may be a real-time thread (a JACK process callback, the audio thread). The
// capacity is fixed at construction (on an ordinary thread). A record is written whole
// or not at all; the reader may peek into it and consume it in parts.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>

namespace korvex::midi {

class ByteRing {
public:
    // capacity: rounded up to a power of two.
    explicit ByteRing(size_t capacity)
    {
        size_t size = 64;
        while (size < capacity) size <<= 1;
        _size = size;
        _mask = size - 1;
        _data = std::make_unique<uint8_t[]>(size);
    }

    size_t capacity() const { return _size; }

    // Producer: room left.
    size_t writable() const
    {
        return _size - (_head.load(std::memory_order_relaxed) - _tail.load(std::memory_order_acquire));
    }

    // Producer: writes the bytes of a and then of b as one chunk; false (nothing
    // written) when they do not fit.
    bool write(const void* a, size_t na, const void* b = nullptr, size_t nb = 0)
    {
        if (na + nb > writable()) return false;
        size_t head = _head.load(std::memory_order_relaxed);
        copyIn(head, a, na);
        if (nb) copyIn(head + na, b, nb);
        _head.store(head + na + nb, std::memory_order_release);
        return true;
    }

    // Consumer: bytes waiting.
    size_t readable() const
    {
        return _head.load(std::memory_order_acquire) - _tail.load(std::memory_order_relaxed);
    }

    // Consumer: copies n bytes starting offset bytes after the read position, without
    // consuming them; false when fewer are waiting.
    bool peek(void* out, size_t n, size_t offset = 0) const
    {
        if (offset + n > readable()) return false;
        size_t pos = _tail.load(std::memory_order_relaxed) + offset;
        uint8_t* dst = static_cast<uint8_t*>(out);
        for (size_t done = 0; done < n;) {
            size_t at = (pos + done) & _mask;
            size_t run = std::min(n - done, _size - at);
            std::memcpy(dst + done, _data.get() + at, run);
            done += run;
        }
        return true;
    }

    // Consumer: drops n waiting bytes (at most what is waiting).
    void consume(size_t n)
    {
        size_t waiting = readable();
        if (n > waiting) n = waiting;
        _tail.store(_tail.load(std::memory_order_relaxed) + n, std::memory_order_release);
    }

private:
    void copyIn(size_t pos, const void* src, size_t n)
    {
        const uint8_t* from = static_cast<const uint8_t*>(src);
        for (size_t done = 0; done < n;) {
            size_t at = (pos + done) & _mask;
            size_t run = std::min(n - done, _size - at);
            std::memcpy(_data.get() + at, from + done, run);
            done += run;
        }
    }

    size_t _size = 0;
    size_t _mask = 0;
    std::unique_ptr<uint8_t[]> _data;
    alignas(64) std::atomic<size_t> _head{0};  // advanced by the producer only
    alignas(64) std::atomic<size_t> _tail{0};  // advanced by the consumer only
};

}  // namespace korvex::midi
