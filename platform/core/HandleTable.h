// Checked handles: a handle names a slot of a table together with the slot's
// generation and the kind of object, so a handle of a freed object, of another kind or
// a made-up value is recognised as invalid instead of being followed.
//
// Layout of a handle value (64 bits): 0x4B in the top byte (so a handle is never a
// small integer or a user-space address), the kind in the next byte, a 24-bit
// generation, and the slot index + 1 in the low 24 bits. A freed slot gets the next
// generation and goes to the back of the free list, so the same value comes back only
// after many millions of reuses of that slot.
//
// Not thread-safe by itself: the tables live under the global lock (core/GlobalLock.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace korvex::win {

enum class HandleKind : uint8_t {
    None = 0,
    Window = 1,
    Menu = 2,
    Cursor = 3,
    Icon = 4,
    // Drawing objects (see gdi/GdiObjects.h)
    DeviceContext = 0x10,
    Pen = 0x11,
    Brush = 0x12,
    Font = 0x13,
    Bitmap = 0x14,
    Region = 0x15,
};

inline HandleKind handleKindOf(uint64_t value)
{
    if ((value >> 56) != 0x4B) {
        return HandleKind::None;
    }
    return static_cast<HandleKind>((value >> 48) & 0xFF);
}

template <class T>
class HandleTable {
public:
    // Stores the object and returns its handle value (0 when the table is full).
    uint64_t add(HandleKind kind, T object)
    {
        uint32_t index;
        if (!_free.empty() && (_free.size() > kMinFree || _slots.size() >= kMaxSlots)) {
            index = _free.front();
            _free.pop_front();
        } else if (_slots.size() < kMaxSlots) {
            index = static_cast<uint32_t>(_slots.size());
            _slots.emplace_back();
        } else {
            return 0;
        }
        Slot& slot = _slots[index];
        slot.used = true;
        slot.kind = kind;
        slot.object = std::move(object);
        return makeValue(kind, slot.generation, index);
    }

    // The object of a valid handle of that kind, else null.
    T* find(uint64_t value, HandleKind kind)
    {
        Slot* slot = slotOf(value);
        if (slot == nullptr || slot->kind != kind) {
            return nullptr;
        }
        return &slot->object;
    }

    // The object of a valid handle of any kind, and its kind.
    T* findAny(uint64_t value, HandleKind* kind)
    {
        Slot* slot = slotOf(value);
        if (slot == nullptr) {
            return nullptr;
        }
        if (kind != nullptr) {
            *kind = slot->kind;
        }
        return &slot->object;
    }

    // Frees the slot; the handle is invalid from now on.
    bool remove(uint64_t value)
    {
        Slot* slot = slotOf(value);
        if (slot == nullptr) {
            return false;
        }
        slot->used = false;
        slot->object = T();
        slot->generation = (slot->generation + 1) & 0xFFFFFF;
        if (slot->generation == 0) {
            slot->generation = 1;
        }
        _free.push_back(static_cast<uint32_t>(slot - _slots.data()));
        return true;
    }

    template <class F>
    void forEach(F f)
    {
        for (uint32_t i = 0; i < _slots.size(); ++i) {
            if (_slots[i].used) {
                f(makeValue(_slots[i].kind, _slots[i].generation, i), _slots[i].object);
            }
        }
    }

private:
    static constexpr uint32_t kMaxSlots = 0xFFFFFE;
    // Slots are reused only when this many are free, so a freed handle stays invalid
    // for a good while even in a small table.
    static constexpr size_t kMinFree = 1024;

    struct Slot {
        T object{};
        uint32_t generation = 1;
        HandleKind kind = HandleKind::None;
        bool used = false;
    };

    static uint64_t makeValue(HandleKind kind, uint32_t generation, uint32_t index)
    {
        return (uint64_t{0x4B} << 56) | (uint64_t(kind) << 48) | (uint64_t(generation) << 24) |
               uint64_t(index + 1);
    }

    Slot* slotOf(uint64_t value)
    {
        if ((value >> 56) != 0x4B) {
            return nullptr;
        }
        const uint32_t low = static_cast<uint32_t>(value & 0xFFFFFF);
        if (low == 0 || low > _slots.size()) {
            return nullptr;
        }
        Slot& slot = _slots[low - 1];
        const HandleKind kind = static_cast<HandleKind>((value >> 48) & 0xFF);
        if (!slot.used || slot.generation != ((value >> 24) & 0xFFFFFF) || slot.kind != kind) {
            return nullptr;
        }
        return &slot;
    }

    std::vector<Slot> _slots;
    std::deque<uint32_t> _free;
};

}  // namespace korvex::win
