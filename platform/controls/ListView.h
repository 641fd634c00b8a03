// The "SysListView32" class in report view: a column header, rows of items with their
// sub-item texts, selection, focus, check boxes as state images, a vertical scroll bar.
// The object of one list-view window; used on the window's own thread only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "controls/Control.h"

namespace korvex::controls {

class ListView : public Control {
public:
    using Control::Control;
    LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr int kTextMargin = 4;

    // The LVM_* messages (ListViewMessages.cpp).
    LRESULT listMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    struct Column {
        std::wstring text;
        int width = 60;
        int fmt = LVCFMT_LEFT;
    };
    struct Item {
        std::vector<std::wstring> texts{std::wstring()};
        UINT state = 0;
        LPARAM param = 0;
        int image = 0;
    };

    int count() const { return static_cast<int>(_items.size()); }
    bool valid(int i) const { return i >= 0 && i < count(); }
    bool checkBoxes() const { return (_exStyle & LVS_EX_CHECKBOXES) != 0; }
    bool singleSel() const { return (style() & LVS_SINGLESEL) != 0; }

    // Geometry (client coordinates)
    int rowHeight();
    int headerHeight();
    RECT listArea();   // below the header, left of the scroll bar
    int visibleRows();
    bool hasScrollBar();
    RECT scrollBarRect();
    RECT rowRect(int index);
    int totalWidth() const;
    int hitTest(POINT pt, UINT* flags);

    // State changes with LVN_ITEMCHANGING / LVN_ITEMCHANGED; false when refused.
    bool changeState(int index, UINT state, UINT mask);
    void selectOnly(int index);
    void setFocusItem(int index);
    void selectRange(int from, int to);
    void ensureVisible(int index);
    void scrollTo(int top);
    void clickAt(POINT pt, WPARAM keys, bool dbl);
    void keyNav(int target, bool shift, bool ctrl);
    void notifyItem(UINT code, int index, POINT pt);
    LRESULT insertItem(const LVITEMW& it);
    bool setItem(const LVITEMW& it);
    bool getItem(LVITEMW& it);
    bool deleteItem(int index);

    // One LVM_* message each (ListViewMessages.cpp); false where the message fails.
    // LVM_INSERTCOLUMNW: c before column index (clamped to the columns); where it went.
    int insertColumn(WPARAM index, const LVCOLUMNW& c);
    // LVM_SETCOLUMNW, LVM_GETCOLUMNW: the masked fields of column index.
    bool setColumn(WPARAM index, const LVCOLUMNW& c);
    bool getColumn(WPARAM index, LVCOLUMNW& c) const;
    // LVM_DELETECOLUMN.
    bool deleteColumn(WPARAM index);
    // LVM_SETCOLUMNWIDTH: width in pixels, or LVSCW_AUTOSIZE(_USEHEADER) to fit the texts.
    bool setColumnWidth(WPARAM index, int width);
    // LVM_SETITEMTEXTW, LVM_GETITEMTEXTW: the text of in.iSubItem of item index; the
    // characters copied into in.pszText.
    bool setItemText(int index, const LVITEMW& in);
    size_t getItemText(int index, LVITEMW& in) const;
    // LVM_SETITEMSTATE: the masked state of item index, or of every item for -1.
    bool setItemState(int index, const LVITEMW& it);
    // LVM_DELETEALLITEMS: LVN_DELETEITEM for each unless LVN_DELETEALLITEMS says no.
    void deleteAllItems();
    // LVM_GETNEXTITEM: the next item after start (before it with LVNI_ABOVE) in the
    // state flags ask for, or -1.
    int nextItem(int start, UINT flags) const;
    // LVM_GETSELECTEDCOUNT.
    int selectedCount() const;
    // LVM_GETITEMRECT: the part of item index that r.left names (LVIR_*), into r.
    bool itemRect(int index, RECT& r);
    // LVM_SETEXTENDEDLISTVIEWSTYLE: the masked bits of exStyle; the previous style.
    DWORD setExtendedStyle(DWORD mask, DWORD exStyle);
    // LVM_FINDITEMW: the first item past after that f matches, or -1.
    int findItem(int after, const LVFINDINFOW& f) const;
    // The fields of c that its mask names, into col.
    static void applyColumn(Column& col, const LVCOLUMNW& c);

    void paint(HDC dc) override;

    std::vector<Column> _columns;
    std::vector<Item> _items;
    DWORD _exStyle = 0;
    int _top = 0;
    int _mark = -1;
    COLORREF _back = CLR_DEFAULT;
    bool _thumbDrag = false;
    int _thumbOffset = 0;
};

}  // namespace korvex::controls
