// Steps run one by one from the thread's idle hook, so that a test acts inside the
// modal loop of a dialog or message box the way a user would: each step runs once the
// loop that waits (a nested one included) has handled what the step before injected.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "kx/WindowTestAPI.h"

class DialogScript {
public:
    explicit DialogScript(std::vector<std::function<void()>> steps);
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    bool finished() const { return _next >= _steps.size(); }
    // Whether the loop was still waiting long after the last step (the watchdog then
    // posted WM_QUIT to end it, and the test has failed).
    bool stuck() const { return _stuck; }

private:
    static void hook(void* self);
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {}
    std::vector<std::function<void()>> _steps;
    size_t _next = 0;
    UINT_PTR _timer = 0;     // wakes the loop now and then, so that lost input fails
    DWORD _lastStepAt = 0;   // rather than waits for ever
    bool _stuck = false;
};

// The shown top-level window of the thread with this title, or null.
HWND findShownWindow(const wchar_t* title);
// Clicks the centre of a window (a control, a button).
void clickCentre(HWND hwnd);
// Presses and releases a key (with its character) for the focus.
void pressKey(UINT vk, WCHAR ch = 0);
// Writes the window's picture to the test's folder and returns the path.
std::string snapshot(HWND hwnd, const std::string& name);
// Removes a WM_QUIT that a watchdog left in the queue.
void dropQuit();
