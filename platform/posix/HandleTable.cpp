#include "HandleTable.h"

namespace korvex::platform {

namespace {
// value = generation << 32 | (index + 1) << 2; generation stays below 2^31 so that no
// value reaches the sign-extended predefined registry roots.
constexpr uint32_t kMaxGeneration = 0x7FFFFFFFu;
constexpr uint32_t kMaxSlots = 0x3FFFFFFFu;
}

HandleTable& HandleTable::instance()
{
    // Never destroyed: detached threads may still close handles while the process exits.
    static HandleTable* table = new HandleTable;
    return *table;
}

void* HandleTable::insert(std::shared_ptr<KernelObject> object)
{
    std::lock_guard<std::mutex> lock(_mutex);
    uint32_t index;
    if (!_freeSlots.empty()) {
        index = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        if (_slots.size() >= kMaxSlots)
            return nullptr;
        index = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    Slot& slot = _slots[index];
    slot.object = std::move(object);
    uint64_t value = (uint64_t(slot.generation) << 32) | (uint64_t(index + 1) << 2);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

bool HandleTable::decode(const void* handle, uint32_t& index, uint32_t& generation) const
{
    uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
    if (value & 3u)
        return false;
    uint32_t low = static_cast<uint32_t>(value);
    generation = static_cast<uint32_t>(value >> 32);
    if (low == 0 || generation == 0 || generation > kMaxGeneration)
        return false;
    index = (low >> 2) - 1;
    return true;
}

std::shared_ptr<KernelObject> HandleTable::find(const void* handle) const
{
    uint32_t index, generation;
    if (!decode(handle, index, generation))
        return nullptr;
    std::lock_guard<std::mutex> lock(_mutex);
    if (index >= _slots.size())
        return nullptr;
    const Slot& slot = _slots[index];
    if (slot.generation != generation || !slot.object)
        return nullptr;
    return slot.object;
}

std::shared_ptr<KernelObject> HandleTable::remove(const void* handle)
{
    uint32_t index, generation;
    if (!decode(handle, index, generation))
        return nullptr;
    std::lock_guard<std::mutex> lock(_mutex);
    if (index >= _slots.size())
        return nullptr;
    Slot& slot = _slots[index];
    if (slot.generation != generation || !slot.object)
        return nullptr;
    std::shared_ptr<KernelObject> object = std::move(slot.object);
    slot.object.reset();
    slot.generation = slot.generation >= kMaxGeneration ? 1 : slot.generation + 1;
    _freeSlots.push_back(index);
    return object;
}

} // namespace korvex::platform
