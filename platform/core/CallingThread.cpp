#include "core/CallingThread.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace korvex::win {

DWORD currentThreadId()
{
    thread_local DWORD tid = static_cast<DWORD>(syscall(SYS_gettid));
    return tid;
}

void setLastError(DWORD code)
{
    ::SetLastError(code);
}

}  // namespace korvex::win
