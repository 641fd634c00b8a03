#include "gui/NativeChoice.h"

#include "gui/Application.h"

namespace korvex::KVX {

namespace {

// Room for the open list below the closed box.
constexpr int kDropDownRoom = 100;

constexpr DWORD kChoiceStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | CBS_DROPDOWNLIST;

int truncated(float value) { return static_cast<int>(value); }

}  // namespace

NativeChoice::NativeChoice(NativeOwned* parent, HWND parentWindow, Point position, Size size,
                           const std::vector<std::wstring>& items, const std::wstring& name, int id)
    : NativeControl(parent, position, size, name, id)
{
    createControl(parentWindow, L"COMBOBOX", name, kChoiceStyle, Application::getDefaultExStyle(), true, kDropDownRoom,
                  true);
    for (const std::wstring& item : items)
        SendMessageW(_hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    _items = items;
    _itemData.assign(items.size(), 0);
    SendMessageW(_hwnd, CB_SETCURSEL, 0, 0);
    subclass();
}

NativeChoice::~NativeChoice() { _listeners.clear(); }

int NativeChoice::handleMessage(UINT, WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) == CBN_SELCHANGE)
        onChange();
    return 0;
}

void NativeChoice::setPosition(float x, float y)
{
    _position = Point{x, y};
    moveNative();
}

void NativeChoice::setSize(float width, float height)
{
    _size = Size{width, height};
    moveNative();
}

void NativeChoice::moveNative()
{
    MoveWindow(_hwnd, truncated(_position.x), truncated(_position.y), truncated(_size.width),
               truncated(_size.height) + kDropDownRoom, FALSE);
}

int NativeChoice::getSelection() { return static_cast<int>(SendMessageW(_hwnd, CB_GETCURSEL, 0, 0)); }

std::wstring NativeChoice::getSelectedText() { return getItemText(getSelection()); }

void NativeChoice::selectText(const std::wstring& text, int skipId)
{
    int index = -1;
    if (find(text, index))
        select(index, skipId);
}

void NativeChoice::select(int index, int skipId)
{
    if (index < 0 || index >= getCount())
        return;
    CallScope scope(*this);
    SendMessageW(_hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // Copies: a listener may change the items or destroy the control.
    const int id = _id;
    const std::wstring text = _items[static_cast<size_t>(index)];
    _listeners.forEach([&](ChoiceListener* listener) { listener->choiceChanged(id, index, text); },
                       [&] { return scope.alive(); }, skipId);
}

void NativeChoice::onChange()
{
    CallScope scope(*this);
    const int id = _id;
    const int index = getSelection();
    const std::wstring text = getItemText(index);
    _listeners.forEach([&](ChoiceListener* listener) { listener->choiceChanged(id, index, text); },
                       [&] { return scope.alive(); });
}

int NativeChoice::addListener(ChoiceListener* listener) { return _listeners.add(listener); }

bool NativeChoice::removeListener(int id) { return _listeners.remove(id); }

int NativeChoice::addItem(const std::wstring& text)
{
    CallScope scope(*this);
    const int selected = getSelection();
    _items.push_back(text);
    _itemData.push_back(0);
    SendMessageW(_hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const int added = getCount() - 1;
    if (selected >= 0)
        select(selected, kNoListenerSkipped);
    return added;
}

void NativeChoice::setItemData(int index, std::uint32_t data)
{
    if (index >= 0 && static_cast<size_t>(index) < _itemData.size())
        _itemData[static_cast<size_t>(index)] = data;
}

std::uint32_t NativeChoice::getItemData(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < _itemData.size())
        return _itemData[static_cast<size_t>(index)];
    return 0;
}

int NativeChoice::getCount() { return static_cast<int>(_items.size()); }

void NativeChoice::removeItem(const std::wstring& text)
{
    std::vector<int> removed;
    for (size_t i = 0; i < _items.size(); ++i) {
        if (_items[i] == text)
            removed.push_back(static_cast<int>(i));
    }
    removeIndexes(removed);
}

void NativeChoice::removeItemAt(int index)
{
    std::vector<int> removed;
    if (index >= 0 && index < getCount())
        removed.push_back(index);
    removeIndexes(removed);
}

void NativeChoice::removeIndexes(const std::vector<int>& removed)
{
    CallScope scope(*this);
    const bool hadSelection = getSelection() >= 0;
    const std::wstring selectedText = getSelectedText();

    std::vector<std::wstring> items;
    std::vector<std::uint32_t> itemData;
    size_t next = 0;
    for (size_t i = 0; i < _items.size(); ++i) {
        if (next < removed.size() && static_cast<size_t>(removed[next]) == i) {
            ++next;
            continue;
        }
        items.push_back(_items[i]);
        itemData.push_back(_itemData[i]);
    }
    // Highest first, so that the indexes still to delete stay where they were.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        SendMessageW(_hwnd, CB_DELETESTRING, static_cast<WPARAM>(*it), 0);
    _items = std::move(items);
    _itemData = std::move(itemData);

    if (_items.empty() || !hadSelection)
        return;
    int index = 0;
    for (size_t i = _items.size(); i-- > 0;) {
        if (_items[i] == selectedText) {
            index = static_cast<int>(i);
            break;
        }
    }
    select(index, kNoListenerSkipped);
}

std::wstring NativeChoice::getItemText(int index)
{
    if (index < 0 || index >= getCount())
        return std::wstring();
    return _items[static_cast<size_t>(index)];
}

bool NativeChoice::contains(const std::wstring& text)
{
    int index = -1;
    return find(text, index);
}

bool NativeChoice::find(const std::wstring& text, int& index)
{
    for (size_t i = 0; i < _items.size(); ++i) {
        if (_items[i] == text) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void NativeChoice::attach()
{
    attachObject();
    SendMessageW(_hwnd, CB_SETCURSEL, 0, 0);
}

}  // namespace korvex::KVX
