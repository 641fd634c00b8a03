// Critical sections: recursive POSIX mutexes kept inside the caller's record.
#include <windows.h>

#include <new>
#include <pthread.h>

namespace {

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::Opaque), "critical section storage too small");
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION), "critical section storage misaligned");

pthread_mutex_t* lockOf(LPCRITICAL_SECTION section)
{
    return reinterpret_cast<pthread_mutex_t*>(section->Opaque);
}

} // namespace

KXAPI void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (lpCriticalSection->Opaque) pthread_mutex_t, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

KXAPI BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD)
{
    InitializeCriticalSection(lpCriticalSection);
    return TRUE;
}

KXAPI void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_destroy(lockOf(lpCriticalSection));
}

KXAPI void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_lock(lockOf(lpCriticalSection));
}

KXAPI BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    return pthread_mutex_trylock(lockOf(lpCriticalSection)) == 0 ? TRUE : FALSE;
}

KXAPI void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_unlock(lockOf(lpCriticalSection));
}
