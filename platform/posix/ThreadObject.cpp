#include "ThreadObject.h"

#include "SyncObjects.h"

namespace korvex::platform {

ThreadObject::ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
    : Waitable(ObjectKind::Thread), _start(start), _parameter(parameter), _suspended(suspended)
{
}

bool ThreadObject::isSignalled(DWORD) const
{
    return _ended;
}

bool ThreadObject::acquire(DWORD)
{
    return false;
}

void ThreadObject::run()
{
    WaitHub& hub = WaitHub::instance();
    {
        std::unique_lock<std::mutex> lock(hub.mutex());
        _threadId = GetCurrentThreadId();
        hub.notifyAll();
        hub.changed().wait(lock, [this] { return !_suspended; });
    }
    DWORD code = _start(_parameter);
    std::lock_guard<std::mutex> lock(hub.mutex());
    // Mutexes the routine kept are abandoned before anyone sees the thread ended.
    MutexObject::abandonAllOwnedBy(_threadId);
    _exitCode = code;
    _ended = true;
    hub.notifyAll();
}

DWORD ThreadObject::waitForThreadId()
{
    WaitHub& hub = WaitHub::instance();
    std::unique_lock<std::mutex> lock(hub.mutex());
    hub.changed().wait(lock, [this] { return _threadId != 0; });
    return _threadId;
}

DWORD ThreadObject::resume()
{
    WaitHub& hub = WaitHub::instance();
    std::lock_guard<std::mutex> lock(hub.mutex());
    if (!_suspended)
        return 0;
    _suspended = false;
    hub.notifyAll();
    return 1;
}

} // namespace korvex::platform
