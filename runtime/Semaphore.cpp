#include "Semaphore.h"

#include <windows.h>

#include "LogLine.h"

namespace korvex {

Semaphore::Semaphore(const std::string& name, uint32_t initialCount, uint32_t maximumCount)
    : Condition(name), _count(initialCount), _maximum(maximumCount)
{
}

Semaphore::WaitResult Semaphore::waitForSignal(uint32_t ms)
{
    if (!MutexOLD::unlock())
        KX_LOG_E << "Semaphore::waitFor() reset Event error " << GetLastError();
    HANDLE both[2] = {_mutex, _event};
    const DWORD result = WaitForMultipleObjects(2, both, TRUE, ms);
    WaitResult outcome = WaitResult::Failed;
    if (result < WAIT_OBJECT_0 + 2)
        outcome = WaitResult::Signalled;
    else if (result == WAIT_TIMEOUT)
        outcome = WaitResult::TimedOut;
    else
        KX_LOG_E << "WaitForMultipleObjects failed with " << GetLastError() << " for " << _name;
    if (!ResetEvent(_event))
        KX_LOG_E << "Semaphore::waitFor() reset Event error " << GetLastError();
    return outcome;
}

bool Semaphore::waitFor(uint32_t ms) { return waitForSignal(ms) == WaitResult::Signalled; }

bool Semaphore::acquire()
{
    const bool locked = MutexOLD::lock();
    while (_count == 0) {
        if (!Condition::wait()) {
            if (locked)
                MutexOLD::unlock();
            return false;
        }
    }
    --_count;
    if (locked)
        MutexOLD::unlock();
    return true;
}

bool Semaphore::tryAcquire()
{
    const bool locked = MutexOLD::lock();
    const bool taken = _count > 0;
    if (taken)
        --_count;
    if (locked)
        MutexOLD::unlock();
    return taken;
}

bool Semaphore::acquireFor(uint32_t ms)
{
    const bool locked = MutexOLD::lock();
    for (;;) {
        if (_count > 0) {
            --_count;
            if (locked)
                MutexOLD::unlock();
            return true;
        }
        switch (waitForSignal(ms)) {
        case WaitResult::Signalled:
            break;
        case WaitResult::TimedOut:
            // The wait gave the lock up and did not take it back.
            return false;
        case WaitResult::Failed:
            if (locked)
                MutexOLD::unlock();
            return false;
        }
    }
}

bool Semaphore::release()
{
    const bool locked = MutexOLD::lock();
    if (_maximum != 0 && _count == _maximum) {
        if (locked)
            MutexOLD::unlock();
        return false;
    }
    ++_count;
    Condition::signal();
    if (locked)
        MutexOLD::unlock();
    return true;
}

}  // namespace korvex
