// The one lock of the window system and the drawing layer.
//
// Every window, class, queue, timer, device context and drawing object is guarded by
// this lock. Public functions take it for the time they read or change that state and
// release it before they call out of the layer (window procedures, timer procedures,
// enumeration callbacks, idle hooks), so a callback may call any public function.
// Internal functions whose names end in "Locked", or that take the lock holder as a
// parameter, expect the lock to be held by the calling thread; they never call out.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace korvex::win {

// A plain mutex that stops the process with a message instead of dead-locking when
// its owner locks it again (a fault of this layer, never of its callers).
class GlobalMutex {
public:
    void lock();
    void unlock();
    bool heldByMe() const;

private:
    std::mutex _mutex;
    std::atomic<long> _owner{0};
};

GlobalMutex& globalMutex();

using Lock = std::unique_lock<GlobalMutex>;

// Releases a held lock for the lifetime of the object (around a call out of the layer).
class Unlocked {
public:
    explicit Unlocked(Lock& lock) : _lock(lock) { _lock.unlock(); }
    ~Unlocked() { _lock.lock(); }
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

private:
    Lock& _lock;
};

}  // namespace korvex::win
