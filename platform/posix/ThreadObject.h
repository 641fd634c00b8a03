// A thread made by CreateThread. The object lives while its handle is open or the
// thread runs; the thread marks its end under the WaitHub's lock as its last step, so
// while the object says it runs, its Linux thread id names that thread and no other.
#pragma once

#include "Waitable.h"

namespace korvex::platform {

class ThreadObject : public Waitable {
public:
    ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended);

    bool isSignalled(DWORD threadId) const override;
    bool acquire(DWORD threadId) override;

    // Runs on the new thread: reports its id, waits while suspended, runs the routine.
    void run();
    // The creator waits until the new thread has reported its id.
    DWORD waitForThreadId();
    // With the hub's lock held.
    bool hasEnded() const { return _ended; }
    DWORD exitCode() const { return _exitCode; }
    DWORD threadId() const { return _threadId; }
    // Returns the previous suspend count (1 when this call started the thread).
    DWORD resume();

private:
    LPTHREAD_START_ROUTINE _start;
    LPVOID _parameter;
    bool _suspended;
    bool _ended = false;
    DWORD _threadId = 0;
    DWORD _exitCode = STILL_ACTIVE;
};

} // namespace korvex::platform
