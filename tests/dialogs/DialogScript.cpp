#include "DialogScript.h"

#include <gtest/gtest.h>

#include "PngImage.h"
#include "kx/WindowPresenter.h"

namespace {

// How long the loop may go on after the last step before it counts as stuck, and how
// often the watchdog's timer wakes it meanwhile.
constexpr DWORD kPatienceMs = 10000;
constexpr UINT kTickMs = 50;

}  // namespace

DialogScript::DialogScript(std::vector<std::function<void()>> steps) : _steps(std::move(steps))
{
    _timer = SetTimer(nullptr, 0, kTickMs, &DialogScript::tick);
    kxSetIdleHook(&DialogScript::hook, this);
}

DialogScript::~DialogScript()
{
    kxSetIdleHook(nullptr, nullptr);
    KillTimer(nullptr, _timer);
}

void DialogScript::hook(void* self)
{
    auto* s = static_cast<DialogScript*>(self);
    if (!s->finished()) {
        std::function<void()> step = s->_steps[s->_next++];
        step();
        s->_lastStepAt = GetTickCount();
        return;
    }
    if (s->_stuck || GetTickCount() - s->_lastStepAt < kPatienceMs) {
        return;
    }
    s->_stuck = true;
    ADD_FAILURE() << "the modal loop still runs after the last step";
    PostQuitMessage(0);
}

namespace {

struct Search {
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK matchTitle(HWND hwnd, LPARAM lp)
{
    auto* s = reinterpret_cast<Search*>(lp);
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId() && IsWindowVisible(hwnd) &&
        wcscmp(text, s->title) == 0) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND findShownWindow(const wchar_t* title)
{
    Search s{title, nullptr};
    EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

void clickCentre(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    kxInjectClick(hwnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void pressKey(UINT vk, WCHAR ch)
{
    kxInjectKey(vk, TRUE, ch);
    kxInjectKey(vk, FALSE, 0);
}

std::string snapshot(HWND hwnd, const std::string& name)
{
    const std::string path = testFilePath(name + ".png");
    EXPECT_TRUE(kxWriteWindowPng(hwnd, path.c_str())) << path;
    return path;
}

void dropQuit()
{
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}
