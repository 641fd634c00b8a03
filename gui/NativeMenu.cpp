#include "gui/NativeMenu.h"

namespace korvex::KVX {

namespace {

// Room for an item's text read back after a choice, counted in characters.
constexpr UINT kItemTextLength = 260;

}  // namespace

NativeMenu::NativeMenu(const std::wstring& name, int menuId) : _menu(CreatePopupMenu()), _menuId(menuId), _name(name)
{
}

NativeMenu::~NativeMenu()
{
    _listeners.clear();
    DestroyMenu(_menu);
}

int NativeMenu::addListener(MenuListener* listener) { return _listeners.add(listener); }

bool NativeMenu::removeListener(int id) { return _listeners.remove(id); }

void NativeMenu::notify(int commandId, const std::wstring& text)
{
    CallScope scope(*this);
    const int menuId = _menuId;
    _listeners.forEach([&](MenuListener* listener) { listener->menuItemSelected(menuId, commandId, text); },
                       [&] { return scope.alive(); });
}

void NativeMenu::retain() { ++_references; }

void NativeMenu::release()
{
    if (_references-- == 1)
        // Deferred while one of the menu's calls runs (a listener releasing it).
        NativeOwned::destroyFromWindow(this);
}

void NativeMenu::addItem(int commandId, const std::wstring& text)
{
    AppendMenuW(_menu, MF_STRING, static_cast<UINT_PTR>(commandId), text.c_str());
}

void NativeMenu::addSubMenu(NativeMenu* subMenu, const std::wstring& text)
{
    AppendMenuW(_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(subMenu->getMenuHandle()), text.c_str());
}

void NativeMenu::addSeparator() { AppendMenuW(_menu, MF_SEPARATOR, 0, nullptr); }

void NativeMenu::changeState(int commandId, UINT bits, bool set)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    if (!GetMenuItemInfoW(_menu, static_cast<UINT>(commandId), FALSE, &info))
        return;
    info.fState = set ? (info.fState | bits) : (info.fState & ~bits);
    SetMenuItemInfoW(_menu, static_cast<UINT>(commandId), FALSE, &info);
}

void NativeMenu::setItemChecked(int commandId, bool checked) { changeState(commandId, MFS_CHECKED, checked); }

void NativeMenu::setItemEnabled(int commandId, bool enabled) { changeState(commandId, MFS_GRAYED, !enabled); }

void NativeMenu::popup(NativeControl* owner, Point point)
{
    CallScope scope(*this);
    HWND ownerWindow = owner->getHWND();
    RECT rect{};
    GetWindowRect(ownerWindow, &rect);
    const int x = static_cast<int>(static_cast<float>(rect.left) + point.x);
    const int y = static_cast<int>(static_cast<float>(rect.top) + point.y);
    const int command = static_cast<int>(
        TrackPopupMenu(_menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, ownerWindow, nullptr));
    if (command == 0 || !scope.alive())
        return;
    wchar_t text[kItemTextLength] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = text;
    info.cch = kItemTextLength;
    if (!GetMenuItemInfoW(_menu, static_cast<UINT>(command), FALSE, &info))
        text[0] = L'\0';
    text[kItemTextLength - 1] = L'\0';
    notify(command, text);
}

}  // namespace korvex::KVX
