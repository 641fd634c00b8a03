#include "ControlParent.h"

#include <ostream>

#include "gui/NativeControl.h"
#include "kx/WindowTestAPI.h"

using korvex::KVX::NativeBaseObject;
using korvex::KVX::NativeControl;

namespace {

const wchar_t* parentClass()
{
    static const wchar_t* name = [] {
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = L"KxGuiControlParent";
        RegisterClassExW(&wc);
        return L"KxGuiControlParent";
    }();
    return name;
}

}  // namespace

ControlParent::ControlParent(int width, int height)
{
    _hwnd = CreateWindowExW(0, parentClass(), L"Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, width, height,
                            nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlParent::proc));
    settle();
}

ControlParent::~ControlParent()
{
    destroy();
    settle();
}

void ControlParent::destroy()
{
    if (_hwnd != nullptr && IsWindow(_hwnd)) {
        SetWindowLongPtrW(_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(_hwnd);
    }
    _hwnd = nullptr;
}

std::vector<WORD> ControlParent::commandCodes(HWND control) const
{
    std::vector<WORD> codes;
    for (const Note& note : _notes) {
        if (note.message == WM_COMMAND && note.lParam == reinterpret_cast<LPARAM>(control))
            codes.push_back(HIWORD(note.wParam));
    }
    return codes;
}

int ControlParent::scrolls(HWND control) const
{
    int n = 0;
    for (const Note& note : _notes) {
        if (note.message == WM_HSCROLL && note.lParam == reinterpret_cast<LPARAM>(control))
            ++n;
    }
    return n;
}

LRESULT CALLBACK ControlParent::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<ControlParent*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if ((message == WM_COMMAND || message == WM_HSCROLL) && lParam != 0) {
        if (self != nullptr)
            self->_notes.push_back(Note{message, wParam, lParam});
        HWND control = reinterpret_cast<HWND>(lParam);
        if (NativeControl::isWrappedControl(control)) {
            if (NativeBaseObject* object = NativeBaseObject::fromHWND(control))
                object->handleMessage(message, wParam, lParam);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::ostream& operator<<(std::ostream& os, const Call& call)
{
    std::string text;
    for (wchar_t c : call.text)
        text += c < 128 ? static_cast<char>(c) : '?';
    return os << "{listener " << call.listener << ", id " << call.id << ", " << call.value << ", \"" << text << "\"}";
}

void Recorder::record(int id, int value, const std::wstring& text)
{
    _log.push_back(Call{_tag, id, value, text});
    if (then)
        then();
}

void Recorder::choiceChanged(int controlId, int index, const std::wstring& text) { record(controlId, index, text); }

void Recorder::sliderMoved(int controlId, int position) { record(controlId, position, L""); }

void Recorder::textChanged(int controlId, const std::wstring& text) { record(controlId, 0, text); }

void Recorder::menuItemSelected(int menuId, int commandId, const std::wstring& text)
{
    record(menuId, commandId, text);
}

void settle() { kxRunUntilIdle(2000); }

void tapKey(UINT vk, WCHAR ch)
{
    kxInjectKey(vk, TRUE, ch);
    kxInjectKey(vk, FALSE, 0);
    settle();
}
