// The toolkit made ready once per test program (application object, instance handle,
// window classes), and a fixture that leaves no window, pending quit or listener of one
// test behind for the next.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "gui/Application.h"
#include "kx/WindowTestAPI.h"

inline void ensureToolkit()
{
    static korvex::KVX::Application* application = [] {
        auto* app = new korvex::KVX::Application();
        korvex::KVX::Application::setInstance(GetModuleHandleW(nullptr));
        app->init();
        return app;
    }();
    (void)application;
}

// Takes a pending quit message out of the queue; true when there was one, with its
// exit code.
inline bool takeQuit(int* exitCode = nullptr)
{
    MSG msg{};
    if (!PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) || msg.message != WM_QUIT)
        return false;
    if (exitCode != nullptr)
        *exitCode = static_cast<int>(msg.wParam);
    return true;
}

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { ensureToolkit(); }
    void TearDown() override
    {
        kxRunUntilIdle(2000);
        takeQuit();
    }
};
