#include "gui/Window.h"

#include "gui/Application.h"
#include "gui/NativeControl.h"

namespace korvex::KVX {

namespace {

constexpr int kExToolWindow = 1;
constexpr int kStyleMinimizeBox = 2;
constexpr int kStyleMaximizeBox = 4;

Window* windowOf(HWND hwnd) { return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

}  // namespace

Window::Window(Point position, Size size, int exFlags, int styleFlags, const std::wstring& title,
               const std::wstring& name)
    : _name(name)
{
    DWORD style = WS_CAPTION | WS_SYSMENU;
    if (styleFlags & kStyleMinimizeBox)
        style |= WS_MINIMIZEBOX;
    if (styleFlags & kStyleMaximizeBox)
        style |= WS_MAXIMIZEBOX;
    DWORD exStyle = Application::getDefaultExStyle();
    if (exFlags & kExToolWindow)
        exStyle |= WS_EX_TOOLWINDOW;

    _hwnd = CreateWindowExW(exStyle, L"KVXWindowClass", title.c_str(), style, static_cast<int>(position.x),
                            static_cast<int>(position.y), static_cast<int>(size.width),
                            static_cast<int>(size.height), nullptr, nullptr, Application::getInstance(), nullptr);
    SetWindowLongPtrW(_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::windowProc));
}

Window::~Window() { _listeners.clear(); }

void Window::show(bool visible)
{
    ShowWindow(_hwnd, visible ? SW_SHOW : SW_HIDE);
    _visible = visible;
}

void Window::paint(DrawContext& context)
{
    if (!_background.isSet())
        return;
    RECT client{};
    GetClientRect(getHWND(), &client);
    _background.fill(context, client);
}

void Window::setBackground(const float colour[4]) { _background.set(colour); }

int Window::addListener(WindowListener* listener) { return _listeners.add(listener); }

bool Window::removeListener(int id) { return _listeners.remove(id); }

bool Window::canClose()
{
    if (_listeners.empty())
        return true;
    // A listener may destroy the window: the object then stays until this call is over.
    CallScope scope(*this);
    const int userId = _userId;
    bool agreed = _listeners.all([userId](WindowListener* listener) { return listener->canClose(userId); },
                                 [&scope] { return scope.alive(); });
    return agreed;
}

LRESULT CALLBACK Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY: {
        Window* window = windowOf(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        NativeOwned::destroyFromWindow(window);
        break;
    }
    case WM_PAINT: {
        Window* window = windowOf(hwnd);
        if (window != nullptr &&
            paintUpdate(hwnd, [window](DrawContext& context, const RECT&) { window->paint(context); }))
            return 0;
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Window::registerWindowClass(HINSTANCE instance)
{
    bool registered = registerClassPair(instance, L"KVXWindowClass", L"KVXWindowClassBG", &Window::windowProc);
    // The common controls are made ready whatever became of the registrations.
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&icc);
    return registered;
}

bool Window::unregisterWindowClass(HINSTANCE instance)
{
    return unregisterClassPair(instance, L"KVXWindowClass", L"KVXWindowClassBG");
}

}  // namespace korvex::KVX
