// Window data, text, relations and enumeration.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <kx/Utf8Prefix.h>

#include "core/WideText.h"
#include "window/MessageLoop.h"
#include "window/Painting.h"
#include "window/Presenter.h"
#include "window/WindowClass.h"

using namespace korvex::win;

namespace {

bool extraRange(const Window* w, int index, size_t size)
{
    return index >= 0 && static_cast<size_t>(index) + size <= w->extra.size();
}

LONG_PTR getLong(HWND hWnd, int nIndex, size_t size)
{
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return 0;
    }
    if (nIndex >= 0) {
        if (!extraRange(w, nIndex, size)) {
            setLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        if (size == sizeof(LONG)) {
            LONG v;
            std::memcpy(&v, w->extra.data() + nIndex, sizeof(v));
            return v;
        }
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + nIndex, sizeof(v));
        return v;
    }
    switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        if (w->isTopLevel()) {
            return reinterpret_cast<LONG_PTR>(w->owner != nullptr ? w->owner->handle : nullptr);
        }
        return reinterpret_cast<LONG_PTR>(w->parent->handle);
    case GWLP_ID: return w->isTopLevel() ? reinterpret_cast<LONG_PTR>(w->menu) : static_cast<LONG_PTR>(w->id);
    case GWLP_USERDATA: return w->userData;
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    default: setLastError(ERROR_INVALID_INDEX); return 0;
    }
}

LONG_PTR setStyle(Lock& lock, Window* w, int index, DWORD value)
{
    WindowRef keep(w);
    DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
    STYLESTRUCT ss{field, value};
    callProcLocked(lock, w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    if (!w->alive()) {
        return 0;
    }
    DWORD& again = index == GWL_STYLE ? w->style : w->exStyle;
    const DWORD old = again;
    again = ss.styleNew;
    if (index == GWL_STYLE && ((old ^ again) & WS_VISIBLE)) {
        // Showing or hiding by style: no messages, but the pixels change.
        if (again & WS_VISIBLE) {
            invalidateLocked(w, nullptr, true, true, true, false);
            if (w->parent == WindowTree::desktop()) {
                presenter().showNative(w, true);
            }
        } else {
            invalidateParentAreaLocked(w, w->rect);
            if (w->parent == WindowTree::desktop()) {
                presenter().showNative(w, false);
            }
        }
    }
    STYLESTRUCT changed{old, again};
    callProcLocked(lock, w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&changed));
    return static_cast<LONG_PTR>(static_cast<LONG>(old));
}

LONG_PTR setLong(HWND hWnd, int nIndex, LONG_PTR value, size_t size, bool unicode)
{
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return 0;
    }
    if (w->special) {
        setLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (nIndex >= 0) {
        if (!extraRange(w, nIndex, size)) {
            setLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        if (size == sizeof(LONG)) {
            LONG old;
            const LONG v = static_cast<LONG>(value);
            std::memcpy(&old, w->extra.data() + nIndex, sizeof(old));
            std::memcpy(w->extra.data() + nIndex, &v, sizeof(v));
            return old;
        }
        LONG_PTR old;
        std::memcpy(&old, w->extra.data() + nIndex, sizeof(old));
        std::memcpy(w->extra.data() + nIndex, &value, sizeof(value));
        return old;
    }
    LONG_PTR old = 0;
    switch (nIndex) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        w->unicode = unicode;
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWLP_HWNDPARENT: {
        if (!w->isTopLevel()) {
            setLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(w->owner != nullptr ? w->owner->handle : nullptr);
        Window* o = value != 0 ? WindowTree::find(reinterpret_cast<HWND>(value)) : nullptr;
        w->owner = o != nullptr ? WindowTree::topLevelOf(o) : nullptr;
        if (w->owner == w) {
            w->owner = nullptr;
        }
        return old;
    }
    case GWLP_ID:
        if (w->isTopLevel()) {
            old = reinterpret_cast<LONG_PTR>(w->menu);
            w->menu = reinterpret_cast<HMENU>(value);
        } else {
            old = static_cast<LONG_PTR>(w->id);
            w->id = static_cast<UINT_PTR>(value);
        }
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    case GWL_STYLE:
    case GWL_EXSTYLE:
        return setStyle(w.lock(), w, nIndex, static_cast<DWORD>(value));
    default:
        setLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

}  // namespace

KXAPI LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) { return getLong(hWnd, nIndex, sizeof(LONG_PTR)); }
KXAPI LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex) { return getLong(hWnd, nIndex, sizeof(LONG_PTR)); }
KXAPI LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return setLong(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR), true);
}
KXAPI LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return setLong(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR), false);
}
KXAPI LONG GetWindowLongW(HWND hWnd, int nIndex)
{
    return static_cast<LONG>(getLong(hWnd, nIndex, sizeof(LONG)));
}
KXAPI LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<LONG>(setLong(hWnd, nIndex, dwNewLong, sizeof(LONG), true));
}

