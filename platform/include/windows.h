// Umbrella header of our own Win32-semantics platform layer: the system's sources
// include this one name, as they would on the original platform.
#pragma once

#include "win32/WinTypes.h"

#if __has_include("win32/Kernel.h")
#include "win32/Kernel.h"
#endif
#if __has_include("win32/TimeAPI.h")
#include "win32/TimeAPI.h"
#endif
#if __has_include("win32/Registry.h")
#include "win32/Registry.h"
#endif
#if __has_include("win32/Shell.h")
#include "win32/Shell.h"
#endif
#if __has_include("win32/MessageBox.h")
#include "win32/MessageBox.h"
#endif
#if __has_include("win32/MMSystem.h")
#include "win32/MMSystem.h"
#endif
#if __has_include("win32/User.h")
#include "win32/User.h"
#endif
#if __has_include("win32/Gdi.h")
#include "win32/Gdi.h"
#endif
#if __has_include("win32/Menus.h")
#include "win32/Menus.h"
#endif
#if __has_include("win32/Dialogs.h")
#include "win32/Dialogs.h"
#endif
#if __has_include("win32/CommCtrl.h")
#include "win32/CommCtrl.h"
#endif
#if __has_include("win32/CommDlg.h")
#include "win32/CommDlg.h"
#endif
