#include "ThreadDetached.h"

#include <windows.h>

#include "LogLine.h"

namespace korvex {

ThreadDetached::ThreadDetached() : _priority(50), _thread(nullptr), _threadId(0) {}

ThreadDetached::~ThreadDetached()
{
    if (_thread != nullptr)
        CloseHandle(_thread);
}

void ThreadDetached::setPriority(uint32_t priority) { _priority = priority; }

uint32_t ThreadDetached::getPriority() const { return _priority; }

uint32_t ThreadDetached::getThreadId() const { return _threadId; }

void ThreadDetached::onExit() {}

int ThreadDetached::windowsPriority(uint32_t priority)
{
    if (priority <= 20)
        return THREAD_PRIORITY_LOWEST;
    if (priority <= 40)
        return THREAD_PRIORITY_BELOW_NORMAL;
    if (priority <= 60)
        return THREAD_PRIORITY_NORMAL;
    if (priority <= 80)
        return THREAD_PRIORITY_ABOVE_NORMAL;
    if (priority <= 100)
        return THREAD_PRIORITY_HIGHEST;
    return THREAD_PRIORITY_NORMAL;
}

bool ThreadDetached::start()
{
    std::unique_lock<std::mutex> gate(_startGate);
    if (_thread != nullptr)
        return false;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &ThreadDetached::threadProcedure, this, 0, &id);
    if (thread == nullptr) {
        gate.unlock();
        KX_LOG_E << "CreateThread failed";
        return false;
    }
    _thread = thread;
    _threadId = id;
    // The gate opens when this returns; from then on the object belongs to its thread.
    return true;
}

uint32_t ThreadDetached::threadProcedure(void* parameter)
{
    ThreadDetached* self = static_cast<ThreadDetached*>(parameter);
    {
        // Wait until start has stored the handle and the id.
        std::lock_guard<std::mutex> pass(self->_startGate);
    }
    // Raising the priority may be refused (no privilege): the thread then runs on at the
    // priority it has.
    if (!SetThreadPriority(GetCurrentThread(), windowsPriority(self->_priority)))
        KX_LOG_E << "SetThreadPriority failed";
    const uint32_t exitCode = self->Entry();
    self->onExit();
    delete self;
    return exitCode;
}

}  // namespace korvex
