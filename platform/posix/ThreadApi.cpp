// Win32 threads over POSIX threads.
#include "HandleTable.h"
#include "ThreadObject.h"
#include "ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

using namespace korvex::platform;

namespace {

struct StartBlock {
    std::shared_ptr<ThreadObject> thread;
};

void* threadEntry(void* argument)
{
    StartBlock* block = static_cast<StartBlock*>(argument);
    std::shared_ptr<ThreadObject> thread = std::move(block->thread);
    delete block;
    thread->run();
    return nullptr;
}

bool isCurrentThreadPseudo(HANDLE handle)
{
    return handle == GetCurrentThread();
}

} // namespace

namespace {
// The id is asked once per thread; a child made by fork() asks again, as its only
// thread is a new one.
thread_local DWORD t_threadId = 0;
const int g_forgetIdInChild = pthread_atfork(nullptr, nullptr, [] { t_threadId = 0; });
}

KXAPI DWORD GetCurrentThreadId()
{
    if (t_threadId == 0)
        t_threadId = static_cast<DWORD>(gettid());
    return t_threadId;
}

KXAPI HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                          LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<ThreadObject>(lpStartAddress, lpParameter,
                                                 (dwCreationFlags & CREATE_SUSPENDED) != 0);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (dwStackSize > 0) {
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t size = std::max<size_t>(dwStackSize, PTHREAD_STACK_MIN);
        size = (size + page - 1) / page * page;
        pthread_attr_setstacksize(&attributes, size);
    }
    StartBlock* block = new StartBlock{thread};
    pthread_t id;
    int result = pthread_create(&id, &attributes, threadEntry, block);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        delete block;
        SetLastError(result == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD tid = thread->waitForThreadId();
    HANDLE handle = HandleTable::instance().insert(thread);
    if (lpThreadId)
        *lpThreadId = tid;
    return handle;
}

KXAPI DWORD ResumeThread(HANDLE hThread)
{
    auto thread = HandleTable::instance().find<ThreadObject>(hThread, ObjectKind::Thread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    return thread->resume();
}

KXAPI DWORD GetThreadId(HANDLE Thread)
{
    if (isCurrentThreadPseudo(Thread))
        return GetCurrentThreadId();
    auto thread = HandleTable::instance().find<ThreadObject>(Thread, ObjectKind::Thread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return thread->threadId();
}

KXAPI BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
    if (isCurrentThreadPseudo(hThread))
        return ThreadPriority::set(GetCurrentThreadId(), nPriority);
    auto thread = HandleTable::instance().find<ThreadObject>(hThread, ObjectKind::Thread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Under the hub's lock the thread cannot end, so its id cannot name another thread.
    std::lock_guard<std::mutex> lock(WaitHub::instance().mutex());
    if (thread->hasEnded())
        return TRUE;   // as on Windows: an ended thread's priority no longer matters
    return ThreadPriority::set(thread->threadId(), nPriority);
}

KXAPI int GetThreadPriority(HANDLE hThread)
{
    if (isCurrentThreadPseudo(hThread))
        return ThreadPriority::get(GetCurrentThreadId());
    auto thread = HandleTable::instance().find<ThreadObject>(hThread, ObjectKind::Thread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    std::lock_guard<std::mutex> lock(WaitHub::instance().mutex());
    if (thread->hasEnded())
        return THREAD_PRIORITY_NORMAL;
    return ThreadPriority::get(thread->threadId());
}

KXAPI BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto thread = HandleTable::instance().find<ThreadObject>(hThread, ObjectKind::Thread);
    if (!thread || !lpExitCode) {
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(WaitHub::instance().mutex());
    *lpExitCode = thread->hasEnded() ? thread->exitCode() : STILL_ACTIVE;
    return TRUE;
}

KXAPI BOOL SwitchToThread()
{
    sched_yield();
    return TRUE;
}

KXAPI void Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    if (dwMilliseconds == INFINITE) {
        for (;;)
            pause();
    }
    timespec request{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1000000L};
    while (nanosleep(&request, &request) != 0 && errno == EINTR) {
    }
}
