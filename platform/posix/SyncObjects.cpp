#include "SyncObjects.h"

#include <algorithm>
#include <vector>

namespace korvex::platform {

WaitHub& WaitHub::instance()
{
    // Never destroyed: threads may still wait or end while the process exits.
    static WaitHub* hub = new WaitHub;
    return *hub;
}

namespace {

// Every live mutex, for abandoning those of a thread that ends; guarded by the hub's lock.
std::vector<MutexObject*>& liveMutexes()
{
    static std::vector<MutexObject*>* list = new std::vector<MutexObject*>;
    return *list;
}

// Armed in a thread the first time it takes a mutex; when the thread ends it hands
// every mutex it still owns to the next waiter as abandoned.
struct AbandonAtThreadExit {
    bool armed = false;
    ~AbandonAtThreadExit()
    {
        if (!armed)
            return;
        WaitHub& hub = WaitHub::instance();
        std::lock_guard<std::mutex> lock(hub.mutex());
        MutexObject::abandonAllOwnedBy(GetCurrentThreadId());
        hub.notifyAll();
    }
};
thread_local AbandonAtThreadExit t_abandonAtExit;

} // namespace

MutexObject::MutexObject() : Waitable(ObjectKind::Mutex)
{
    std::lock_guard<std::mutex> lock(WaitHub::instance().mutex());
    liveMutexes().push_back(this);
}

MutexObject::~MutexObject()
{
    std::lock_guard<std::mutex> lock(WaitHub::instance().mutex());
    auto& list = liveMutexes();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool MutexObject::isSignalled(DWORD threadId) const
{
    return _owner == 0 || _owner == threadId;
}

void MutexObject::prepareCurrentThread()
{
    t_abandonAtExit.armed = true;
}

bool MutexObject::acquire(DWORD threadId)
{
    _owner = threadId;
    ++_recursion;
    bool wasAbandoned = _abandoned;
    _abandoned = false;
    return wasAbandoned;
}

bool MutexObject::release(DWORD threadId)
{
    if (_owner != threadId || _recursion == 0)
        return false;
    if (--_recursion == 0)
        _owner = 0;
    return true;
}

void MutexObject::abandonAllOwnedBy(DWORD threadId)
{
    for (MutexObject* mutex : liveMutexes()) {
        if (mutex->_owner == threadId) {
            mutex->_owner = 0;
            mutex->_recursion = 0;
            mutex->_abandoned = true;
        }
    }
}

EventObject::EventObject(bool manualReset, bool signalled)
    : Waitable(ObjectKind::Event), _manualReset(manualReset), _signalled(signalled)
{
}

bool EventObject::isSignalled(DWORD) const
{
    return _signalled;
}

bool EventObject::acquire(DWORD)
{
    if (!_manualReset)
        _signalled = false;
    return false;
}

SemaphoreObject::SemaphoreObject(LONG count, LONG maximum)
    : Waitable(ObjectKind::Semaphore), _count(count), _maximum(maximum)
{
}

bool SemaphoreObject::isSignalled(DWORD) const
{
    return _count > 0;
}

bool SemaphoreObject::acquire(DWORD)
{
    --_count;
    return false;
}

bool SemaphoreObject::release(LONG count, LONG* previous)
{
    if (count <= 0 || count > _maximum - _count)
        return false;
    if (previous)
        *previous = _count;
    _count += count;
    return true;
}

} // namespace korvex::platform
