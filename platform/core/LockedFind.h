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
// (LockedWindow, LockedDC, ...) live beside the tables they search. The thread that
// made it uses it; it never calls out of the layer while held (see GlobalLock.h).
#pragma once

#include <memory>
#include <utility>

#include "core/GlobalLock.h"

namespace korvex::win {

template <class Ptr>
class LockedFind {
public:
    // Takes the lock, then calls find() under it.
    template <class Find>
    explicit LockedFind(Find&& find) : _lock(globalMutex()), _found(std::forward<Find>(find)())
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
    Lock& lock() { return _lock; }

private:
    Lock _lock;
    Ptr _found;
};

}  // namespace korvex::win
