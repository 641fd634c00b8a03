// Update regions and painting internals (lock held).
#pragma once

#include <windows.h>
#include <cairo.h>

#include "core/GlobalLock.h"
#include "window/MessageLoop.h"
#include "window/Window.h"

namespace korvex::win {

// Adds (or with validate, removes) an area of a window's client coordinates to its
// update region; null area means the whole window. Follows the children unless the
// window clips them (or noChildren), or allChildren asks for them anyway. Under an
// ancestor with WS_EX_COMPOSITED the same area of the outermost such ancestor and of
// everything in it is invalidated and erased too, so that it is painted bottom to top.
void invalidateLocked(Window* w, const cairo_region_t* area, bool erase, bool frame, bool allChildren,
                      bool noChildren);
void validateLocked(Window* w, const cairo_region_t* area);
// Invalidates what a window covered in its parent (after it was hidden or moved).
void invalidateParentAreaLocked(Window* w, const RECT& rectInParent);
// The next window of the thread that waits for WM_PAINT and matches the filter:
// parents before children, lower siblings before upper ones.
Window* findPaintWindowLocked(ThreadQueue& q, const MessageFilter& filter);
bool needsPaint(Window* w);
// Sends WM_PAINT to the window now (UpdateWindow) and then to its children; under a
// composited ancestor, to that ancestor and its descendants.
void updateWindowLocked(Lock& lock, Window* w);

}  // namespace korvex::win
