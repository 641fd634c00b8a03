#include "gui/NativeControl.h"

#include "gui/Application.h"

namespace korvex::KVX {

namespace {

int truncated(float value) { return static_cast<int>(value); }

}  // namespace

int NativeBaseObject::handleMessage(UINT, WPARAM, LPARAM) { return 0; }

NativeBaseObject* NativeBaseObject::fromHWND(HWND hwnd)
{
    if (hwnd == nullptr)
        return nullptr;
    return reinterpret_cast<NativeBaseObject*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

NativeControl::NativeControl(NativeOwned* parent, Point position, Size size, const std::wstring& name, int id)
    : _position(position), _size(size), _name(name), _id(id), _parent(parent)
{
}

NativeControl::~NativeControl()
{
    // The usual way here is WM_DESTROY, which has already detached the object and put
    // the saved procedure back. An object deleted while its window still runs through
    // the toolkit's procedure hands the window back to its own class procedure.
    if (_hwnd != nullptr && _savedProc != nullptr && IsWindow(_hwnd) &&
        GetWindowLongPtrW(_hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&NativeControl::subclassProc) &&
        fromHWND(_hwnd) == this) {
        SetWindowLongPtrW(_hwnd, GWLP_USERDATA, 0);
        SetWindowLongPtrW(_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(_savedProc));
    }
}

void NativeControl::setEnabled(bool enabled) { EnableWindow(_hwnd, enabled ? TRUE : FALSE); }

bool NativeControl::isEnabled() const { return IsWindowEnabled(_hwnd) > 0; }

void NativeControl::setPosition(float x, float y)
{
    _position = Point{x, y};
    MoveWindow(_hwnd, truncated(_position.x), truncated(_position.y), truncated(_size.width), truncated(_size.height),
               FALSE);
}

void NativeControl::setSize(float width, float height)
{
    _size = Size{width, height};
    MoveWindow(_hwnd, truncated(_position.x), truncated(_position.y), truncated(_size.width), truncated(_size.height),
               FALSE);
}

void NativeControl::show(bool visible) { ShowWindow(_hwnd, visible ? SW_SHOW : SW_HIDE); }

void NativeControl::toForeground() { SetForegroundWindow(_hwnd); }

LRESULT NativeControl::callWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (_savedProc == nullptr)
        return DefWindowProcW(_hwnd, message, wParam, lParam);
    return CallWindowProcW(_savedProc, _hwnd, message, wParam, lParam);
}

bool NativeControl::isWrappedControl(HWND hwnd)
{
    return hwnd != nullptr && IsWindow(hwnd) &&
           GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&NativeControl::subclassProc);
}

void NativeControl::createControl(HWND parentWindow, const wchar_t* nativeClass, const std::wstring& text, DWORD style,
                                  DWORD exStyle, bool setFont, int extraHeight, bool deferSubclass)
{
    _hwnd = CreateWindowExW(exStyle, nativeClass, text.c_str(), style, truncated(_position.x), truncated(_position.y),
                            truncated(_size.width), truncated(_size.height) + extraHeight, parentWindow, nullptr,
                            Application::getInstance(), nullptr);
    if (_hwnd == nullptr)
        return;
    if (setFont)
        SendMessageW(_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), MAKELPARAM(TRUE, 0));
    if (!deferSubclass)
        subclass();
}

void NativeControl::subclass()
{
    if (_hwnd == nullptr)
        return;
    // The object goes into the user data first, so that the toolkit's procedure finds it
    // for the very first message it receives.
    attachObject();
    _savedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NativeControl::subclassProc)));
}

void NativeControl::attachObject()
{
    if (_hwnd != nullptr)
        SetWindowLongPtrW(_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<NativeBaseObject*>(this)));
}

LRESULT NativeControl::controlMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return callWindowProc(message, wParam, lParam);
}

LRESULT CALLBACK NativeControl::subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* control = dynamic_cast<NativeControl*>(fromHWND(hwnd));
    if (control == nullptr) {
        // Without its object the window can only be handed to its class's procedure.
        auto classProc = reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
        if (classProc != nullptr && classProc != &NativeControl::subclassProc)
            return CallWindowProcW(classProc, hwnd, message, wParam, lParam);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    if (message == WM_DESTROY) {
        WNDPROC saved = control->_savedProc;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // The class's own procedure handles WM_DESTROY and everything that follows.
        if (saved != nullptr)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
        NativeOwned::destroyFromWindow(control);
        if (saved == nullptr)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        return CallWindowProcW(saved, hwnd, message, wParam, lParam);
    }

    // The saved procedure may send the parent a notification whose listener destroys
    // this window; the object then outlives the message and goes when it returns.
    CallScope scope(*control);
    return control->controlMessage(message, wParam, lParam);
}

}  // namespace korvex::KVX
