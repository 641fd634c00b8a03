#include "DialogScript.h"

#include <gtest/gtest.h>

#include "PngImage.h"
#include "kx/WindowPresenter.h"

namespace {

// Idle rounds after the last step before the loop counts as stuck. Each round is one
// posted WM_NULL, so timers and painting of the loop still run in between.
constexpr int kPatience = 200;

}  // namespace

DialogScript::DialogScript(std::vector<std::function<void()>> steps) : _steps(std::move(steps))
{
    kxSetIdleHook(&DialogScript::hook, this);
}

DialogScript::~DialogScript()
{
    kxSetIdleHook(nullptr, nullptr);
}

void DialogScript::hook(void* self)
{
    auto* s = static_cast<DialogScript*>(self);
    if (!s->finished()) {
        std::function<void()> step = s->_steps[s->_next++];
        step();
        return;
    }
    if (s->_stuck) {
        return;
    }
    if (++s->_idleAfterLast < kPatience) {
        PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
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
