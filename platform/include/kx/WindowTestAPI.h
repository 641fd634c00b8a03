// Test driving of the window system: input injected as a user would give it, and the
// message loop run until it has nothing left to do. Not for production code.
//
// Injected input takes the road of real input: hit-testing (hidden and disabled
// windows are skipped), the mouse capture, double-click detection (CS_DBLCLKS),
// activation, focus and the key state, and it arrives as queued input messages of the
// window's thread. Nothing is delivered until that thread's loop runs: the loop of the
// program, a modal loop inside it, or one of the run functions below.
//
// All functions belong on the thread that owns the windows they name.
#pragma once

#include "../win32/WinTypes.h"

// Buttons of kxInjectMouseButton
#define KX_MOUSE_LEFT 0
#define KX_MOUSE_RIGHT 1
#define KX_MOUSE_MIDDLE 2
#define KX_MOUSE_X1 3
#define KX_MOUSE_X2 4

// Moves the pointer to (x, y) in the client coordinates of hwnd (a point outside the
// window is allowed: it reaches the window that lies there, or the capture window).
KXAPI BOOL kxInjectMouseMove(HWND hwnd, int x, int y);
// Moves the pointer there, then presses (down TRUE) or releases the button.
KXAPI BOOL kxInjectMouseButton(HWND hwnd, int x, int y, int button, BOOL down);
// Move, press and release the left button at one point.
KXAPI BOOL kxInjectClick(HWND hwnd, int x, int y);
// A wheel turn of delta units (WHEEL_DELTA per notch, positive away from the user).
KXAPI BOOL kxInjectMouseWheel(HWND hwnd, int x, int y, int delta);
// A key press or release of a virtual key (VK_*), to the focus window of the thread's
// active window. ch is the character the key types (0 for none): a later
// TranslateMessage of the WM_KEYDOWN turns it into WM_CHAR.
KXAPI BOOL kxInjectKey(UINT vk, BOOL down, WCHAR ch);
// Types the text: one press and release per character (with the virtual key of
// letters, digits, space, tab and enter; 0 for others).
KXAPI BOOL kxInjectText(LPCWSTR text);

// Runs the calling thread's message loop (dispatching posted, input, paint and due
// timer messages, as GetMessage/DispatchMessage would) until nothing is waiting except
// timers that are not yet due, and the presenter has shown every painted area (under
// x11: after the X server has mapped and drawn the shown windows). Returns TRUE when
// that state was reached, FALSE when timeoutMs ran out first or WM_QUIT arrived (the
// quit request is put back for the program's own loop).
KXAPI BOOL kxRunUntilIdle(DWORD timeoutMs);
// Runs the calling thread's message loop for ms milliseconds, timers included. FALSE
// when WM_QUIT ended it early (the quit request is put back).
KXAPI BOOL kxRunFor(DWORD ms);

// A function that the thread's message waits call each time the queue has run empty,
// before they wait: GetMessage, WaitMessage and the modal loops built on them. Tests
// use it to act inside a modal loop (inject input, then return). It is not called
// again while it runs. Null removes it. One hook per thread.
typedef void (*KxIdleHook)(void* context);
KXAPI void kxSetIdleHook(KxIdleHook hook, void* context);
