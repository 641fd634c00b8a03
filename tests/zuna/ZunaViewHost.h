// Test host of the Zuna engine's instrument view: a top-level window of the platform's
// window system (headless presenter) standing for the instrument's main window, and
// one view created, attached and registered through zunaOpcode as the instrument
// module does it (23, 25, 21, 27), then idled like its 50 ms timer (26).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include <zuna/ZunaAPI.h>
#include <zuna/ZunaPresetFormat.h>

#include "PngImage.h"
#include "ZunaHost.h"

namespace zunatest {

// zunaOpcode with the unlisted arguments 0.
int32_t zunaCall(intptr_t handle, int32_t opcode, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0,
                 intptr_t a4 = 0);

// The installed instrument view description (KX_DATA_DIR/ZunaSetup.xml).
std::string instrumentDescription();

// A visible top-level window of the size given; destroyed with the object unless the
// test destroys it first.
class ParentWindow {
public:
    explicit ParentWindow(int width = 760, int height = 300);
    ~ParentWindow();
    HWND hwnd() const { return _hwnd; }
    void destroy();

private:
    HWND _hwnd = nullptr;
};

// One instrument view of an engine in a parent window.
class ViewHost {
public:
    // Creates the view from the description (the installed one by default) for the
    // engine, attaches it to the parent and registers it, as the instrument window does.
    ViewHost(ZunaHost& engine, ParentWindow& parent, const std::string& description = instrumentDescription());
    ~ViewHost();

    intptr_t view() const { return _view; }
    // The view's own window: the parent's only child (null once it is gone).
    HWND window() const;
    // One timer tick, then the message loop until the painting is done.
    void tick();
    // A picture of the view's window, written under the test's home folder.
    PngImage picture(const std::string& name) const;

    // Input as a user gives it, in the view's coordinates, with the loop run after it.
    void wheel(int x, int y, int notches);
    void drag(int x, int y, int dx, int dy);

    // The engine's parameter as its next saved chunk holds it.
    float saved(korvex::Zuna::Preset::Param param) const;

private:
    ZunaHost& _engine;
    HWND _parent;
    intptr_t _view = 0;
};

// Pixels of the picture within area whose colour is within tolerance of colour.
int countNear(const PngImage& png, const RECT& area, COLORREF colour, int tolerance);
// Pixels that differ by more than tolerance in a channel between two pictures of one size.
int countDifferent(const PngImage& a, const PngImage& b, const RECT& area, int tolerance);

}  // namespace zunatest
