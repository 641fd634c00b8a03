// What the window system and the drawing layer know of the thread that calls them:
// its id (the owner of windows, queues and the global lock) and its last error.
// Any thread; no lock needed.
#pragma once

#include <windows.h>

namespace korvex::win {

// The kernel's id of the calling thread, as GetCurrentThreadId returns it.
DWORD currentThreadId();
// Sets the calling thread's last error, as SetLastError does.
void setLastError(DWORD code);

}  // namespace korvex::win
