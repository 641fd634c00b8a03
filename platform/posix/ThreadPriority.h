// Win32 thread priorities over Linux per-thread nice values, relative to the nice value
// the process had when the platform library was loaded.
#pragma once

#include <windows.h>

namespace korvex::platform {

class ThreadPriority {
public:
    // Sets the priority of the Linux thread tid; sets the last error and returns FALSE
    // when the level is unknown or the system refuses (no privilege).
    static BOOL set(DWORD tid, int level);
    // The level in force, or THREAD_PRIORITY_ERROR_RETURN.
    static int get(DWORD tid);
};

} // namespace korvex::platform
