// The modal menu loop and the popup menu windows, TrackPopupMenu, EndMenu and the item
// geometry of shown menus.
#include "menus/MenuLoop.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "menus/MenuBar.h"
#include "menus/MenuLook.h"
#include "menus/MenuStore.h"
#include "window/WindowClass.h"

namespace korvex::menus {

namespace {

LRESULT CALLBACK popupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = popupProc;
    wc.lpszClassName = KX_POPUPMENU_CLASS;
    win::addSystemClass(wc);
    return true;
}();

class MenuLoop;
thread_local MenuLoop* currentLoop = nullptr;

class MenuLoop {
public:
    MenuLoop(HWND owner, UINT flags, bool bar) : _owner(owner), _flags(flags), _bar(bar) {}

    MenuLoopResult runPopup(HMENU menu, POINT pt);
    MenuLoopResult runBar(POINT pt);

    int barHot(HWND owner) const { return _bar && owner == _owner ? _barHot : -1; }
    bool itemRect(HMENU menu, UINT position, RECT& out) const;
    int itemAt(HMENU menu, POINT screen) const;
    void end()
    {
        _done = true;
        PostMessageW(_owner, WM_NULL, 0, 0);
    }
    void paint(HWND window, HDC dc);

private:
    struct Level {
        HMENU menu = nullptr;
        MenuSnapshot snap;
        HWND window = nullptr;
        std::vector<RECT> items;   // client coordinates of window
        SIZE size{0, 0};
        RECT screen{0, 0, 0, 0};
        int hot = -1;
    };

    bool notifies() const { return (_flags & TPM_NONOTIFY) == 0; }
    void start(HMENU rootMenu);
    void loop();
    void finish();

    // Opens menu as the next level: below a bar item, beside an item of the deepest
    // level, or at a point (the first level of a popup).
    void openLevel(HMENU menu, int indexInParent, POINT at, const RECT* exclude, bool alignFlags);
    void closeLevelsFrom(size_t depth);
    void setHot(size_t depth, int item);
    void openSubmenuOfHot(bool selectFirst);
    void selectBarItem(int item, bool open, bool selectFirst);
    void choose(UINT id)
    {
        _chosen = id;
        _done = true;
    }

    void onMouse(const MSG& m);
    void onKey(const MSG& m);
    void onChar(WCHAR ch);
    void activateItem(size_t depth, int item);
    int nextSelectable(const MenuSnapshot& s, int from, int step) const;

