// Win32 mutexes, events, semaphores and waiting, over the WaitHub.
#include "HandleTable.h"
#include "NamedObjects.h"
#include "PlatformText.h"
#include "SyncObjects.h"

#include <array>
#include <chrono>

using namespace korvex::platform;

namespace {

// Returns the handle of a new or existing named object; factory makes a new one.
template <class Factory>
HANDLE createObject(const std::wstring* name, ObjectKind kind, Factory factory)
{
    HandleTable& table = HandleTable::instance();
    std::shared_ptr<KernelObject> object;
    if (name) {
        // Creating and naming happen under the registry's own order: look, then add.
        static std::mutex creationMutex;
        std::lock_guard<std::mutex> lock(creationMutex);
        object = NamedObjects::instance().find(*name);
        if (object) {
            if (object->kind() != kind) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            HANDLE handle = table.insert(object);
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
        object = factory();
        NamedObjects::instance().add(*name, object);
    } else {
        object = factory();
    }
    HANDLE handle = table.insert(object);
    SetLastError(handle ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY);
    return handle;
}

HANDLE createMutex(BOOL initialOwner, const std::wstring* name)
{
    return createObject(name, ObjectKind::Mutex, [initialOwner] {
        auto mutex = std::make_shared<MutexObject>();
        if (initialOwner) {
            MutexObject::prepareCurrentThread();
            std::lock_guard<std::mutex> lock(WaitHub::instance().mutex());
            mutex->acquire(GetCurrentThreadId());
        }
        return mutex;
    });
}

HANDLE createEvent(BOOL manualReset, BOOL initialState, const std::wstring* name)
{
    return createObject(name, ObjectKind::Event,
                        [=] { return std::make_shared<EventObject>(manualReset != 0, initialState != 0); });
}

HANDLE createSemaphore(LONG initial, LONG maximum, const std::wstring* name)
{
    if (maximum <= 0 || initial < 0 || initial > maximum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createObject(name, ObjectKind::Semaphore,
                        [=] { return std::make_shared<SemaphoreObject>(initial, maximum); });
}

std::shared_ptr<Waitable> findWaitable(HANDLE handle)
{
    std::shared_ptr<KernelObject> object = HandleTable::instance().find(handle);
    if (!object)
        return nullptr;
    switch (object->kind()) {
    case ObjectKind::Mutex:
    case ObjectKind::Event:
    case ObjectKind::Semaphore:
    case ObjectKind::Thread:
    case ObjectKind::Process:
        return std::static_pointer_cast<Waitable>(object);
    default:
        return nullptr;
    }
}

} // namespace

KXAPI HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName)
{
    if (!lpName)
        return createMutex(bInitialOwner, nullptr);
    std::wstring name = fromUtf8(lpName);
    return createMutex(bInitialOwner, &name);
}

KXAPI HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName)
{
    if (!lpName)
        return createMutex(bInitialOwner, nullptr);
    std::wstring name(lpName);
    return createMutex(bInitialOwner, &name);
}

KXAPI BOOL ReleaseMutex(HANDLE hMutex)
{
    auto mutex = HandleTable::instance().find<MutexObject>(hMutex, ObjectKind::Mutex);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    WaitHub& hub = WaitHub::instance();
    {
        std::lock_guard<std::mutex> lock(hub.mutex());
        if (!mutex->release(GetCurrentThreadId())) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        hub.notifyAll();
    }
    return TRUE;
}

KXAPI HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    if (!lpName)
        return createEvent(bManualReset, bInitialState, nullptr);
    std::wstring name = fromUtf8(lpName);
    return createEvent(bManualReset, bInitialState, &name);
}

KXAPI HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName)
{
    if (!lpName)
        return createEvent(bManualReset, bInitialState, nullptr);
    std::wstring name(lpName);
    return createEvent(bManualReset, bInitialState, &name);
}

KXAPI BOOL SetEvent(HANDLE hEvent)
{
    auto event = HandleTable::instance().find<EventObject>(hEvent, ObjectKind::Event);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    WaitHub& hub = WaitHub::instance();
    std::lock_guard<std::mutex> lock(hub.mutex());
    event->set();
    hub.notifyAll();
    return TRUE;
}

KXAPI BOOL ResetEvent(HANDLE hEvent)
{
    auto event = HandleTable::instance().find<EventObject>(hEvent, ObjectKind::Event);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(WaitHub::instance().mutex());
    event->reset();
    return TRUE;
}

KXAPI HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName)
{
    if (!lpName)
        return createSemaphore(lInitialCount, lMaximumCount, nullptr);
    std::wstring name = fromUtf8(lpName);
    return createSemaphore(lInitialCount, lMaximumCount, &name);
}

KXAPI HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName)
{
    if (!lpName)
        return createSemaphore(lInitialCount, lMaximumCount, nullptr);
    std::wstring name(lpName);
    return createSemaphore(lInitialCount, lMaximumCount, &name);
}

KXAPI BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount)
{
    auto semaphore = HandleTable::instance().find<SemaphoreObject>(hSemaphore, ObjectKind::Semaphore);
    if (!semaphore) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (lReleaseCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WaitHub& hub = WaitHub::instance();
    std::lock_guard<std::mutex> lock(hub.mutex());
    if (!semaphore->release(lReleaseCount, lpPreviousCount)) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    hub.notifyAll();
    return TRUE;
}

KXAPI DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Declared before the lock so that the last references are dropped after it is
    // released (a mutex's destructor takes the hub's lock).
    std::array<std::shared_ptr<Waitable>, MAXIMUM_WAIT_OBJECTS> objects;
    for (DWORD i = 0; i < nCount; ++i) {
        objects[i] = findWaitable(lpHandles[i]);
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        if (objects[i]->kind() == ObjectKind::Mutex)
            MutexObject::prepareCurrentThread();
        if (bWaitAll) {
            for (DWORD j = 0; j < i; ++j) {
                if (objects[j] == objects[i]) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
            }
        }
    }

    const DWORD self = GetCurrentThreadId();
    const bool forever = dwMilliseconds == INFINITE;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(forever ? 0 : dwMilliseconds);
    WaitHub& hub = WaitHub::instance();
    std::unique_lock<std::mutex> lock(hub.mutex());
    for (;;) {
        if (bWaitAll) {
            bool all = true;
            for (DWORD i = 0; i < nCount && all; ++i)
                all = objects[i]->isSignalled(self);
            if (all) {
                DWORD abandonedIndex = nCount;
                for (DWORD i = 0; i < nCount; ++i)
                    if (objects[i]->acquire(self) && abandonedIndex == nCount)
                        abandonedIndex = i;
                return abandonedIndex < nCount ? WAIT_ABANDONED_0 + abandonedIndex : WAIT_OBJECT_0;
            }
        } else {
            for (DWORD i = 0; i < nCount; ++i) {
                if (objects[i]->isSignalled(self))
                    return objects[i]->acquire(self) ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
            }
        }
        if (forever) {
            hub.changed().wait(lock);
        } else {
            if (std::chrono::steady_clock::now() >= deadline)
                return WAIT_TIMEOUT;
            hub.changed().wait_until(lock, deadline);
        }
    }
}

KXAPI DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}
