// Objects that WaitForSingleObject and WaitForMultipleObjects wait for, and the one
// lock and condition of the process under which every such object changes state.
// One lock for all makes waiting for several objects at once (a mutex and an event
// together) atomic: the waiter sees and acquires all of them in one step.
#pragma once

#include "KernelObject.h"

#include <condition_variable>
#include <mutex>

#include <windows.h>

namespace korvex::platform {

class WaitHub {
public:
    static WaitHub& instance();
    std::mutex& mutex() { return _mutex; }
    std::condition_variable& changed() { return _changed; }
    // Called with the lock held after an object became signalled.
    void notifyAll() { _changed.notify_all(); }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
};

class Waitable : public KernelObject {
public:
    using KernelObject::KernelObject;
    // Both are called with the hub's lock held, by the waiting thread (its id given).
    virtual bool isSignalled(DWORD threadId) const = 0;
    // Takes the object for the thread; returns true when it was an abandoned mutex.
    virtual bool acquire(DWORD threadId) = 0;
};

} // namespace korvex::platform
