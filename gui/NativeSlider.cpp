#include "gui/NativeSlider.h"

#include "gui/Application.h"

namespace korvex::KVX {

NativeSlider::NativeSlider(NativeOwned* parent, HWND parentWindow, Point position, Size size, int minimum, int maximum,
                           int initialPosition, const std::wstring& name, int id)
    : NativeControl(parent, position, size, name, id)
{
    createControl(parentWindow, TRACKBAR_CLASSW, name, WS_CHILD | WS_VISIBLE | TBS_NOTICKS,
                  Application::getDefaultExStyle(), true, 0, true);
    SendMessageW(_hwnd, TBM_SETRANGEMIN, TRUE, minimum);
    SendMessageW(_hwnd, TBM_SETRANGEMAX, TRUE, maximum);
    SendMessageW(_hwnd, TBM_SETPOS, TRUE, initialPosition);
    // The position shown now is the one the listeners are taken to know: a later move
    // anywhere else, 0 included, is a change.
    _value = _hwnd != nullptr ? getValue() : initialPosition;
    subclass();
}

NativeSlider::~NativeSlider() { _listeners.clear(); }

int NativeSlider::handleMessage(UINT message, WPARAM, LPARAM)
{
    if (message == WM_HSCROLL)
        onChange();
    return 0;
}

int NativeSlider::getValue() { return static_cast<int>(SendMessageW(_hwnd, TBM_GETPOS, 0, 0)); }

void NativeSlider::setValue(int position, int skipId)
{
    SendMessageW(_hwnd, TBM_SETPOS, TRUE, position);
    report(position, skipId);
}

void NativeSlider::onChange()
{
    report(getValue(), kNoListenerSkipped);
}

void NativeSlider::report(int position, int skipId)
{
    if (position == _value)
        return;
    _value = position;
    CallScope scope(*this);
    const int id = _id;
    _listeners.forEach([&](SliderListener* listener) { listener->sliderMoved(id, position); },
                       [&] { return scope.alive(); }, skipId);
}

int NativeSlider::addListener(SliderListener* listener) { return _listeners.add(listener); }

bool NativeSlider::removeListener(int id) { return _listeners.remove(id); }

void NativeSlider::attach() { attachObject(); }

}  // namespace korvex::KVX
