// The standard cursors and icons (IDC_*, IDI_*) as checked handles (lock held).
#pragma once

#include <windows.h>

namespace korvex::win {

HCURSOR standardCursorLocked(int id, bool icon);
// The IDC_* / IDI_* number of a handle, or 0 for none.
int standardCursorIdLocked(HANDLE h);

}  // namespace korvex::win
