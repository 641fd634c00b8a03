// PLACEHOLDER (to be replaced by its owner): only the class registration exists yet.
#pragma once

#include <windows.h>

namespace korvex::KVX {

class ContainerPanel {
public:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static bool registerWindowClass(HINSTANCE instance);
    static bool unregisterWindowClass(HINSTANCE instance);
};

}  // namespace korvex::KVX
