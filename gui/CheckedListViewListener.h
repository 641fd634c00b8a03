// What a CheckedListView tells the code that listens to it.
//
// Called on the application thread from CheckedListView::pollChecks. A listener may add
// or remove listeners of the list; removing one that has not been called yet in the
// same poll skips it.
#pragma once

namespace korvex {

class CheckedListViewListener {
public:
    virtual ~CheckedListViewListener() = default;
    // The user ticked (checked true) or cleared the check box of the line at index in
    // the list whose id is listId. Does nothing unless overridden.
    virtual void itemChecked(int listId, int index, bool checked)
    {
        (void)listId;
        (void)index;
        (void)checked;
    }
};

}  // namespace korvex
