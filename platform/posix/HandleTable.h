// The process's table of kernel-object handles. A handle value encodes a slot and that
// slot's generation, so a closed or stale handle is recognised and refused instead of
// reaching a freed or reused object. Values are never dereferenced; they lie far from
// the pseudo handles (-1, -2) and the predefined registry roots.
// Thread-safe; lookups take a short lock and copy a shared pointer (no allocation).
#pragma once

#include "KernelObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace korvex::platform {

class HandleTable {
public:
    static HandleTable& instance();

    // Returns the new handle value (never null).
    void* insert(std::shared_ptr<KernelObject> object);
    // The object behind a handle, or null when the handle is not (or no longer) valid.
    std::shared_ptr<KernelObject> find(const void* handle) const;
    // The object of the wanted kind, or null.
    template <class T>
    std::shared_ptr<T> find(const void* handle, ObjectKind kind) const
    {
        std::shared_ptr<KernelObject> object = find(handle);
        if (!object || object->kind() != kind)
            return nullptr;
        return std::static_pointer_cast<T>(object);
    }
    // Frees the slot; returns the object so that it is destroyed outside the lock (null
    // when the handle was not valid).
    std::shared_ptr<KernelObject> remove(const void* handle);

private:
    struct Slot {
        uint32_t generation = 1;
        std::shared_ptr<KernelObject> object;
    };

    bool decode(const void* handle, uint32_t& index, uint32_t& generation) const;

    mutable std::mutex _mutex;
    std::vector<Slot> _slots;
    std::vector<uint32_t> _freeSlots;
};

} // namespace korvex::platform
