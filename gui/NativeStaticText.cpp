#include "gui/NativeStaticText.h"

#include "gui/Application.h"

namespace korvex::KVX {

NativeStaticText::NativeStaticText(NativeOwned* parent, HWND parentWindow, Point position, Size size,
                                   const std::wstring& text, const std::wstring& name, int id)
    : NativeControl(parent, position, size, name, id)
{
    createControl(parentWindow, L"STATIC", text, WS_CHILD | WS_VISIBLE, Application::getDefaultExStyle(), true);
}

void NativeStaticText::setText(const std::wstring& text) { SetWindowTextW(_hwnd, text.c_str()); }

void NativeStaticText::attach() { attachObject(); }

}  // namespace korvex::KVX
