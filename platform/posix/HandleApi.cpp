// Closing handles and the pseudo handles of the current process and thread.
#include "HandleTable.h"

#include <windows.h>

using namespace korvex::platform;

namespace {
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}

KXAPI HANDLE GetCurrentProcess()
{
    return kCurrentProcess;
}

KXAPI HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

KXAPI BOOL CloseHandle(HANDLE hObject)
{
    if (hObject == kCurrentProcess || hObject == kCurrentThread)
        return TRUE;
    HandleTable& table = HandleTable::instance();
    std::shared_ptr<KernelObject> object = table.find(hObject);
    if (object) {
        switch (object->kind()) {
        case ObjectKind::Mutex:
        case ObjectKind::Event:
        case ObjectKind::Semaphore:
        case ObjectKind::Thread:
        case ObjectKind::Process:
        case ObjectKind::File:
            if (table.remove(hObject))
                return TRUE;
            break;
        default:
            break;
        }
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
