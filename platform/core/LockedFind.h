// The opening of most public functions of the window system and the drawing layer:
// take the global lock, then find what a handle names. A LockedFind holds both for its
// lifetime (the found object is let go first, then the lock), and stands for the
// found pointer, so that
//
//     LockedDC dc(hdc);
//     if (!dc) {
//         return FALSE;
//     }
//     dc->state.textColor = ...;
//
// says what the lock, the look-up and its test said before. The named finders
// (LockedWindow, LockedDC, ...) live beside the tables they search. A table guarded by a
// mutex of its own (the menus') names that mutex instead of the global lock. The thread
// that made it uses it; it never calls out of the layer while held (see GlobalLock.h).
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "core/GlobalLock.h"

namespace korvex::win {

template <class Ptr, class Mutex = GlobalMutex>
class LockedFind {
public:
    // Takes the global lock, then calls find() under it.
    template <class Find>
    explicit LockedFind(Find&& find) : LockedFind(globalMutex(), std::forward<Find>(find))
    {
    }
    // Takes mutex, then calls find() under it.
    template <class Find>
    LockedFind(Mutex& mutex, Find&& find) : _lock(mutex), _found(std::forward<Find>(find)())
    {
    }
    LockedFind(const LockedFind&) = delete;
    LockedFind& operator=(const LockedFind&) = delete;

    explicit operator bool() const { return _found != nullptr; }
    operator const Ptr&() const { return _found; }
    // The found object as a plain pointer (null when none).
    auto* get() const { return std::to_address(_found); }
    auto* operator->() const { return get(); }
    auto& operator*() const { return *_found; }
    // For helpers that release the lock around a call out of the layer.
    std::unique_lock<Mutex>& lock() { return _lock; }

private:
    std::unique_lock<Mutex> _lock;
    Ptr _found;
};

}  // namespace korvex::win