// ---------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------
namespace {

// 1: the window belongs to the calling thread (ask it with a message); 0: read the
// stored text; -1: no such window.
int textRoute(HWND hWnd, std::wstring* stored)
{
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return -1;
    }
    if (w->threadId == currentThreadId() && !w->special) {
        return 1;
    }
    *stored = w->text;
    return 0;
}

}  // namespace

KXAPI BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!IsWindow(hWnd)) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

KXAPI BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    if (!IsWindow(hWnd)) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

KXAPI int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (lpString == nullptr || nMaxCount <= 0) {
        return 0;
    }
    lpString[0] = 0;
    std::wstring stored;
    const int route = textRoute(hWnd, &stored);
    if (route < 0) {
        return 0;
    }
    if (route == 1) {
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                             reinterpret_cast<LPARAM>(lpString)));
    }
    const int n = std::min<int>(static_cast<int>(stored.size()), nMaxCount - 1);
    std::wmemcpy(lpString, stored.c_str(), static_cast<size_t>(n));
    lpString[n] = 0;
    return n;
}

KXAPI int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    if (lpString == nullptr || nMaxCount <= 0) {
        return 0;
    }
    lpString[0] = 0;
    std::wstring stored;
    const int route = textRoute(hWnd, &stored);
    if (route < 0) {
        return 0;
    }
    if (route == 1) {
        return static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                             reinterpret_cast<LPARAM>(lpString)));
    }
    const std::string s = utf8FromWide(stored.c_str());
    const size_t n = kxUtf8PrefixLength(s.data(), s.size(), size_t(nMaxCount) - 1);
    std::memcpy(lpString, s.c_str(), n);
    lpString[n] = 0;
    return static_cast<int>(n);
}

KXAPI int GetWindowTextLengthW(HWND hWnd)
{
    std::wstring stored;
    const int route = textRoute(hWnd, &stored);
    if (route < 0) {
        return 0;
    }
    if (route == 1) {
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    }
    return static_cast<int>(stored.size());
}

KXAPI int GetWindowTextLengthA(HWND hWnd)
{
    std::wstring stored;
    const int route = textRoute(hWnd, &stored);
    if (route < 0) {
        return 0;
    }
    if (route == 1) {
        return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
    }
    return static_cast<int>(utf8FromWide(stored.c_str()).size());
}

// ---------------------------------------------------------------------------------
// Relations
// ---------------------------------------------------------------------------------
KXAPI BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    LockedWindow parent(hWndParent, false);
    Window* w = WindowTree::find(hWnd, false);
    if (parent == nullptr || w == nullptr) {
        return FALSE;
    }
    for (Window* p = w; !p->isTopLevel() && !p->special; p = p->parent) {
        if (p->parent == parent) {
            return TRUE;
        }
    }
    return FALSE;
}

KXAPI HWND GetParent(HWND hWnd)
{
    LockedWindow w(hWnd);
    if (w == nullptr || w->special) {
        return nullptr;
    }
    if (!w->isTopLevel()) {
        return w->parent->handle;
    }
    if ((w->style & WS_POPUP) && w->owner != nullptr) {
        return w->owner->handle;
    }
    return nullptr;
}

