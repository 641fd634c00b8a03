// Creation and destruction of windows (lock held).
#pragma once

#include "core/GlobalLock.h"
#include "window/Window.h"

namespace korvex::win {

// The whole destruction sequence of DestroyWindow; false when the window is already
// being destroyed.
bool destroyWindowLocked(Lock& lock, Window* w);
// The last step of a window: its handle becomes invalid, it leaves the tree, its
// queued messages, timers and native window go. Calls out to nobody.
void finalizeWindowLocked(Window* w);

}  // namespace korvex::win
