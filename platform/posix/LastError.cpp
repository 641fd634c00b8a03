// The last error of each thread.
#include <windows.h>

namespace {
thread_local DWORD t_lastError = 0;
}

KXAPI DWORD GetLastError()
{
    return t_lastError;
}

KXAPI void SetLastError(DWORD dwErrCode)
{
    t_lastError = dwErrCode;
}