KXAPI HWND GetAncestor(HWND hwnd, UINT gaFlags)
{
    LockedWindow w(hwnd);
    if (w == nullptr || w->special) {
        return nullptr;
    }
    switch (gaFlags) {
    case GA_PARENT: return w->parent->handle;
    case GA_ROOT: return WindowTree::topLevelOf(w)->handle;
    case GA_ROOTOWNER: {
        Window* top = WindowTree::topLevelOf(w);
        while (top->owner != nullptr && top->owner->alive()) {
            top = top->owner;
        }
        return top->handle;
    }
    default: setLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

KXAPI HWND GetWindow(HWND hWnd, UINT uCmd)
{
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return nullptr;
    }
    auto live = [](const std::vector<Window*>& v) {
        std::vector<Window*> out;
        for (Window* c : v) {
            if (c->alive()) {
                out.push_back(c);
            }
        }
        return out;
    };
    switch (uCmd) {
    case GW_CHILD: {
        auto v = live(w->children);
        return v.empty() ? nullptr : v.front()->handle;
    }
    case GW_OWNER: return w->owner != nullptr ? w->owner->handle : nullptr;
    case GW_ENABLEDPOPUP: return nullptr;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        if (w->parent == nullptr) {
            return nullptr;
        }
        auto v = live(w->parent->children);
        if (v.empty()) {
            return nullptr;
        }
        if (uCmd == GW_HWNDFIRST) {
            return v.front()->handle;
        }
        if (uCmd == GW_HWNDLAST) {
            return v.back()->handle;
        }
        auto it = std::find(v.begin(), v.end(), w);
        if (it == v.end()) {
            return nullptr;
        }
        if (uCmd == GW_HWNDNEXT) {
            return it + 1 == v.end() ? nullptr : (*(it + 1))->handle;
        }
        return it == v.begin() ? nullptr : (*(it - 1))->handle;
    }
    default: setLastError(ERROR_INVALID_GW_COMMAND); return nullptr;
    }
}

KXAPI HWND GetTopWindow(HWND hWnd)
{
    if (hWnd == nullptr) {
        hWnd = GetDesktopWindow();
    }
    return GetWindow(hWnd, GW_CHILD);
}

KXAPI HWND GetDesktopWindow()
{
    Lock lock(globalMutex());
    return WindowTree::desktop()->handle;
}

KXAPI DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    LockedWindow w(hWnd);
    if (w == nullptr) {
        return 0;
    }
    if (lpdwProcessId != nullptr) {
        *lpdwProcessId = static_cast<DWORD>(getpid());
    }
    return w->threadId;
}

namespace {

void collectDescendants(Window* w, std::vector<HWND>& out)
{
    for (Window* c : w->children) {
        if (c->alive()) {
            out.push_back(c->handle);
            collectDescendants(c, out);
        }
    }
}

BOOL enumerate(const std::vector<HWND>& handles, WNDENUMPROC fn, LPARAM lParam)
{
    for (HWND h : handles) {
        if (IsWindow(h) && !fn(h, lParam)) {
            return FALSE;
        }
    }
    return TRUE;
}

}  // namespace

KXAPI BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (lpEnumFunc == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> handles;
    {
        Lock lock(globalMutex());
        Window* w = hWndParent == nullptr ? WindowTree::desktop() : WindowTree::find(hWndParent);
        if (w == nullptr) {
            return FALSE;
        }
        collectDescendants(w, handles);
    }
    enumerate(handles, lpEnumFunc, lParam);
    return TRUE;
}

KXAPI BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (lpEnumFunc == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> handles;
    {
        Lock lock(globalMutex());
        for (Window* top : WindowTree::allTopLevels()) {
            handles.push_back(top->handle);
        }
    }
    return enumerate(handles, lpEnumFunc, lParam);
}

// ---------------------------------------------------------------------------------
// Child windows by control id
// ---------------------------------------------------------------------------------
KXAPI HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    LockedWindow w(hDlg);
    if (w == nullptr) {
        return nullptr;
    }
    for (Window* c : w->children) {
        if (c->alive() && static_cast<int>(c->id) == nIDDlgItem) {
            return c->handle;
        }
    }
    setLastError(1421);   // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

KXAPI int GetDlgCtrlID(HWND hWnd)
{
    LockedWindow w(hWnd);
    if (w == nullptr || w->isTopLevel() || w->special) {
        return 0;
    }
    return static_cast<int>(w->id);
}

KXAPI LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item != nullptr ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

KXAPI BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item != nullptr ? SetWindowTextW(item, lpString) : FALSE;
}

KXAPI UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax)
{
    if (lpString != nullptr && cchMax > 0) {
        lpString[0] = 0;
    }
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item != nullptr ? static_cast<UINT>(GetWindowTextW(item, lpString, cchMax)) : 0;
}
