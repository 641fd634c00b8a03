// Input: raw input turned into messages on the owning thread (hit-testing, cursor,
// activation, double clicks, key state), focus, activation and capture (lock held).
#pragma once

#include <windows.h>

#include "core/GlobalLock.h"
#include "window/ThreadQueue.h"
#include "window/Window.h"

namespace korvex::win {

// Turns the oldest raw input of the queue into messages (may call window procedures).
void cookOneInputLocked(Lock& lock, ThreadQueue& q);
// The character a key types with the thread's current shift state, or 0.
WCHAR characterOfKeyLocked(ThreadQueue& q, UINT vk);

HWND setFocusLocked(Lock& lock, ThreadQueue& q, Window* w);
// Activates a top-level window of the thread (null deactivates); how is WA_ACTIVE or
// WA_CLICKACTIVE.
HWND setActiveLocked(Lock& lock, ThreadQueue& q, Window* top, int how);
HWND setCaptureLocked(Lock& lock, ThreadQueue& q, Window* w);
void releaseCaptureLocked(Lock& lock, ThreadQueue& q);
// A window is being hidden or destroyed: focus, capture and activation leave it and
// its descendants.
void windowGoingAwayLocked(Lock& lock, Window* w, bool destroying);

}  // namespace korvex::win
