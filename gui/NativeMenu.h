// A popup menu: a reference-counted toolkit object that owns a native popup menu and
// tells its listeners which item the user chose.
//
// Lifetime: retain/release count the users; the release that takes the count from 1
// deletes the menu (after the running popup or notify call, when it comes from inside
// one), or its owner deletes it directly. Deleting it destroys the native menu and every
// submenu attached to it.
//
// Application thread only. popup runs the modal menu loop inside TrackPopupMenu: other
// windows' messages go on being dispatched meanwhile.
#pragma once

#include <windows.h>

#include <string>

#include "gui/DrawContext.h"
#include "gui/ListenerMap.h"
#include "gui/MenuListener.h"
#include "gui/NativeControl.h"

namespace korvex::KVX {

class NativeMenu : public NativeBaseObject {
public:
    // Makes the native popup menu; the reference count starts at 0.
    NativeMenu(const std::wstring& name, int menuId);
    ~NativeMenu() override;

    virtual int addListener(MenuListener* listener);
    // False when no listener has that id.
    virtual bool removeListener(int id);
    // Calls menuItemSelected (menu id, commandId, text) on every listener in id order.
    virtual void notify(int commandId, const std::wstring& text);
    virtual void unusedMenu6() {}

    void retain();
    void release();

    void addItem(int commandId, const std::wstring& text);
    // The submenu's native menu belongs to this menu from then on: destroying this one
    // destroys it.
    void addSubMenu(NativeMenu* subMenu, const std::wstring& text);
    void addSeparator();
    // Change only the item's checked mark, or only its greyed state; the other state
    // bits stay as they are. Nothing for a command the menu does not have.
    void setItemChecked(int commandId, bool checked);
    void setItemEnabled(int commandId, bool enabled);
    // Shows the menu at `point` from the top-left corner of the owner control's window
    // (truncated toward zero) and waits for the user. A chosen item is handed to notify
    // with its text (at most 259 characters); a dismissed menu calls nobody.
    void popup(NativeControl* owner, Point point);

    HMENU getMenuHandle() const { return _menu; }
    int getMenuId() const { return _menuId; }
    const std::wstring& getName() const { return _name; }

    NativeMenu(const NativeMenu&) = delete;
    NativeMenu& operator=(const NativeMenu&) = delete;

private:
    void changeState(int commandId, UINT bits, bool set);

    HMENU _menu = nullptr;
    int _menuId = 0;
    std::wstring _name;
    int _references = 0;
    ListenerMap<MenuListener> _listeners;
};

}  // namespace korvex::KVX
