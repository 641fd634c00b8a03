#include "gui/NativeTextBox.h"

#include "gui/Application.h"

namespace korvex::KVX {

NativeTextBox::NativeTextBox(NativeOwned* parent, HWND parentWindow, Point position, Size size,
                             const std::wstring& initialText, const std::wstring& name, int id)
    : NativeControl(parent, position, size, name, id), _text(initialText)
{
    createControl(parentWindow, L"EDIT", initialText, WS_CHILD | WS_VISIBLE,
                  Application::getDefaultExStyle() | WS_EX_CLIENTEDGE, true);
    // The text the box shows now is the one the listeners are taken to know: clearing
    // it later is a change.
    if (_hwnd != nullptr)
        _text = readNative();
}

NativeTextBox::~NativeTextBox() { _listeners.clear(); }

int NativeTextBox::handleMessage(UINT, WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) == EN_CHANGE)
        onChange();
    return 0;
}

std::wstring NativeTextBox::readNative()
{
    _readBuffer[0] = L'\0';
    SendMessageW(_hwnd, WM_GETTEXT, kReadBufferLength, reinterpret_cast<LPARAM>(_readBuffer));
    _readBuffer[kReadBufferLength - 1] = L'\0';
    return std::wstring(_readBuffer);
}

void NativeTextBox::onChange()
{
    CallScope scope(*this);
    const std::wstring text = readNative();
    if (text == _text)
        return;
    _text = text;
    const int id = _id;
    _listeners.forEach([&](TextBoxListener* listener) { listener->textChanged(id, text); },
                       [&] { return scope.alive(); });
}

int NativeTextBox::addListener(TextBoxListener* listener) { return _listeners.add(listener); }

bool NativeTextBox::removeListener(int id) { return _listeners.remove(id); }

void NativeTextBox::setText(const std::wstring& text, int skipId)
{
    if (text == _text)
        return;
    CallScope scope(*this);
    const std::wstring newText = text;
    _text = newText;
    SendMessageW(_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(newText.c_str()));
    if (!scope.alive())
        return;
    const int id = _id;
    _listeners.forEach([&](TextBoxListener* listener) { listener->textChanged(id, newText); },
                       [&] { return scope.alive(); }, skipId);
}

std::wstring NativeTextBox::getText()
{
    CallScope scope(*this);
    onChange();
    return _text;
}

void NativeTextBox::attach() { attachObject(); }

}  // namespace korvex::KVX
