// Window classes: registration, lookup and the class functions.
#include "window/WindowClass.h"

#include <algorithm>
#include <cstring>

#include "core/GlobalLock.h"
#include "core/WideText.h"
#include "gdi/GdiObjects.h"
#include "window/Window.h"

namespace korvex::win {

namespace {

// A null instance handle stands for the program itself, as for Win32.
HINSTANCE canonical(HINSTANCE instance)
{
    static HINSTANCE program = GetModuleHandleW(nullptr);
    return instance != nullptr ? instance : program;
}

}  // namespace

ClassRegistry& ClassRegistry::instance()
{
    static ClassRegistry* r = new ClassRegistry();
    return *r;
}

bool ClassRegistry::nameMatches(const WindowClass& c, LPCWSTR name) const
{
    if (IS_INTRESOURCE(name)) {
        return c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    }
    return equalsNoCase(c.name, std::wstring(name));
}

ATOM ClassRegistry::add(const WNDCLASSEXW& wc, bool unicode, bool system)
{
    if (wc.lpszClassName == nullptr || IS_INTRESOURCE(wc.lpszClassName) || wc.lpszClassName[0] == 0 ||
        wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring name(wc.lpszClassName);
    const HINSTANCE owner = system ? nullptr : canonical(wc.hInstance);
    for (const WindowClass* c : _classes) {
        if (equalsNoCase(c->name, name) && (c->instance == owner || (system && c->system))) {
            setLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    if (_nextAtom == 0) {
        setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto* c = new WindowClass();
    c->name = name;
    c->atom = _nextAtom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->unicode = unicode;
    c->cbClsExtra = wc.cbClsExtra;
    c->cbWndExtra = wc.cbWndExtra;
    c->instance = owner;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName != nullptr) {
        if (IS_INTRESOURCE(wc.lpszMenuName)) {
            c->menuId = reinterpret_cast<UINT_PTR>(wc.lpszMenuName);
        } else {
            c->menuName = wc.lpszMenuName;
        }
    }
    c->global = system || (wc.style & CS_GLOBALCLASS) != 0;
    c->system = system;
    c->classExtra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    _classes.push_back(c);
    return c->atom;
}

WindowClass* ClassRegistry::findForCreate(LPCWSTR name, HINSTANCE instance)
{
    if (name == nullptr) {
        return nullptr;
    }
    instance = canonical(instance);
    for (WindowClass* c : _classes) {
        if (!c->global && c->instance == instance && nameMatches(*c, name)) {
            return c;
        }
    }
    for (WindowClass* c : _classes) {
        if (c->global && !c->system && nameMatches(*c, name)) {
            return c;
        }
    }
    for (WindowClass* c : _classes) {
        if (c->system && nameMatches(*c, name)) {
            return c;
        }
    }
    return nullptr;
}

WindowClass* ClassRegistry::findExact(LPCWSTR name, HINSTANCE given)
{
    if (name == nullptr) {
        return nullptr;
    }
    const HINSTANCE instance = canonical(given);
    for (WindowClass* c : _classes) {
        if (!c->system && c->instance == instance && nameMatches(*c, name)) {
            return c;
        }
    }
    if (given == nullptr) {
        for (WindowClass* c : _classes) {
            if (c->global && nameMatches(*c, name)) {
                return c;
            }
        }
    }
    return nullptr;
}

bool ClassRegistry::remove(LPCWSTR name, HINSTANCE instance)
{
    WindowClass* c = findExact(name, instance);
    if (c == nullptr || c->system) {
        setLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    if (c->windowCount > 0) {
        setLastError(ERROR_CLASS_HAS_WINDOWS);
        return false;
    }
    _classes.erase(std::remove(_classes.begin(), _classes.end(), c), _classes.end());
    delete c;
    return true;
}

namespace {
std::vector<WNDCLASSEXW>& pendingSystemClasses()
{
    static std::vector<WNDCLASSEXW>* v = new std::vector<WNDCLASSEXW>();
    return *v;
}
bool systemClassesRegistered = false;
}  // namespace

void addSystemClass(const WNDCLASSEXW& wc)
{
    pendingSystemClasses().push_back(wc);
}

void registerSystemClassesLocked()
{
    if (systemClassesRegistered) {
        return;
    }
    systemClassesRegistered = true;
    for (const auto& wc : pendingSystemClasses()) {
        ClassRegistry::instance().add(wc, true, true);
    }
}

}  // namespace korvex::win

using namespace korvex::win;

namespace {

WNDCLASSEXW fromA(const WNDCLASSEXA& a, std::wstring& name, std::wstring& menu)
{
    WNDCLASSEXW w{};
    w.cbSize = sizeof(WNDCLASSEXW);
    w.style = a.style;
    w.lpfnWndProc = a.lpfnWndProc;
    w.cbClsExtra = a.cbClsExtra;
    w.cbWndExtra = a.cbWndExtra;
    w.hInstance = a.hInstance;
    w.hIcon = a.hIcon;
    w.hCursor = a.hCursor;
    w.hbrBackground = a.hbrBackground;
    w.hIconSm = a.hIconSm;
    if (a.lpszMenuName != nullptr) {
        if (IS_INTRESOURCE(a.lpszMenuName)) {
            w.lpszMenuName = reinterpret_cast<LPCWSTR>(a.lpszMenuName);
        } else {
            menu = wideFromUtf8(a.lpszMenuName);
            w.lpszMenuName = menu.c_str();
        }
    }
    if (a.lpszClassName != nullptr && !IS_INTRESOURCE(a.lpszClassName)) {
        name = wideFromUtf8(a.lpszClassName);
        w.lpszClassName = name.c_str();
    } else {
        w.lpszClassName = reinterpret_cast<LPCWSTR>(a.lpszClassName);
    }
    return w;
}

ATOM registerClass(const WNDCLASSEXW& wc, bool unicode)
{
    Lock lock(globalMutex());
    registerSystemClassesLocked();
    return ClassRegistry::instance().add(wc, unicode, false);
}

WNDCLASSEXW exFromPlain(const WNDCLASSW& c)
{
    WNDCLASSEXW w{};
    w.cbSize = sizeof(WNDCLASSEXW);
    w.style = c.style;
    w.lpfnWndProc = c.lpfnWndProc;
    w.cbClsExtra = c.cbClsExtra;
    w.cbWndExtra = c.cbWndExtra;
    w.hInstance = c.hInstance;
    w.hIcon = c.hIcon;
    w.hCursor = c.hCursor;
    w.hbrBackground = c.hbrBackground;
    w.lpszMenuName = c.lpszMenuName;
    w.lpszClassName = c.lpszClassName;
    return w;
}

std::wstring nameArg(LPCSTR name)
{
    return wideFromUtf8(name);
}

LPCWSTR classNameW(LPCSTR name, std::wstring& storage)
{
    if (name == nullptr || IS_INTRESOURCE(name)) {
        return reinterpret_cast<LPCWSTR>(name);
    }
    storage = nameArg(name);
    return storage.c_str();
}

}  // namespace

KXAPI ATOM RegisterClassW(const WNDCLASSW* lpWndClass)
{
    if (lpWndClass == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClass(exFromPlain(*lpWndClass), true);
}

KXAPI ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx)
{
    if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXW)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClass(*lpwcx, true);
}

KXAPI ATOM RegisterClassA(const WNDCLASSA* lpWndClass)
{
    if (lpWndClass == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA a{};
    a.cbSize = sizeof(WNDCLASSEXA);
    a.style = lpWndClass->style;
    a.lpfnWndProc = lpWndClass->lpfnWndProc;
    a.cbClsExtra = lpWndClass->cbClsExtra;
    a.cbWndExtra = lpWndClass->cbWndExtra;
    a.hInstance = lpWndClass->hInstance;
    a.hIcon = lpWndClass->hIcon;
    a.hCursor = lpWndClass->hCursor;
    a.hbrBackground = lpWndClass->hbrBackground;
    a.lpszMenuName = lpWndClass->lpszMenuName;
    a.lpszClassName = lpWndClass->lpszClassName;
    return RegisterClassExA(&a);
}

KXAPI ATOM RegisterClassExA(const WNDCLASSEXA* lpwcx)
{
    if (lpwcx == nullptr || lpwcx->cbSize != sizeof(WNDCLASSEXA)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring name;
    std::wstring menu;
    return registerClass(fromA(*lpwcx, name, menu), false);
}

KXAPI BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance)
{
    Lock lock(globalMutex());
    return ClassRegistry::instance().remove(lpClassName, hInstance) ? TRUE : FALSE;
}

KXAPI BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance)
{
    std::wstring storage;
    return UnregisterClassW(classNameW(lpClassName, storage), hInstance);
}

KXAPI BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx)
{
    if (lpwcx == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Lock lock(globalMutex());
    registerSystemClassesLocked();
    WindowClass* c = ClassRegistry::instance().findExact(lpszClass, hInstance);
    if (c == nullptr) {
        c = ClassRegistry::instance().findForCreate(lpszClass, hInstance);
        if (c != nullptr && !c->global) {
            c = nullptr;
        }
    }
    if (c == nullptr) {
        setLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    lpwcx->style = c->style;
    lpwcx->lpfnWndProc = c->proc;
    lpwcx->cbClsExtra = c->cbClsExtra;
    lpwcx->cbWndExtra = c->cbWndExtra;
    lpwcx->hInstance = c->instance;
    lpwcx->hIcon = c->icon;
    lpwcx->hIconSm = c->iconSmall;
    lpwcx->hCursor = c->cursor;
    lpwcx->hbrBackground = c->background;
    lpwcx->lpszMenuName = c->menuId != 0 ? reinterpret_cast<LPCWSTR>(c->menuId)
                                         : (c->menuName.empty() ? nullptr : c->menuName.c_str());
    lpwcx->lpszClassName = c->name.c_str();
    return c->atom;
}

KXAPI BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass)
{
    if (lpWndClass == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof(ex);
    BOOL ok = GetClassInfoExW(hInstance, lpClassName, &ex);
    if (ok) {
        lpWndClass->style = ex.style;
        lpWndClass->lpfnWndProc = ex.lpfnWndProc;
        lpWndClass->cbClsExtra = ex.cbClsExtra;
        lpWndClass->cbWndExtra = ex.cbWndExtra;
        lpWndClass->hInstance = ex.hInstance;
        lpWndClass->hIcon = ex.hIcon;
        lpWndClass->hCursor = ex.hCursor;
        lpWndClass->hbrBackground = ex.hbrBackground;
        lpWndClass->lpszMenuName = ex.lpszMenuName;
        lpWndClass->lpszClassName = ex.lpszClassName;
    }
    return ok;
}

KXAPI int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    LockedWindow w(hWnd);
    if (w == nullptr || lpClassName == nullptr || nMaxCount <= 0) {
        if (w != nullptr) {
            setLastError(ERROR_INVALID_PARAMETER);
        }
        return 0;
    }
    const std::wstring name = w->special ? (w == WindowTree::desktop() ? L"#32769" : L"Message")
                                         : w->cls->name;
    const int n = std::min<int>(static_cast<int>(name.size()), nMaxCount - 1);
    std::wmemcpy(lpClassName, name.c_str(), static_cast<size_t>(n));
    lpClassName[n] = 0;
    return n;
}

KXAPI int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    wchar_t buffer[257];
    if (GetClassNameW(hWnd, buffer, 257) == 0 || lpClassName == nullptr || nMaxCount <= 0) {
        return 0;
    }
    const std::string s = utf8FromWide(buffer);
    const int n = std::min<int>(static_cast<int>(s.size()), nMaxCount - 1);
    std::memcpy(lpClassName, s.c_str(), static_cast<size_t>(n));
    lpClassName[n] = 0;
    return n;
}

static ULONG_PTR classLong(HWND hWnd, int nIndex, bool set, LONG_PTR value)
{
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return 0;
    }
    if (w->special || w->cls == nullptr) {
        setLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    WindowClass* c = w->cls;
    ULONG_PTR old = 0;
    if (nIndex >= 0) {
        if (static_cast<size_t>(nIndex) + sizeof(LONG_PTR) > c->classExtra.size()) {
            setLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        std::memcpy(&old, c->classExtra.data() + nIndex, sizeof(old));
        if (set) {
            std::memcpy(c->classExtra.data() + nIndex, &value, sizeof(value));
        }
        return old;
    }
    switch (nIndex) {
    case GCLP_HBRBACKGROUND:
        old = reinterpret_cast<ULONG_PTR>(c->background);
        if (set) c->background = reinterpret_cast<HBRUSH>(value);
        break;
    case GCLP_HCURSOR:
        old = reinterpret_cast<ULONG_PTR>(c->cursor);
        if (set) c->cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        old = reinterpret_cast<ULONG_PTR>(c->icon);
        if (set) c->icon = reinterpret_cast<HICON>(value);
        break;
    case GCLP_HICONSM:
        old = reinterpret_cast<ULONG_PTR>(c->iconSmall);
        if (set) c->iconSmall = reinterpret_cast<HICON>(value);
        break;
    case GCLP_HMODULE:
        old = reinterpret_cast<ULONG_PTR>(c->instance);
        if (set) c->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GCLP_WNDPROC:
        old = reinterpret_cast<ULONG_PTR>(c->proc);
        if (set) c->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE:
        old = c->style;
        if (set) c->style = static_cast<UINT>(value);
        break;
    case GCL_CBWNDEXTRA: old = static_cast<ULONG_PTR>(c->cbWndExtra); break;
    case GCL_CBCLSEXTRA: old = static_cast<ULONG_PTR>(c->cbClsExtra); break;
    case GCW_ATOM: old = c->atom; break;
    default: setLastError(ERROR_INVALID_INDEX); return 0;
    }
    return old;
}

KXAPI ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex)
{
    return classLong(hWnd, nIndex, false, 0);
}

KXAPI ULONG_PTR SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return classLong(hWnd, nIndex, true, dwNewLong);
}
