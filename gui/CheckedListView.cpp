#include "gui/CheckedListView.h"

#include <algorithm>

#include "gui/Application.h"

namespace korvex {

namespace {
constexpr UINT kStateImageMask = LVIS_STATEIMAGEMASK;
constexpr UINT kUncheckedImage = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kCheckedImage = INDEXTOSTATEIMAGEMASK(2);
constexpr int kColumnWidth = 288;
constexpr size_t kTitleChars = 256;
}  // namespace

CheckedListView::CheckedListView(HWND parent, int x, int y, int height, int width, int listId,
                                 const std::wstring& title)
    : _listId(listId), _title(title)
{
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&icc);

    // Extended style 0: the list does not take the toolkit's default extended style.
    _list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, x, y, width,
                            height, parent, nullptr, getProgramInstance(), nullptr);
    SetWindowLongPtrW(_list, GWL_ID, static_cast<LONG_PTR>(listId));
    SendMessageW(_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FLATSB,
                 LVS_EX_CHECKBOXES | LVS_EX_FLATSB);
    setColumn();
}

CheckedListView::~CheckedListView() = default;

bool CheckedListView::setColumn()
{
    wchar_t text[kTitleChars] = {};
    const size_t n = std::min(_title.size(), kTitleChars - 1);
    _title.copy(text, n);
    text[n] = 0;

    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = kColumnWidth;
    column.pszText = text;
    column.iSubItem = 0;
    return SendMessageW(_list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)) != -1;
}

bool CheckedListView::addItem(const std::wstring& text)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = _nextItem;
    item.iSubItem = 0;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    if (SendMessageW(_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) == -1)
        return false;
    _itemStates[_nextItem] = false;
    ++_nextItem;
    return true;
}

bool CheckedListView::setChecked(int index, bool checked)
{
    auto found = _itemStates.find(index);
    if (found == _itemStates.end())
        return true;
    found->second = checked;
    LVITEMW item{};
    item.stateMask = kStateImageMask;
    item.state = checked ? kCheckedImage : kUncheckedImage;
    SendMessageW(_list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return true;
}

int CheckedListView::addListener(CheckedListViewListener* listener)
{
    return _listeners.add(listener);
}

bool CheckedListView::removeListener(int id)
{
    return _listeners.remove(id);
}

bool CheckedListView::displayedCheck(int index) const
{
    const UINT state = static_cast<UINT>(SendMessageW(_list, LVM_GETITEMSTATE, static_cast<WPARAM>(index),
                                                      static_cast<LPARAM>(kStateImageMask)));
    return (state & kStateImageMask) == kCheckedImage;
}

void CheckedListView::pollChecks()
{
    // Nobody is told anything on behalf of a control that has gone, also when a
    // listener destroys it (with its dialog) during the poll.
    auto alive = [this] { return IsWindow(_list) != FALSE; };
    if (!alive())
        return;
    for (auto& entry : _itemStates) {
        const bool shown = displayedCheck(entry.first);
        if (shown == entry.second)
            continue;
        entry.second = shown;
        const int index = entry.first;
        _listeners.forEach([&](CheckedListViewListener* l) { l->itemChecked(_listId, index, shown); }, alive);
        if (!alive())
            return;
    }
}

}  // namespace korvex
