#include "gui/NativeButton.h"

#include "gui/Application.h"

namespace korvex::KVX {

NativeButton::NativeButton(NativeOwned* parent, HWND parentWindow, Point position, Size size,
                           const std::wstring& text, bool checkBox, const std::wstring& name, int id)
    : NativeButton(parent, parentWindow, position, size, text,
                   WS_CHILD | WS_VISIBLE | (checkBox ? BS_AUTOCHECKBOX : 0), true, false, name, id)
{
}

NativeButton::NativeButton(NativeOwned* parent, HWND parentWindow, Point position, Size size,
                           const std::wstring& text, DWORD style, bool setFont, bool deferSubclass,
                           const std::wstring& name, int id)
    : NativeControl(parent, position, size, name, id)
{
    createControl(parentWindow, L"BUTTON", text, style, Application::getDefaultExStyle(), setFont, 0, deferSubclass);
}

NativeButton::~NativeButton() { _listeners.clear(); }

int NativeButton::handleMessage(UINT, WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) == BN_CLICKED)
        notify();
    return 0;
}

void NativeButton::notify()
{
    CallScope scope(*this);
    const int id = _id;
    _listeners.forEach([id](KVXButtonListener* listener) { listener->buttonPressed(id); },
                       [&scope] { return scope.alive(); });
}

int NativeButton::addListener(KVXButtonListener* listener) { return _listeners.add(listener); }

bool NativeButton::removeListener(int id) { return _listeners.remove(id); }

void NativeButton::attach() { attachObject(); }

}  // namespace korvex::KVX
