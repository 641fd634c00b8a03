// System metrics and colours, standard cursors and icons, the cursor shape.
#include <map>

#include "core/HandleTable.h"
#include "gdi/GdiObjects.h"
#include "window/Presenter.h"
#include "window/StandardCursors.h"
#include "window/ThreadQueue.h"
#include "window/Window.h"

namespace korvex::win {

namespace {

struct CursorTable {
    HandleTable<int> handles;
    std::map<int, HANDLE> cursors;
    std::map<int, HANDLE> icons;
};

CursorTable& cursorTable()
{
    static CursorTable* t = new CursorTable();
    return *t;
}

}  // namespace

HCURSOR standardCursorLocked(int id, bool icon)
{
    CursorTable& t = cursorTable();
    auto& map = icon ? t.icons : t.cursors;
    auto it = map.find(id);
    if (it != map.end()) {
        return static_cast<HCURSOR>(it->second);
    }
    HANDLE h = reinterpret_cast<HANDLE>(t.handles.add(icon ? HandleKind::Icon : HandleKind::Cursor, id));
    map[id] = h;
    return static_cast<HCURSOR>(h);
}

int standardCursorIdLocked(HANDLE h)
{
    CursorTable& t = cursorTable();
    int* id = t.handles.find(reinterpret_cast<uint64_t>(h), HandleKind::Cursor);
    if (id == nullptr) {
        id = t.handles.find(reinterpret_cast<uint64_t>(h), HandleKind::Icon);
    }
    return id != nullptr ? *id : 0;
}

}  // namespace korvex::win

using namespace korvex::win;

KXAPI int GetSystemMetrics(int nIndex)
{
    int sw = 1280;
    int sh = 1024;
    {
        Lock lock(globalMutex());
        presenter().screenSize(sw, sh);
    }
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return sw;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return sh;
    case SM_CYFULLSCREEN: return sh - 23;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS: return 1;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 136;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 39;
    case SM_CXSIZE: return 36;
    case SM_CYSIZE: return 22;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CMOUSEBUTTONS: return 5;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 17;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 15;
    default: return 0;   // SM_DEBUG, SM_SWAPBUTTON, SM_TABLETPC, SM_MEDIACENTER, ...
    }
}

KXAPI DWORD GetSysColor(int nIndex)
{
    return korvex::gdi::sysColor(nIndex);
}

KXAPI HBRUSH GetSysColorBrush(int nIndex)
{
    Lock lock(globalMutex());
    auto b = korvex::gdi::GdiTable::instance().sysColorBrush(nIndex);
    return b ? static_cast<HBRUSH>(korvex::gdi::toHandle(b->handle)) : nullptr;
}

KXAPI BOOL MessageBeep(UINT uType)
{
    (void)uType;
    return TRUE;
}

namespace {

bool standardCursorId(int id)
{
    return (id >= 32512 && id <= 32516) || (id >= 32642 && id <= 32646) || (id >= 32648 && id <= 32651);
}

HANDLE loadStandard(HINSTANCE instance, LPCWSTR name, bool icon)
{
    if (instance != nullptr || !IS_INTRESOURCE(name)) {
        // No resources in modules here.
        setLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    const bool valid = icon ? (id >= 32512 && id <= 32518) : standardCursorId(id);
    if (!valid) {
        setLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    Lock lock(globalMutex());
    return standardCursorLocked(id, icon);
}

}  // namespace

KXAPI HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
    return static_cast<HCURSOR>(loadStandard(hInstance, lpCursorName, false));
}

KXAPI HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    if (!IS_INTRESOURCE(lpCursorName)) {
        setLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return LoadCursorW(hInstance, reinterpret_cast<LPCWSTR>(lpCursorName));
}

KXAPI HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    return static_cast<HICON>(loadStandard(hInstance, lpIconName, true));
}

KXAPI HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    if (!IS_INTRESOURCE(lpIconName)) {
        setLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return LoadIconW(hInstance, reinterpret_cast<LPCWSTR>(lpIconName));
}

KXAPI BOOL DestroyIcon(HICON hIcon)
{
    Lock lock(globalMutex());
    // Standard icons are shared and stay.
    if (standardCursorIdLocked(hIcon) == 0) {
        setLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    return TRUE;
}

KXAPI BOOL DestroyCursor(HCURSOR hCursor)
{
    Lock lock(globalMutex());
    if (standardCursorIdLocked(hCursor) == 0) {
        setLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    return TRUE;
}

KXAPI HCURSOR SetCursor(HCURSOR hCursor)
{
    Lock lock(globalMutex());
    InputState& s = InputState::get();
    HCURSOR old = s.cursorShape;
    if (hCursor != nullptr && standardCursorIdLocked(hCursor) == 0) {
        setLastError(ERROR_INVALID_CURSOR_HANDLE);
        return old;
    }
    s.cursorShape = hCursor;
    std::shared_ptr<ThreadQueue> q = QueueRegistry::current();
    Window* w = WindowTree::find(q->mouseWindow, false);
    Window* top = w != nullptr ? WindowTree::topLevelOf(w) : nullptr;
    if (top != nullptr && top->parent == WindowTree::desktop()) {
        presenter().setCursorShape(top, hCursor != nullptr ? standardCursorIdLocked(hCursor) : 0);
    }
    return old;
}

KXAPI HCURSOR GetCursor()
{
    Lock lock(globalMutex());
    return InputState::get().cursorShape;
}
