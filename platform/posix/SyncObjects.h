// The synchronisation objects behind Win32 handles: mutex (recursive, owned by a
// thread, abandoned when that thread ends without releasing it), event (manual or auto
// reset) and semaphore. Their state is guarded by the WaitHub's lock.
#pragma once

#include "Waitable.h"

namespace korvex::platform {

class MutexObject : public Waitable {
public:
    MutexObject();
    ~MutexObject() override;
    bool isSignalled(DWORD threadId) const override;
    bool acquire(DWORD threadId) override;
    // With the hub's lock held: false when threadId does not own the mutex.
    bool release(DWORD threadId);
    // With the hub's lock held: gives up every mutex that threadId still owns.
    static void abandonAllOwnedBy(DWORD threadId);
    // Without the hub's lock, before the calling thread may take a mutex: sets up the
    // hand-over of its mutexes at its end (done outside the lock, as setting it up may
    // take the C library's own locks).
    static void prepareCurrentThread();

private:
    DWORD _owner = 0;
    DWORD _recursion = 0;
    bool _abandoned = false;
};

class EventObject : public Waitable {
public:
    EventObject(bool manualReset, bool signalled);
    bool isSignalled(DWORD threadId) const override;
    bool acquire(DWORD threadId) override;
    void set() { _signalled = true; }
    void reset() { _signalled = false; }

private:
    bool _manualReset;
    bool _signalled;
};

class SemaphoreObject : public Waitable {
public:
    SemaphoreObject(LONG count, LONG maximum);
    bool isSignalled(DWORD threadId) const override;
    bool acquire(DWORD threadId) override;
    // With the hub's lock held: false when the count would pass the maximum.
    bool release(LONG count, LONG* previous);

private:
    LONG _count;
    LONG _maximum;
};

} // namespace korvex::platform
