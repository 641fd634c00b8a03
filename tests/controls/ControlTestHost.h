// A top-level test window that records the notifications its controls and menus send,
// and a script of steps run from inside modal loops (menu loop, drop-down list, drags).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "kx/WindowPresenter.h"
#include "kx/WindowTestAPI.h"

struct Note {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // WM_NOTIFY: the header's code and, for list views, the item and its states.
    UINT code = 0;
    int item = -1;
    UINT oldState = 0;
    UINT newState = 0;
    UINT changed = 0;
    // WM_HSCROLL: the trackbar's position when the message arrived.
    LRESULT pos = 0;
};

class Host {
public:
    Host(int width = 420, int height = 320, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HWND hwnd() const { return _hwnd; }
    HWND add(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id,
             DWORD exStyle = 0);

    std::vector<Note> notes;
    std::vector<Note> only(UINT msg) const;
    // WM_COMMAND notes with this notification code from control id.
    int commands(int id, WORD code) const;
    void clear() { notes.clear(); }

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND _hwnd = nullptr;
};

// Steps that run one by one from the thread's idle hook: each step runs when the loop
// that is waiting (a modal one included) has handled what the step before injected.
class Script {
public:
    explicit Script(std::vector<std::function<void()>> steps);
    ~Script();
    bool finished() const { return _next >= _steps.size(); }

private:
    static void hook(void* self);
    std::vector<std::function<void()>> _steps;
    size_t _next = 0;
};

// Runs the thread's loop until the script is done and nothing is left to do.
void runScript(Script& s, DWORD timeoutMs = 5000);
// Client coordinates of window `to` for a screen point.
POINT toClient(HWND to, POINT screen);
POINT centre(const RECT& r);
// Clicks at the centre of a screen rectangle, as seen from window `via`.
void clickScreen(HWND via, const RECT& r);
// The shown popup menu windows of the thread, topmost first.
std::vector<HWND> popupMenus();
// Writes the window's picture to <test output folder>/<name>.png and returns the path.
std::string snapshot(HWND hwnd, const std::string& name);
