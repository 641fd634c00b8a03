#include "Mutex.h"

#include <windows.h>

namespace korvex {

namespace {
CRITICAL_SECTION* section(void* p) { return static_cast<CRITICAL_SECTION*>(p); }
}  // namespace

Mutex::Mutex(const std::string& name) : _name(name), _valid(true), _criticalSection(new CRITICAL_SECTION)
{
    InitializeCriticalSection(section(_criticalSection));
}

Mutex::~Mutex()
{
    DeleteCriticalSection(section(_criticalSection));
    delete section(_criticalSection);
}

bool Mutex::isValid() { return _valid; }

bool Mutex::lock()
{
    EnterCriticalSection(section(_criticalSection));
    return true;
}

bool Mutex::tryLock() { return TryEnterCriticalSection(section(_criticalSection)) != FALSE; }

bool Mutex::unlock()
{
    LeaveCriticalSection(section(_criticalSection));
    return true;
}

}  // namespace korvex
