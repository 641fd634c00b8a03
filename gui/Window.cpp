// PLACEHOLDER (to be replaced by its owner): only the class registration exists yet.
#include "gui/Window.h"

#include "gui/Application.h"

namespace korvex::KVX {

LRESULT CALLBACK Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Window::registerWindowClass(HINSTANCE instance)
{
    bool registered = registerClassPair(instance, L"KVXWindowClass", L"KVXWindowClassBG", &Window::windowProc);
    // The common controls are made ready whatever became of the registrations.
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&icc);
    return registered;
}

bool Window::unregisterWindowClass(HINSTANCE instance)
{
    return unregisterClassPair(instance, L"KVXWindowClass", L"KVXWindowClassBG");
}

}  // namespace korvex::KVX
