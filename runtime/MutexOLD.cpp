#include "MutexOLD.h"

#include <windows.h>

#include "LogLine.h"

namespace korvex {

MutexOLD::MutexOLD(const std::string& name) : _name(name), _valid(false), _mutex(nullptr)
{
    _mutex = CreateMutexA(nullptr, FALSE, nullptr);
    _valid = (_mutex != nullptr);
    if (!_valid)
        KX_LOG_E << "CreateMutex failed with " << GetLastError() << " for " << _name;
}

MutexOLD::~MutexOLD()
{
    if (_valid)
        CloseHandle(_mutex);
}

bool MutexOLD::isValid() { return _valid; }

bool MutexOLD::lock()
{
    const DWORD result = WaitForSingleObject(_mutex, INFINITE);
    if (result == WAIT_OBJECT_0)
        return true;
    KX_LOG_E << "WaitForSingleObject failed with " << static_cast<uint32_t>(result) << " for " << _name;
    return false;
}

bool MutexOLD::tryLock()
{
    const DWORD result = WaitForSingleObject(_mutex, 0);
    if (result == WAIT_OBJECT_0)
        return true;
    if (result == WAIT_TIMEOUT)
        return false;
    KX_LOG_E << "WaitForSingleObject failed with " << static_cast<uint32_t>(result) << " for " << _name;
    return false;
}

bool MutexOLD::unlock()
{
    if (ReleaseMutex(_mutex))
        return true;
    KX_LOG_E << "ReleaseMutex failed with " << GetLastError() << " for " << _name;
    return false;
}

}  // namespace korvex
