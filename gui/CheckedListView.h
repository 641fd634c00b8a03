// A one-column report list with a check box in front of every line, on the common
// list-view control. It does not rely on the control's notifications: its owner calls
// pollChecks when it wants to learn the user's changes, and the list compares every
// line's check box with the state it remembers and tells its listeners about each line
// that changed.
//
// The owner keeps the object (it is not attached to the native control, which is
// neither subclassed nor given user data) and deletes it; the destructor leaves the
// native control to its dialog, whose destruction removes it.
//
// Application thread only.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "gui/CheckedListViewListener.h"
#include "gui/ListenerMap.h"

namespace korvex {

class CheckedListView {
public:
    // Makes the control at x, y (the parent's client pixels) with that size; listId is
    // the control id and the id reported to listeners; title is the column header.
    CheckedListView(HWND parent, int x, int y, int height, int width, int listId, const std::wstring& title);
    virtual ~CheckedListView();

    // Inserts the single column with the title (its first 255 characters). False when
    // the control refuses it. Called by the constructor.
    bool setColumn();
    // Appends an unchecked line. False (and nothing changed) when the control refuses.
    bool addItem(const std::wstring& text);
    // Sets the line's check box and the state remembered for it, without telling the
    // listeners. An index that was never added is ignored (true).
    bool setChecked(int index, bool checked);
    // The listener is not owned; ids count from 1 and are never reused.
    int addListener(CheckedListViewListener* listener);
    bool removeListener(int id);
    // For every line in ascending order whose check box differs from the remembered
    // state: remember the new state and call itemChecked on every listener in
    // ascending id order. A line reads as checked only with the checked state image;
    // no image, an index the control no longer has and a destroyed control read as
    // unchecked. Nothing is reported once the control has gone (also when a listener
    // destroys it during the poll).
    void pollChecks();

    CheckedListView(const CheckedListView&) = delete;
    CheckedListView& operator=(const CheckedListView&) = delete;

private:
    bool displayedCheck(int index) const;

    std::map<int, bool> _itemStates;
    KVX::ListenerMap<CheckedListViewListener> _listeners;
    HWND _list = nullptr;
    int _listId;
    int _nextItem = 0;
    std::wstring _title;
};

}  // namespace korvex
