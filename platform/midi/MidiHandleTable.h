// The open MIDI handles of one kind (inputs or outputs).
//
// A handle is a checked number, not a pointer: a closed or foreign handle is found
// missing and the call answers MMSYSERR_INVALHANDLE. Looking a handle up never waits
// or allocates, so the sending functions stay usable on the audio thread; closing waits
// until no call on the handle is still running, then hands the object back for
// deletion.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

namespace korvex::midi {

template <typename T, unsigned Kind>
class MidiHandleTable {
    struct Slot {
        std::atomic<T*> object{nullptr};
        std::atomic<uint32_t> generation{0};
        std::atomic<int> users{0};
    };

public:
    static constexpr unsigned kSlots = 1024;

    // A looked-up handle; the object stays alive while the Ref does.
    class Ref {
    public:
        Ref() = default;
        Ref(Ref&& other) noexcept : _slot(other._slot), _object(other._object) { other._slot = nullptr; }
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        ~Ref()
        {
            if (_slot) _slot->users.fetch_sub(1);
        }
        T* operator->() const { return _object; }
        T* get() const { return _object; }
        explicit operator bool() const { return _object != nullptr; }

    private:
        friend class MidiHandleTable;
        Slot* _slot = nullptr;
        T* _object = nullptr;
    };

    // 0 when every slot is taken.
    uintptr_t insert(T* object)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (unsigned i = 0; i < kSlots; ++i) {
            unsigned index = (_next + i) % kSlots;
            Slot& slot = _slots[index];
            if (slot.object.load() != nullptr) continue;
            uint32_t generation = (slot.generation.load() + 1) & 0xFFFFu;
            slot.generation.store(generation);
            slot.object.store(object);
            _next = index + 1;
            return encode(index, generation);
        }
        return 0;
    }

    Ref find(uintptr_t handle)
    {
        Ref ref;
        unsigned index;
        uint32_t generation;
        if (!decode(handle, index, generation)) return ref;
        Slot& slot = _slots[index];
        slot.users.fetch_add(1);
        T* object = slot.object.load();
        if (object == nullptr || slot.generation.load() != generation) {
            slot.users.fetch_sub(1);
            return ref;
        }
        ref._slot = &slot;
        ref._object = object;
        return ref;
    }

    // Unpublishes the handle and waits until no Ref of it is left (a Ref held by the
    // calling thread must be dropped first). Null when the handle is not open.
    T* remove(uintptr_t handle)
    {
        unsigned index;
        uint32_t generation;
        if (!decode(handle, index, generation)) return nullptr;
        Slot& slot = _slots[index];
        T* object;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            object = slot.object.load();
            if (object == nullptr || slot.generation.load() != generation) return nullptr;
            slot.generation.store((generation + 1) & 0xFFFFu);
            // Keep the slot taken until the last user is gone.
            slot.object.store(reinterpret_cast<T*>(&_draining));
        }
        while (slot.users.load() != 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        slot.object.store(nullptr);
        return object;
    }

private:
    // Handle value: generation in the bits above 16, the kind in bits 12-15, the slot
    // number plus one below; never 0.
    static uintptr_t encode(unsigned index, uint32_t generation)
    {
        return (uintptr_t(generation & 0xFFFFu) << 16) | (uintptr_t(Kind) << 12) | uintptr_t(index + 1);
    }
    static bool decode(uintptr_t handle, unsigned& index, uint32_t& generation)
    {
        if (((handle >> 12) & 0xF) != Kind || handle >> 32 != 0) return false;
        unsigned low = unsigned(handle & 0xFFF);
        if (low == 0 || low > kSlots) return false;
        index = low - 1;
        generation = uint32_t(handle >> 16) & 0xFFFFu;
        return true;
    }

    Slot _slots[kSlots];
    std::mutex _mutex;
    unsigned _next = 0;
    char _draining = 0;
};

}  // namespace korvex::midi
