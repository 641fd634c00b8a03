#include "gui/Panel.h"

#include "gui/Application.h"

namespace korvex::KVX {

namespace {

Panel* panelOf(HWND hwnd) { return dynamic_cast<Panel*>(NativeBaseObject::fromHWND(hwnd)); }

}  // namespace

Panel::Panel(NativeOwned* parent, HWND parentWindow, Point position, Size size, int id, const std::wstring& name)
    : NativeControl(parent, position, size, name, id)
{
    createControl(parentWindow, L"KVXPanelClass", name, WS_CHILD | WS_VISIBLE, Application::getDefaultExStyle(),
                  false, 0, true);
    attachObject();
}

Panel::~Panel() { _listeners.clear(); }

void Panel::paint(DrawContext& context)
{
    _background.fill(context, RECT{0, 0, static_cast<int>(_size.width), static_cast<int>(_size.height)});
}

void Panel::setBackground(const float colour[4]) { _background.set(colour); }

int Panel::addListener(PanelListener* listener) { return _listeners.add(listener); }

bool Panel::removeListener(int id) { return _listeners.remove(id); }

void Panel::attach() { attachObject(); }

NativeBaseObject* Panel::senderObject(HWND panel, HWND sender)
{
    if (sender == nullptr || !IsWindow(sender) || GetParent(sender) != panel || !NativeControl::isWrappedControl(sender))
        return nullptr;
    return NativeBaseObject::fromHWND(sender);
}

LRESULT CALLBACK Panel::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
        if (NativeBaseObject* control = senderObject(hwnd, reinterpret_cast<HWND>(lParam)))
            control->handleMessage(message, wParam, lParam);
        break;
    case WM_DESTROY: {
        Panel* panel = panelOf(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        NativeOwned::destroyFromWindow(panel);
        break;
    }
    case WM_PAINT: {
        Panel* panel = panelOf(hwnd);
        if (panel != nullptr && paintUpdate(hwnd, [panel](DrawContext& context, const RECT&) { panel->paint(context); }))
            return 0;
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Panel::registerWindowClass(HINSTANCE instance)
{
    return registerClassPair(instance, L"KVXPanelClass", L"KVXPanelClassBG", &Panel::windowProc);
}

bool Panel::unregisterWindowClass(HINSTANCE instance)
{
    return unregisterClassPair(instance, L"KVXPanelClass", L"KVXPanelClassBG");
}

}  // namespace korvex::KVX