    HWND _owner;
    HWND _ownerRoot = nullptr;
    UINT _flags;
    bool _bar;
    HMENU _barMenu = nullptr;
    MenuSnapshot _barSnap;
    std::vector<RECT> _barItems;   // screen coordinates
    int _barHot = -1;
    std::vector<Level> _levels;
    bool _done = false;
    UINT _chosen = 0;
    bool _buttonDown = false;
};

int MenuLoop::nextSelectable(const MenuSnapshot& s, int from, int step) const
{
    const int n = static_cast<int>(s.items.size());
    if (n == 0) {
        return -1;
    }
    int i = from;
    for (int k = 0; k < n; ++k) {
        i = ((i + step) % n + n) % n;
        if (!s.items[static_cast<size_t>(i)].separator()) {
            return i;
        }
    }
    return -1;
}

void MenuLoop::start(HMENU rootMenu)
{
    _ownerRoot = GetAncestor(_owner, GA_ROOT);
    SetCapture(_owner);
    if (notifies()) {
        SendMessageW(_owner, WM_ENTERMENULOOP, _bar ? FALSE : TRUE, 0);
        SendMessageW(_owner, WM_INITMENU, reinterpret_cast<WPARAM>(rootMenu), 0);
    }
}

void MenuLoop::openLevel(HMENU menu, int indexInParent, POINT at, const RECT* exclude, bool alignFlags)
{
    if (notifies()) {
        SendMessageW(_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(static_cast<WORD>(std::max(0, indexInParent)), FALSE));
    }
    if (_done || !IsWindow(_owner)) {
        return;
    }
    Level lv;
    lv.menu = menu;
    if (!MenuStore::snapshot(menu, lv.snap)) {
        return;
    }
    HDC dc = GetDC(_owner);
    lv.items = look::layPopup(dc, lv.snap, lv.size);
    ReleaseDC(_owner, dc);

    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    int x = at.x;
    int y = at.y;
    if (alignFlags) {
        if (_flags & TPM_RIGHTALIGN) {
            x -= lv.size.cx;
        } else if (_flags & TPM_CENTERALIGN) {
            x -= lv.size.cx / 2;
        }
        if (_flags & TPM_BOTTOMALIGN) {
            y -= lv.size.cy;
        } else if (_flags & TPM_VCENTERALIGN) {
            y -= lv.size.cy / 2;
        }
    }
    // Keep the menu on the screen: a submenu that does not fit on the right opens to
    // the left of its parent, a menu that does not fit below goes up.
    if (x + lv.size.cx > sw) {
        x = exclude != nullptr && exclude->left - lv.size.cx >= 0 ? exclude->left - lv.size.cx : sw - lv.size.cx;
    }
    if (y + lv.size.cy > sh) {
        y = exclude != nullptr && exclude->top - lv.size.cy >= 0 ? exclude->top - lv.size.cy : sh - lv.size.cy;
    }
    x = std::max(0, x);
    y = std::max(0, y);
    lv.screen = RECT{x, y, x + lv.size.cx, y + lv.size.cy};
    lv.window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, KX_POPUPMENU_CLASS, L"", WS_POPUP,
                                x, y, lv.size.cx, lv.size.cy, _ownerRoot, nullptr, nullptr, nullptr);
    if (lv.window == nullptr) {
        return;
    }
    const HWND window = lv.window;
    _levels.push_back(std::move(lv));
    SetWindowPos(window, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(window);
}

void MenuLoop::closeLevelsFrom(size_t depth)
{
    while (_levels.size() > depth) {
        const HWND w = _levels.back().window;
        _levels.pop_back();
        DestroyWindow(w);
    }
}

void MenuLoop::setHot(size_t depth, int item)
{
    if (depth >= _levels.size()) {
        return;
    }
    Level& lv = _levels[depth];
    if (item >= 0 && lv.snap.items[static_cast<size_t>(item)].separator()) {
        item = -1;
    }
    if (lv.hot == item) {
        return;
    }
    lv.hot = item;
    InvalidateRect(lv.window, nullptr, FALSE);
    if (notifies() && item >= 0) {
        const MenuItem& it = lv.snap.items[static_cast<size_t>(item)];
        const UINT f = (it.submenu ? MF_POPUP : 0) | (it.grayed() ? MF_GRAYED : 0) | (it.state & MF_CHECKED) |
                       MF_HILITE | (_buttonDown ? MF_MOUSESELECT : 0);
        SendMessageW(_owner, WM_MENUSELECT,
                     MAKEWPARAM(static_cast<WORD>(it.submenu ? static_cast<UINT>(item) : it.id), static_cast<WORD>(f)),
                     reinterpret_cast<LPARAM>(lv.menu));
    }
}

void MenuLoop::openSubmenuOfHot(bool selectFirst)
{
    if (_levels.empty()) {
        return;
    }
    const size_t depth = _levels.size() - 1;
    const Level& lv = _levels[depth];
    if (lv.hot < 0) {
        return;
    }
    const MenuItem& it = lv.snap.items[static_cast<size_t>(lv.hot)];
    if (it.submenu == nullptr || it.grayed()) {
        return;
    }
    RECT r = lv.items[static_cast<size_t>(lv.hot)];
    OffsetRect(&r, lv.screen.left, lv.screen.top);
    const RECT parent = lv.screen;
    const HMENU sub = it.submenu;
    openLevel(sub, lv.hot, POINT{parent.right - look::kPopupBorder, r.top - look::kPopupBorder}, &parent, false);
    if (selectFirst && _levels.size() == depth + 2) {
        setHot(depth + 1, nextSelectable(_levels.back().snap, -1, 1));
    }
}

void MenuLoop::selectBarItem(int item, bool open, bool selectFirst)
{
    closeLevelsFrom(0);
    if (_barHot != item) {
        _barHot = item;
        paintMenuBar(_owner);
    }
    if (!open || item < 0) {
        return;
    }
    const MenuItem& it = _barSnap.items[static_cast<size_t>(item)];
    if (it.submenu == nullptr || it.grayed()) {
        return;
    }
    const RECT r = _barItems[static_cast<size_t>(item)];
    openLevel(it.submenu, item, POINT{r.left, r.bottom}, &r, false);
    if (selectFirst && !_levels.empty()) {
        setHot(0, nextSelectable(_levels[0].snap, -1, 1));
    }
}

void MenuLoop::activateItem(size_t depth, int item)
{
    if (depth >= _levels.size() || item < 0) {
        return;
    }
    const MenuItem& it = _levels[depth].snap.items[static_cast<size_t>(item)];
    if (it.separator() || it.grayed()) {
        return;
    }
    if (it.submenu != nullptr) {
        if (_levels.size() == depth + 1) {
            openSubmenuOfHot(true);
        }
        return;
    }
    choose(it.id);
}

void MenuLoop::onMouse(const MSG& m)
{
    const POINT pt = m.pt;
    // The deepest menu under the point wins; then the bar.
    int depth = -1;
    int item = -1;
    for (int d = static_cast<int>(_levels.size()) - 1; d >= 0; --d) {
        const Level& lv = _levels[static_cast<size_t>(d)];
        if (PtInRect(&lv.screen, pt)) {
            depth = d;
            item = look::itemAt(lv.items, POINT{pt.x - lv.screen.left, pt.y - lv.screen.top});
            break;
        }
    }
    int barItem = -1;
    bool onBar = false;
    if (depth < 0 && _bar) {
        const RECT bar = barScreenRect(_owner);
        onBar = PtInRect(&bar, pt) != FALSE;
        if (onBar) {
            barItem = look::itemAt(_barItems, pt);
            if (barItem >= 0 && _barSnap.items[static_cast<size_t>(barItem)].separator()) {
                barItem = -1;
            }
        }
    }
    const bool rightChooses = _bar || (_flags & TPM_RIGHTBUTTON) != 0;
    switch (m.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        if (depth >= 0) {
            const auto d = static_cast<size_t>(depth);
            // Leaving a submenu's parent item for another item closes the submenu.
            if (_levels[d].hot != item || item < 0) {
                closeLevelsFrom(d + 1);
            }
            setHot(d, item);
            if (item >= 0 && _levels.size() == d + 1) {
                openSubmenuOfHot(false);
            }
        } else if (onBar && barItem >= 0 && barItem != _barHot && (!_levels.empty() || _buttonDown)) {
            selectBarItem(barItem, true, false);
        } else if (!_levels.empty() && _levels.back().hot >= 0 &&
                   _levels.back().snap.items[static_cast<size_t>(_levels.back().hot)].submenu == nullptr) {
            setHot(_levels.size() - 1, -1);
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        _buttonDown = true;
        if (depth >= 0) {
            const auto d = static_cast<size_t>(depth);
            if (_levels[d].hot != item) {
                closeLevelsFrom(d + 1);
            }
            setHot(d, item);
            if (item >= 0 && _levels.size() == d + 1) {
                openSubmenuOfHot(false);
            }
            return;
        }
        if (onBar && barItem >= 0) {
            if (barItem == _barHot && !_levels.empty()) {
                // A second press on the open item closes the menu.
                _done = true;
            } else {
                selectBarItem(barItem, true, false);
            }
            return;
        }
        // Outside every menu: dismissed.
        _done = true;
        return;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: {
        _buttonDown = false;
        const bool right = m.message == WM_RBUTTONUP || m.message == WM_NCRBUTTONUP;
        if (right && !rightChooses) {
            return;
        }
        if (depth >= 0 && item >= 0) {
            activateItem(static_cast<size_t>(depth), item);
            return;
        }
        if (onBar && barItem >= 0 && barItem == _barHot) {
            const MenuItem& it = _barSnap.items[static_cast<size_t>(barItem)];
            if (it.submenu == nullptr && !it.grayed()) {
                choose(it.id);
            }
        }
        return;
    }
    default:
        return;
    }
}

void MenuLoop::onKey(const MSG& m)
{
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) {
        return;
    }
    const size_t n = _levels.size();
    switch (m.wParam) {
    case VK_ESCAPE:
        if (n > 1) {
            closeLevelsFrom(n - 1);
        } else {
            _done = true;
        }
        return;
    case VK_UP:
    case VK_DOWN:
        if (n > 0) {
            Level& lv = _levels[n - 1];
            const int step = m.wParam == VK_UP ? -1 : 1;
            const int from = lv.hot >= 0 ? lv.hot : (step > 0 ? -1 : 0);
            setHot(n - 1, nextSelectable(lv.snap, from, step));
        } else if (_bar && _barHot >= 0 && m.wParam == VK_DOWN) {
            selectBarItem(_barHot, true, true);
        }
        return;
    case VK_RIGHT:
        if (n > 0 && _levels[n - 1].hot >= 0 &&
            _levels[n - 1].snap.items[static_cast<size_t>(_levels[n - 1].hot)].submenu != nullptr) {
            openSubmenuOfHot(true);
        } else if (_bar && !_barSnap.items.empty()) {
            selectBarItem(nextSelectable(_barSnap, _barHot, 1), true, true);
        }
        return;
    case VK_LEFT:
        if (n > 1) {
            closeLevelsFrom(n - 1);
        } else if (_bar && !_barSnap.items.empty()) {
            selectBarItem(nextSelectable(_barSnap, _barHot < 0 ? 0 : _barHot, -1), true, true);
        }
        return;
    case VK_RETURN:
        if (n > 0) {
            activateItem(n - 1, _levels[n - 1].hot);
        } else if (_bar && _barHot >= 0) {
            const MenuItem& it = _barSnap.items[static_cast<size_t>(_barHot)];
            if (it.submenu != nullptr) {
                selectBarItem(_barHot, true, true);
            } else if (!it.grayed()) {
                choose(it.id);
            }
        }
        return;
    default:
        TranslateMessage(&m);
        return;
    }
}

void MenuLoop::onChar(WCHAR ch)
{
    const WCHAR key = static_cast<WCHAR>(std::towlower(ch));
    if (key == 0) {
        return;
    }
    if (!_levels.empty()) {
        const size_t d = _levels.size() - 1;
        const MenuSnapshot& s = _levels[d].snap;
        for (size_t i = 0; i < s.items.size(); ++i) {
            if (!s.items[i].separator() && look::mnemonicOf(s.items[i]) == key) {
                setHot(d, static_cast<int>(i));
                activateItem(d, static_cast<int>(i));
                return;
            }
        }
        return;
    }
    if (_bar) {
        for (size_t i = 0; i < _barSnap.items.size(); ++i) {
            const MenuItem& it = _barSnap.items[i];
            if (!it.separator() && look::mnemonicOf(it) == key) {
                if (it.submenu != nullptr) {
                    selectBarItem(static_cast<int>(i), true, true);
                } else if (!it.grayed()) {
                    choose(it.id);
                }
                return;
            }
        }
    }
}

void MenuLoop::loop()
{
    while (!_done) {
        if (!IsWindow(_owner) || GetCapture() != _owner) {
            break;
        }
        MSG m;
        const BOOL got = GetMessageW(&m, nullptr, 0, 0);
        if (got == 0) {
            // Put the quit request back for the caller's loop.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (got < 0) {
            break;
        }
        if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
            (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)) {
            if (m.message != WM_MOUSEWHEEL && m.message != WM_MOUSEHWHEEL) {
                onMouse(m);
            }
            continue;
        }
        if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
            onChar(static_cast<WCHAR>(m.wParam));
            continue;
        }
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
            onKey(m);
            continue;
        }
        if (m.message == WM_CANCELMODE) {
            _done = true;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void MenuLoop::finish()
{
    closeLevelsFrom(0);
    if (IsWindow(_owner) && GetCapture() == _owner) {
        ReleaseCapture();
    }
    if (_bar && _barHot >= 0) {
        _barHot = -1;
        if (IsWindow(_owner)) {
            paintMenuBar(_owner);
        }
    }
    if (notifies() && IsWindow(_owner)) {
        SendMessageW(_owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageW(_owner, WM_EXITMENULOOP, _bar ? FALSE : TRUE, 0);
    }
}

MenuLoopResult MenuLoop::runPopup(HMENU menu, POINT pt)
{
    MenuLoop* outer = currentLoop;
    currentLoop = this;
    start(menu);
    if (!_done && IsWindow(_owner)) {
        openLevel(menu, 0, pt, nullptr, true);
    }
    MenuLoopResult r;
    r.shown = !_levels.empty();
    if (r.shown) {
        loop();
    }
    finish();
    currentLoop = outer;
    r.command = _chosen;
    return r;
}

MenuLoopResult MenuLoop::runBar(POINT pt)
{
    MenuLoopResult r;
    _barMenu = GetMenu(_owner);
    if (_barMenu == nullptr || !MenuStore::snapshot(_barMenu, _barSnap)) {
        return r;
    }
    MenuLoop* outer = currentLoop;
    currentLoop = this;
    start(_barMenu);
    // WM_INITMENU may have changed the bar.
    MenuStore::snapshot(_barMenu, _barSnap);
    _barItems = barItemScreenRects(_owner);
    _barItems.resize(_barSnap.items.size(), RECT{0, 0, 0, 0});
    int item = look::itemAt(_barItems, pt);
    if (item >= 0 && _barSnap.items[static_cast<size_t>(item)].separator()) {
        item = -1;
    }
    r.shown = item >= 0;
    if (r.shown && !_done) {
        _buttonDown = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
        selectBarItem(item, true, false);
        loop();
    }
    finish();
    currentLoop = outer;
    r.command = _chosen;
    return r;
}

bool MenuLoop::itemRect(HMENU menu, UINT position, RECT& out) const
{
    for (const Level& lv : _levels) {
        if (lv.menu == menu && position < lv.items.size()) {
            out = lv.items[position];
            OffsetRect(&out, lv.screen.left, lv.screen.top);
            return true;
        }
    }
    return false;
}

int MenuLoop::itemAt(HMENU menu, POINT screen) const
{
    for (const Level& lv : _levels) {
        if (lv.menu == menu) {
            return look::itemAt(lv.items, POINT{screen.x - lv.screen.left, screen.y - lv.screen.top});
        }
    }
    return -2;
}

void MenuLoop::paint(HWND window, HDC dc)
{
    for (const Level& lv : _levels) {
        if (lv.window == window) {
            look::paintPopup(dc, lv.size, lv.snap, lv.items, lv.hot);
            return;
        }
    }
}

LRESULT CALLBACK popupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc != nullptr) {
            if (currentLoop != nullptr) {
                currentLoop->paint(hwnd, dc);
            }
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

MenuLoopResult runPopupMenu(HWND owner, HMENU menu, UINT flags, POINT pt)
{
    MenuLoop loop(owner, flags, false);
    return loop.runPopup(menu, pt);
}

MenuLoopResult runMenuBar(HWND owner, POINT pt)
{
    if (currentLoop != nullptr) {
        return {};
    }
    MenuLoop loop(owner, 0, true);
    return loop.runBar(pt);
}

int hotBarItem(HWND owner)
{
    return currentLoop != nullptr ? currentLoop->barHot(owner) : -1;
}

bool openItemRect(HMENU menu, UINT position, RECT& out)
{
    return currentLoop != nullptr && currentLoop->itemRect(menu, position, out);
}

int openItemAt(HMENU menu, POINT screen)
{
    return currentLoop != nullptr ? currentLoop->itemAt(menu, screen) : -2;
}

bool endMenuLoop()
{
    if (currentLoop == nullptr) {
        return false;
    }
    currentLoop->end();
    return true;
}

bool menuLoopRunning()
{
    return currentLoop != nullptr;
}

}  // namespace korvex::menus

using namespace korvex;

namespace {

BOOL trackPopup(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd)
{
    if (!menus::MenuStore::valid(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (GetWindowThreadProcessId(hWnd, nullptr) != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (menus::menuLoopRunning() && !(uFlags & TPM_RECURSE)) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    const menus::MenuLoopResult r = menus::runPopupMenu(hWnd, hMenu, uFlags, POINT{x, y});
    if (uFlags & TPM_RETURNCMD) {
        return static_cast<BOOL>(r.command);
    }
    if (r.command != 0 && IsWindow(hWnd)) {
        PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(r.command), 0), 0);
    }
    return r.shown ? TRUE : FALSE;
}

}  // namespace

KXAPI BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect)
{
    (void)nReserved;
    (void)prcRect;
    return trackPopup(hMenu, uFlags, x, y, hWnd);
}

KXAPI BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm)
{
    if (lptpm != nullptr && lptpm->cbSize != sizeof(TPMPARAMS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return trackPopup(hMenu, uFlags, x, y, hwnd);
}

KXAPI BOOL EndMenu()
{
    return menus::endMenuLoop() ? TRUE : FALSE;
}

KXAPI BOOL GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem)
{
    if (lprcItem == nullptr || !menus::MenuStore::valid(hMenu)) {
        SetLastError(lprcItem == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (hWnd != nullptr && GetMenu(hWnd) == hMenu) {
        const std::vector<RECT> items = menus::barItemScreenRects(hWnd);
        if (uItem >= items.size()) {
            return FALSE;
        }
        *lprcItem = items[uItem];
        return TRUE;
    }
    return menus::openItemRect(hMenu, uItem, *lprcItem) ? TRUE : FALSE;
}

KXAPI int MenuItemFromPoint(HWND hWnd, HMENU hMenu, POINT ptScreen)
{
    if (!menus::MenuStore::valid(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    if (hWnd != nullptr && GetMenu(hWnd) == hMenu) {
        const std::vector<RECT> items = menus::barItemScreenRects(hWnd);
        return menus::look::itemAt(items, ptScreen);
    }
    const int i = menus::openItemAt(hMenu, ptScreen);
    return i < 0 ? -1 : i;
}
