#include "core/GlobalLock.h"

#include "core/CallingThread.h"

namespace korvex::win {

void GlobalMutex::lock()
{
    const long me = static_cast<long>(currentThreadId());
    if (_owner.load(std::memory_order_relaxed) == me) {
        std::fputs("window system: internal lock taken twice by one thread\n", stderr);
        std::abort();
    }
    _mutex.lock();
    _owner.store(me, std::memory_order_relaxed);
}

void GlobalMutex::unlock()
{
    _owner.store(0, std::memory_order_relaxed);
    _mutex.unlock();
}

bool GlobalMutex::heldByMe() const
{
    return _owner.load(std::memory_order_relaxed) == static_cast<long>(currentThreadId());
}

GlobalMutex& globalMutex()
{
    // Never destroyed: threads may still use the window system while the process ends.
    static GlobalMutex* mutex = new GlobalMutex();
    return *mutex;
}

}  // namespace korvex::win
