#include "Condition.h"

#include <windows.h>

#include "LogLine.h"

namespace korvex {

Condition::Condition(const std::string& name) : MutexOLD(name), _event(nullptr)
{
    _event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (_event == nullptr)
        KX_LOG_E << "CreateEvent failed with " << GetLastError() << " for " << _name;
}

Condition::~Condition()
{
    if (_event != nullptr)
        CloseHandle(_event);
}

bool Condition::wait()
{
    MutexOLD::unlock();
    HANDLE both[2] = {_mutex, _event};
    const DWORD result = WaitForMultipleObjects(2, both, TRUE, INFINITE);
    const bool ok = result < WAIT_OBJECT_0 + 2;
    if (!ok)
        KX_LOG_E << "WaitForMultipleObjects failed with " << GetLastError() << " for " << _name;
    ResetEvent(_event);
    return ok;
}

bool Condition::waitFor(uint32_t ms)
{
    const DWORD result = WaitForSingleObject(_event, ms);
    bool ok = false;
    if (result == WAIT_OBJECT_0)
        ok = true;
    else if (result != WAIT_TIMEOUT)
        KX_LOG_E << "WaitForMultipleObjects failed with " << GetLastError() << " for " << _name;
    if (!ResetEvent(_event))
        KX_LOG_E << "Condition::waitFor() reset Event error " << GetLastError();
    return ok;
}

void Condition::signal()
{
    if (!SetEvent(_event))
        KX_LOG_E << "Condition::signal() set Event error " << GetLastError();
}

void Condition::signalQuietly() { SetEvent(_event); }

}  // namespace korvex
