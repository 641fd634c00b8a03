// A text label ("STATIC") wrapped as a toolkit control, in the default GUI font.
//
// Owned by its native window (see NativeControl.h). Application thread only.
#pragma once

#include <string>

#include "gui/NativeControl.h"

namespace korvex::KVX {

class NativeStaticText : public NativeControl {
public:
    NativeStaticText(NativeOwned* parent, HWND parentWindow, Point position, Size size, const std::wstring& text,
                     const std::wstring& name, int id);
    ~NativeStaticText() override = default;

    virtual void unusedStaticText14(int) {}
    // SetWindowTextW.
    virtual void setText(const std::wstring& text);
    // Stores the object in the native window's user data again.
    virtual void attach();
};

}  // namespace korvex::KVX
