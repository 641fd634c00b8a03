// A horizontal slider ("msctls_trackbar32" without ticks) wrapped as a toolkit control.
//
// The slider remembers the last position it reported (the initial position to begin
// with) and calls its listeners only when the position differs from it: the user's
// moves arrive as WM_HSCROLL, brought here by the parent panel; setValue takes a
// listener id to leave out (kNoListenerSkipped leaves out nobody).
//
// Owned by its native window (see NativeControl.h). Application thread only.
#pragma once

#include <cstddef>  // ListenerMap.h uses size_t

#include "gui/ListenerMap.h"
#include "gui/NativeControl.h"
#include "gui/SliderListener.h"

namespace korvex::KVX {

class NativeSlider : public NativeControl {
public:
    // Sets the range and the initial position (which is remembered as reported).
    NativeSlider(NativeOwned* parent, HWND parentWindow, Point position, Size size, int minimum, int maximum,
                 int initialPosition, const std::wstring& name, int id);
    ~NativeSlider() override;

    // WM_HSCROLL: onChange. Result 0.
    int handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The native position.
    virtual int getValue();
    // Moves the thumb; a position other than the remembered one is remembered and
    // reported to every listener but skipId.
    virtual void setValue(int position, int skipId);
    // The native position, reported to every listener when it differs from the
    // remembered one.
    virtual void onChange();
    virtual int addListener(SliderListener* listener);
    // False when no listener has that id.
    virtual bool removeListener(int id);
    virtual void unusedSlider19(int) {}
    // Stores the object in the native window's user data again.
    virtual void attach();

private:
    void report(int position, int skipId);

    int _value = 0;
    ListenerMap<SliderListener> _listeners;
};

}  // namespace korvex::KVX
