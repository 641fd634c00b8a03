// Position, size, stacking and visibility of windows (lock held; these send messages).
#pragma once

#include <windows.h>

#include "core/GlobalLock.h"
#include "window/Window.h"

namespace korvex::win {

// SetWindowPos. fromPresenter: the native window already moved (a window manager's
// doing), so the presenter is not told again.
BOOL setWindowPosLocked(Lock& lock, Window* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                        bool fromPresenter = false);
BOOL showWindowLocked(Lock& lock, Window* w, int cmd);
// Recomputes the client area (WM_NCCALCSIZE); true when it changed.
bool recalcClientLocked(Lock& lock, Window* w);

}  // namespace korvex::win
