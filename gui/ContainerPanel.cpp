// PLACEHOLDER (to be replaced by its owner): only the class registration exists yet.
#include "gui/ContainerPanel.h"

#include "gui/Application.h"

namespace korvex::KVX {

LRESULT CALLBACK ContainerPanel::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool ContainerPanel::registerWindowClass(HINSTANCE instance)
{
    return registerClassPair(instance, L"KVXContainerPanelClass", L"KVXContainerPanelClassBG", &ContainerPanel::windowProc);
}

bool ContainerPanel::unregisterWindowClass(HINSTANCE instance)
{
    return unregisterClassPair(instance, L"KVXContainerPanelClass", L"KVXContainerPanelClassBG");
}

}  // namespace korvex::KVX
