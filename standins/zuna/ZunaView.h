// A view of the library: one child window, drawn from its description, that shows the
// values of what it is wired to and turns wheel turns and drags on its controls into
// new values (the rule is in <zuna/ZunaAPI.h>; ControlScale computes it).
//
// What a view is wired to is its kind's business: a derived class reads the values and
// the activity to show (readState), takes the values the user gives (writeValue) and
// the buttons the user presses (press). The instrument view (InstrumentView) is wired
// to an engine, the model view (ModelView) to a host's model.
//
// Application thread only: the opcodes, the window procedure and the derived class's
// operations all run on the thread that owns the window. The window may be destroyed
// under the view (with its parent); the view then forgets it and stays usable.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ViewDescription.h"
#include "ViewPainter.h"

namespace korvex {
namespace Zuna {

class ZunaView {
public:
    enum class Kind { Instrument, Model };

    virtual ~ZunaView();
    ZunaView(const ZunaView&) = delete;
    ZunaView& operator=(const ZunaView&) = delete;

    virtual Kind kind() const = 0;
    // KSE_VIEW_REGISTER and KSE_VIEW_UNREGISTER with this handle; KSE_RESULT_* codes.
    virtual int32_t registerWith(intptr_t handle) = 0;
    virtual int32_t unregisterFrom(intptr_t handle) = 0;

    // KSE_VIEW_ATTACH: the window, a visible child of parent (the old one goes).
    int32_t attach(HWND parent);
    // KSE_VIEW_IDLE: reads what to show and invalidates what changed.
    int32_t idle();
    // KSE_VIEW_GET_SIZE.
    int32_t size(int* height, int* width) const;

    HWND window() const { return _window; }
    // Destroys the window if it still exists; the view gets no message from it any more.
    void closeWindow();
    // The view is about to be destroyed: it leaves what it is wired to, before its
    // window goes.
    virtual void leave() {}

    // The view's handle, which its window carries to find it (ViewTable).
    void setHandle(intptr_t handle) { _handle = handle; }
    intptr_t handle() const { return _handle; }

    // The window class of every view, registered while views live.
    static bool registerWindowClass();
    static void unregisterWindowClass();

protected:
    explicit ZunaView(ViewDescription description);

    const ViewDescription& description() const { return _description; }
    // Fills state with what to show now (state holds what is shown, to keep or change).
    virtual void readState(ShownState& state) = 0;
    // The user set control to value (on its range and steps); answers the value kept.
    virtual double writeValue(size_t control, double value) = 0;
    // The user pressed the button. It may run a modal loop, inside which the view may
    // be destroyed: the caller touches nothing of the view afterwards.
    virtual void press(size_t button) { (void)button; }
    // Reads the state at once and repaints all of it.
    void refreshAll();

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    int controlAt(int x, int y) const;
    int buttonAt(int x, int y) const;
    // False when the point is on no control.
    bool wheel(int x, int y, int delta);
    void dragTo(int y);
    void setValue(size_t control, double value);
    void invalidate(const RECT& area);

    ViewDescription _description;
    ViewPainter _painter;
    ShownState _shown;
    ShownState _next;  // idle's scratch copy, kept to spare an allocation per tick
    HWND _window = nullptr;
    intptr_t _handle = 0;
    int _dragControl = -1;
    int _dragStartY = 0;
    double _dragStartPosition = 0.0;
    int _wheelControl = -1;
    int _wheelRest = 0;  // wheel units short of a notch
    int _pressedButton = -1;  // held down, with the mouse captured
};

}  // namespace Zuna
}  // namespace korvex
