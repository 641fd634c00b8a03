// The window system's demo program: shows the demo window until it is closed.
//   kx-window-demo                 run until the window is closed
//   kx-window-demo --png FILE      paint, write the window as PNG and end
//   kx-window-demo --click         also click the button once (injected input)
//   kx-window-demo --seconds N     end after N seconds
// The presenter follows DISPLAY (or KX_PRESENTER); see kx/WindowPresenter.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "WindowDemo.h"
#include "kx/WindowPresenter.h"
#include "kx/WindowTestAPI.h"

using korvex::demo::DemoLayout;
using korvex::demo::WindowDemo;

int main(int argc, char** argv)
{
    const char* png = nullptr;
    bool click = false;
    int seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = argv[++i];
        } else if (std::strcmp(argv[i], "--click") == 0) {
            click = true;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--png FILE] [--click] [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    WindowDemo demo;
    demo.show();
    std::printf("presenter: %s\n", kxGetPresenterName());
    if (click) {
        kxInjectClick(demo.button(), DemoLayout::kButtonWidth / 2, DemoLayout::kButtonHeight / 2);
    }
    if (png != nullptr) {
        kxRunUntilIdle(5000);
        if (!kxWriteWindowPng(demo.window(), png)) {
            std::fprintf(stderr, "cannot write %s\n", png);
            return 1;
        }
        return 0;
    }
    if (seconds > 0) {
        SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000u,
                 [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
