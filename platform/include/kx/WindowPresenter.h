// How the window system shows its windows, and pictures of windows.
//
// Two presenters stand behind the window system:
// - "x11": one X window per top-level window, on the X display named by DISPLAY.
//   Exposure, pointer, keyboard, focus and close requests from X become messages.
// - "headless": windows exist and paint into their off-screen pictures only; nothing
//   is shown. Input comes from kx/WindowTestAPI.h.
// The presenter is chosen once, at the first call of the window system that needs it
// (the first window created, or kxGetPresenterName):
// 1. by kxSelectPresenter, if called before;
// 2. else by the environment variable KX_PRESENTER ("x11" or "headless");
// 3. else "x11" when DISPLAY is set and not empty, "headless" when it is unset or empty.
// When "x11" is wanted but the display cannot be opened, a line on standard error says
// so and the headless presenter is used.
//
// Every window paints into the off-screen picture of its top-level window, whichever
// presenter runs; the x11 presenter copies the painted areas to the screen when the
// thread's message loop runs out of work, so both presenters show the same pixels.
#pragma once

#include "../win32/WinTypes.h"

// "x11" or "headless". Returns FALSE (ERROR_INVALID_PARAMETER) for another name, and
// FALSE (ERROR_ACCESS_DENIED) once the presenter has been chosen.
KXAPI BOOL kxSelectPresenter(const char* name);
// The presenter in use (chooses it if that has not happened yet): "x11" or "headless".
KXAPI const char* kxGetPresenterName();

// Writes the window's current pixels (its window rectangle, non-client area included,
// as last painted) to a PNG file (8-bit RGB). Works for any window, child windows
// included, with both presenters. Pending painting of the window's thread is not run
// first: call kxRunUntilIdle (kx/WindowTestAPI.h) or UpdateWindow before. The window
// must belong to the calling thread. FALSE with ERROR_INVALID_WINDOW_HANDLE for a bad
// window, with the file error when the file cannot be written.
KXAPI BOOL kxWriteWindowPng(HWND hwnd, const char* path);
// Reads one pixel of the window's current picture (window coordinates: 0,0 is the
// top-left corner of its window rectangle) as COLORREF; CLR_INVALID (0xFFFFFFFF)
// outside the window or for a bad handle.
KXAPI DWORD kxGetWindowPixel(HWND hwnd, int x, int y);
