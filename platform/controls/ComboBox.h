// The "ComboBox" class as a drop-down list, and its popup list window ("ComboLBox").
//
// The list is a top-level popup of the combo box's top-level window that takes the mouse
// capture while it is shown: a click on an item chooses it, a click anywhere else closes
// the list. The list window forwards everything to the combo box object, which keeps
// the items and all state. The object of one combo box; used on its thread only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "controls/Control.h"

namespace korvex::controls {

class Combo : public Control {
public:
    using Control::Control;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT listMessage(HWND list, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    // The CB_* messages (ComboBoxMessages.cpp).
    LRESULT comboMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // The list window, made on first use.
    HWND ensureList();

    struct Item {
        std::wstring text;
        ULONG_PTR data = 0;
    };

    int count() const { return static_cast<int>(_items.size()); }
    bool validIndex(WPARAM i) const { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count(); }
    int itemHeight();
    int fieldHeight() { return itemHeight() + 6; }
    // Height of the non-client border, and the whole closed control's height.
    int borderHeight();
    void fitHeight();
    int rows();
    RECT buttonRect();
    int find(int start, const std::wstring& text, bool exact) const;
    int insert(int index, const std::wstring& text);

    void drop();
    void closeUp(bool commit, int index);
    void userSelect(int index);
    void moveHot(int index);
    void ensureHotVisible();
    bool listHasScrollBar() { return count() > rows(); }
    RECT listScrollRect(HWND list);
    int listIndexAt(HWND list, POINT pt);
    void scrollList(int first);

    // One message each (ComboBox.cpp).
    // WM_WINDOWPOSCHANGING: a height is that of the open control; the closed one is kept.
    void onWindowPosChanging(WINDOWPOS* wp);
    // WM_LBUTTONDOWN on the field: the focus, then the list opens or closes.
    void pressField();
    // WM_SYSKEYDOWN Alt+Up/Down, F4: the list opens, or closes choosing the hot item.
    void toggleByKey();
    // WM_KEYDOWN: Enter and Escape close the list; arrows and pages move the hot item
    // (open) or the selection (closed).
    void onKeyDown(WPARAM key);
    // WM_CHAR: to the next item that starts with c.
    void onChar(wchar_t c);
    // WM_GETTEXT, WM_SETTEXT: the selected item's text; the item that has it selected.
    size_t getText(WPARAM size, LPWSTR out) const;
    LRESULT setText(LPCWSTR text);

    // One CB_* message each (ComboBoxMessages.cpp); CB_ERR where it fails.
    // CB_ADDSTRING: at the end, or in order with CBS_SORT; its index.
    int addString(const std::wstring& text);
    // CB_DELETESTRING: the items left.
    int deleteString(WPARAM index);
    // CB_RESETCONTENT.
    void resetContent();
    // CB_SETCURSEL: the new selection (none, and CB_ERR, for a bad index).
    int setCurSel(WPARAM index);
    // CB_GETLBTEXT: the whole text of item index into out; its length.
    LRESULT getItemText(WPARAM index, LPWSTR out) const;
    // CB_SELECTSTRING: selects the next item after start that begins with text.
    int selectString(int start, LPCWSTR text);
    // CB_GETDROPPEDCONTROLRECT, CB_GETDROPPEDWIDTH: the open list's screen rectangle
    // and width.
    RECT droppedControlRect();
    int droppedWidth() const;
    // CB_SETITEMHEIGHT: the items' height (which -1 names the field, whose height
    // follows from the items').
    LRESULT setItemHeight(int which, LPARAM height);
    // CB_GETCOMBOBOXINFO: the field's parts and the list window (made now if need be).
    bool comboBoxInfo(COMBOBOXINFO& info);
    // The items changed: the field and the open list paint again.
    void itemsChanged();

    void paint(HDC dc) override;   // the field
    void paintList(HWND list, HDC dc);

    std::vector<Item> _items;
    int _sel = -1;
    bool _dropped = false;
    int _dropHeight = 0;
    int _itemHeight = 0;   // 0: from the font
    int _droppedWidth = 0;
    HWND _list = nullptr;
    int _hot = -1;
    int _top = 0;
    bool _thumbDrag = false;
    int _thumbOffset = 0;
};

}  // namespace korvex::controls
