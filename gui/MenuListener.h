// What a popup menu tells the objects that listen to it: the user chose an item. Called
// on the application thread, synchronously, after the menu has closed. A listener may
// add or remove listeners (itself included) and may release the menu.
#pragma once

#include <string>

namespace korvex::KVX {

class MenuListener {
public:
    virtual ~MenuListener() = default;
    // menuId: the menu's own id; commandId and text: the chosen item's.
    virtual void menuItemSelected(int /*menuId*/, int /*commandId*/, const std::wstring& /*text*/) {}
};

}  // namespace korvex::KVX
