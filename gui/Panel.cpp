// PLACEHOLDER (to be replaced by its owner): only the class registration exists yet.
#include "gui/Panel.h"

#include "gui/Application.h"

namespace korvex::KVX {

LRESULT CALLBACK Panel::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Panel::registerWindowClass(HINSTANCE instance)
{
    return registerClassPair(instance, L"KVXPanelClass", L"KVXPanelClassBG", &Panel::windowProc);
}

bool Panel::unregisterWindowClass(HINSTANCE instance)
{
    return unregisterClassPair(instance, L"KVXPanelClass", L"KVXPanelClassBG");
}

}  // namespace korvex::KVX
