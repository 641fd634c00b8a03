// Internals of message delivery shared by the window system's files (lock held on
// entry and exit of every function; those that call out release it meanwhile).
#pragma once

#include <windows.h>

#include "core/GlobalLock.h"
#include "window/ThreadQueue.h"
#include "window/Window.h"

namespace korvex::win {

// Calls a procedure, converting text messages between the caller's and the
// procedure's form (wide or UTF-8). The lock must not be held.
LRESULT invokeProc(WNDPROC proc, bool procUnicode, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                   bool argsUnicode);
// Calls a window's own procedure on this thread, keeping the window alive meanwhile.
LRESULT callProcLocked(Lock& lock, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode = true);
// Sends a message: directly to a window of this thread, else through the owner's
// queue, waiting for the answer (notifyOnly: without waiting).
LRESULT sendLocked(Lock& lock, Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode = true,
                   bool notifyOnly = false);
// Handles the sends that other threads addressed to this thread.
void processIncomingSendsLocked(Lock& lock, ThreadQueue& q);

struct MessageFilter {
    Window* window = nullptr;   // the window and its descendants
    bool threadOnly = false;    // (HWND)-1: thread messages only
    UINT min = 0;
    UINT max = 0;
    bool matchesMessage(UINT msg) const { return (min == 0 && max == 0) || (msg >= min && msg <= max); }
    bool matchesWindow(HWND hwnd) const;
};

enum class PeekResult { None, Message, Quit };
// Looks for a message in retrieval order (see User.h), removing it when asked.
PeekResult peekLocked(Lock& lock, ThreadQueue& q, MSG* out, const MessageFilter& filter, bool remove);
// Waits without using the processor until the thread is woken, native events arrive
// or timeoutMs passes (-1: no limit); handles native events and incoming sends.
void waitForWorkLocked(Lock& lock, ThreadQueue& q, int timeoutMs);
// Milliseconds until the next timer of the thread is due (0 when one is due), -1 for
// none.
int timerTimeoutLocked(ThreadQueue& q);
// Queues a posted message and wakes the thread.
void postLocked(ThreadQueue& q, const MSG& msg);
// Drops the queued messages and timers of a window that is going away.
void purgeWindowLocked(ThreadQueue& q, HWND hwnd);
// Whether any window of the thread waits for WM_PAINT.
bool paintPendingLocked(ThreadQueue& q);
// Called by the waits when the queue has run empty: shows painted areas, runs the
// test hook.
void idleLocked(Lock& lock, ThreadQueue& q, bool runHook);

}  // namespace korvex::win
