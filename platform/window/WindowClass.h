// Window classes: the registry behind RegisterClass / UnregisterClass / GetClassInfo.
// Guarded by the global lock.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korvex::win {

struct WindowClass {
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    bool unicode = true;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::wstring menuName;
    UINT_PTR menuId = 0;   // a menu name given as an integer resource id
    bool global = false;   // CS_GLOBALCLASS or a class of the window system
    bool system = false;
    int windowCount = 0;
    std::vector<uint8_t> classExtra;
};

class ClassRegistry {
public:
    static ClassRegistry& instance();

    // Returns the class's atom, or 0 with the last error set.
    ATOM add(const WNDCLASSEXW& wc, bool unicode, bool system);
    // The class CreateWindowEx uses: of this instance, else a global one. The name may
    // be an atom (MAKEINTATOM).
    WindowClass* findForCreate(LPCWSTR name, HINSTANCE instance);
    // The class registered for exactly this instance (or a global one when instance is
    // null and no local one exists).
    WindowClass* findExact(LPCWSTR name, HINSTANCE instance);
    // Sets the last error on failure.
    bool remove(LPCWSTR name, HINSTANCE instance);

private:
    ClassRegistry() = default;
    bool nameMatches(const WindowClass& c, LPCWSTR name) const;

    // Classes are never moved in memory: windows keep pointers to them.
    std::vector<WindowClass*> _classes;
    ATOM _nextAtom = 0xC000;
};

// Classes of the window system itself (buttons, edit boxes, dialogs, ...) register
// through this list from their own files; the list is registered when the window
// system starts. Callable from static initialisers.
void addSystemClass(const WNDCLASSEXW& wc);
void registerSystemClassesLocked();

}  // namespace korvex::win
