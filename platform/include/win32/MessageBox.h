// Message boxes of the platform layer.
//
// A box is a modal dialog of the window system (win32/Dialogs.h) on the calling
// thread: the text, an icon for MB_ICON*, and the buttons of the button set, the
// MB_DEFBUTTONn one the default with the focus. Enter presses the focused button,
// Escape and the close box answer IDCANCEL where the box has Cancel and IDOK where OK
// is its only button (a Yes/No box has no close box). The owner (the top-level window
// of hWnd) is disabled while the box is up; MB_TASKMODAL disables every top-level
// window of the thread; MB_SETFOREGROUND and MB_TOPMOST / MB_SYSTEMMODAL make it the
// foreground and a topmost window.
//
// When nobody can answer, the box is not shown and answers at once with its default
// button: under the headless presenter (kx/WindowPresenter.h) unless the thread has a
// test idle hook (kx/WindowTestAPI.h) to press its buttons, and whenever a test has
// chosen the answer with kxSetMessageBoxAnswer (kx/TestHooks.h). Every box, shown or
// not, writes "[message box] <caption>: <text> [<button>]" to the process's standard
// error (file descriptor 2, so not into a log that has taken over the C++ streams)
// once it is answered.
// Callable from any thread; the call returns when the box is answered.
#pragma once

#include "WinTypes.h"

// Buttons
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu
// Icons
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u
// Default button
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u
// Modality and placement
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

// Answers (also the dialog command identifiers of the window system)
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#endif

// Returns the button chosen (an ID value), or 0 with ERROR_INVALID_PARAMETER for an
// unknown button set and ERROR_INVALID_WINDOW_HANDLE for a bad owner. lpText and
// lpCaption may be null (no text; caption "Error").
KXAPI int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
// UTF-8 text.
KXAPI int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
