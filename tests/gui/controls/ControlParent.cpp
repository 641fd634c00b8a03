#include "ControlParent.h"

#include <map>
#include <ostream>

#include "ToolkitTest.h"
#include "gui/Panel.h"
#include "gui/Window.h"
#include "kx/WindowTestAPI.h"

using korvex::KVX::Panel;
using korvex::KVX::Point;
using korvex::KVX::Size;
using korvex::KVX::Window;

namespace {

// The live parents by panel window, for the noting procedure.
std::map<HWND, ControlParent*>& parents()
{
    static std::map<HWND, ControlParent*> map;
    return map;
}

}  // namespace

ControlParent::ControlParent(int width, int height)
{
    ensureToolkit();
    auto* window = new Window(Point{40, 40}, Size{static_cast<float>(width), static_cast<float>(height)}, 0, 0,
                              L"Controls", L"host");
    _window = window->getHWND();
    window->show(true);
    auto* panel = new Panel(window, window->getContainerHWND(), Point{0, 0},
                            Size{static_cast<float>(width - 20), static_cast<float>(height - 40)}, 1, L"panel");
    _panel = panel->getHWND();
    parents()[_panel] = this;
    _panelProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(_panel, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlParent::noting)));
    settle();
}

ControlParent::~ControlParent()
{
    destroy();
    settle();
}

void ControlParent::destroy()
{
    if (_window != nullptr && IsWindow(_window))
        DestroyWindow(_window);
    _window = nullptr;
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

LRESULT CALLBACK ControlParent::noting(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto found = parents().find(hwnd);
    if (found == parents().end())
        return DefWindowProcW(hwnd, message, wParam, lParam);
    ControlParent* self = found->second;
    WNDPROC panelProc = self->_panelProc;
    if ((message == WM_COMMAND || message == WM_HSCROLL) && lParam != 0)
        self->_notes.push_back(Note{message, wParam, lParam});
    if (message == WM_NCDESTROY)
        parents().erase(found);
    return CallWindowProcW(panelProc, hwnd, message, wParam, lParam);
}

std::ostream& operator<<(std::ostream& os, const Call& call)
{
    std::string text;
    for (wchar_t c : call.text)
        text += c < 128 ? static_cast<char>(c) : '?';
    return os << "{listener " << call.listener << ", id " << call.id << ", " << call.value << ", \"" << text << "\"}";
}

std::vector<Call> eachListener(int count, int id, int value, const std::wstring& text, int skipped)
{
    std::vector<Call> calls;
    for (int tag = 1; tag <= count; ++tag) {
        if (tag != skipped)
            calls.push_back(Call{tag, id, value, text});
    }
    return calls;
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
