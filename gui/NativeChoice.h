// A drop-down choice box ("COMBOBOX" as a drop-down list) wrapped as a toolkit control.
//
// The object keeps the items in the order of the native list and calls its listeners
// when the user selects an item (CBN_SELCHANGE, brought here by the parent panel) and
// from its own select, add and remove operations; those take a listener id to leave out
// (kNoListenerSkipped leaves out nobody).
//
// Item data: one 32-bit word per item, 0 for a new item; it travels with its item when
// items are added or removed, so setItemData/getItemData always name the item at that
// index.
//
// Removing items keeps the selected text selected (its last occurrence). When the
// selected text is gone, the first remaining item is selected; when nothing was selected
// before, nothing is selected after; an empty list selects nothing. Each selection made
// by a removal calls every listener.
//
// The native window is the given height plus 100 pixels for the open list, also after
// setPosition and setSize. Owned by its native window (see NativeControl.h).
// Application thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/ChoiceListener.h"
#include "gui/ListenerMap.h"
#include "gui/NativeControl.h"

namespace korvex::KVX {

class NativeChoice : public NativeControl {
public:
    // Adds the items in order and selects item 0 (no listener is called).
    NativeChoice(NativeOwned* parent, HWND parentWindow, Point position, Size size,
                 const std::vector<std::wstring>& items, const std::wstring& name, int id);
    ~NativeChoice() override;

    // CBN_SELCHANGE (notification code in the high word of wParam): onChange. Result 0.
    int handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void setPosition(float x, float y) override;
    void setSize(float width, float height) override;

    // The native selection, -1 for none.
    virtual int getSelection();
    // The selected item's text, empty when nothing is selected.
    virtual std::wstring getSelectedText();
    // select() of the first item with exactly this text; nothing when there is none.
    virtual void selectText(const std::wstring& text, int skipId);
    // Selects the item and calls every listener but skipId with it, also when it was
    // selected already. An index outside the items is ignored.
    virtual void select(int index, int skipId);
    // The user's selection: every listener is called with it.
    virtual void onChange();
    virtual int addListener(ChoiceListener* listener);
    // False when no listener has that id.
    virtual bool removeListener(int id);
    // Appends the item and selects the selected item again (every listener is called)
    // when there was a selection. Returns the new item's index.
    virtual int addItem(const std::wstring& text);
    virtual void unusedChoice22(int, int) {}
    // Nothing for an index outside the items.
    virtual void setItemData(int index, std::uint32_t data);
    // 0 for an index outside the items.
    virtual std::uint32_t getItemData(int index);
    virtual int getCount();
    // Removes every item with this text.
    virtual void removeItem(const std::wstring& text);
    // Removes the item at index (nothing outside the items).
    virtual void removeItemAt(int index);
    virtual void unusedChoice28() {}
    // The item's text; callers pass an index below getCount (empty text otherwise).
    virtual std::wstring getItemText(int index);
    virtual bool contains(const std::wstring& text);
    // The index of the first item with this text.
    virtual bool find(const std::wstring& text, int& index);
    // Stores the object in the user data again and selects item 0 (no listener call).
    virtual void attach();

private:
    // The removal steps shared by removeItem and removeItemAt: `removed` lists the
    // indexes to delete, in ascending order.
    void removeIndexes(const std::vector<int>& removed);
    void moveNative();

    std::vector<std::wstring> _items;
    std::vector<std::uint32_t> _itemData;
    ListenerMap<ChoiceListener> _listeners;
};

}  // namespace korvex::KVX
